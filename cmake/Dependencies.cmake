# Every outside library the program uses is found here, once.
find_package(PkgConfig REQUIRED)
find_package(Qt6 6.2 REQUIRED COMPONENTS Core Gui Widgets PrintSupport UiTools)
find_package(ZLIB REQUIRED)

pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo)
pkg_check_modules(PLIST REQUIRED IMPORTED_TARGET libplist-2.0)
pkg_check_modules(LCMS2 REQUIRED IMPORTED_TARGET lcms2)
# Which window the X window manager holds active.
pkg_check_modules(XCB REQUIRED IMPORTED_TARGET xcb)

# Image files, placed PDF pages and PostScript conversion.
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(JPEG REQUIRED IMPORTED_TARGET libjpeg)
pkg_check_modules(TIFF REQUIRED IMPORTED_TARGET libtiff-4)
pkg_check_modules(GIF REQUIRED IMPORTED_TARGET libgif)
# GIF export chooses its palette with libimagequant.
pkg_check_modules(IMAGEQUANT REQUIRED IMPORTED_TARGET imagequant)
pkg_check_modules(POPPLER_GLIB REQUIRED IMPORTED_TARGET poppler-glib)
pkg_check_modules(QPDF REQUIRED IMPORTED_TARGET libqpdf)
# Ghostscript's library ships no pkg-config file.
find_path(GHOSTSCRIPT_INCLUDE_DIR ghostscript/iapi.h REQUIRED)
find_library(GHOSTSCRIPT_LIBRARY NAMES gs REQUIRED)
add_library(Ghostscript::gs UNKNOWN IMPORTED)
set_target_properties(Ghostscript::gs PROPERTIES
  IMPORTED_LOCATION "${GHOSTSCRIPT_LIBRARY}"
  INTERFACE_INCLUDE_DIRECTORIES "${GHOSTSCRIPT_INCLUDE_DIR}")
# CUPS takes printed PDF to the printer; CMake's own module finds it.
find_package(Cups REQUIRED)
