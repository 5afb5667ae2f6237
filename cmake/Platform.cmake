# The platform layer is the only code that sees the outside libraries; they
# stay private so that the model layers cannot include them by accident.
target_link_libraries(pm_platform
  PRIVATE Qt6::Core Qt6::Gui PkgConfig::PLIST PkgConfig::CAIRO PkgConfig::LCMS2 ZLIB::ZLIB
          PkgConfig::PNG PkgConfig::JPEG PkgConfig::TIFF PkgConfig::GIF PkgConfig::POPPLER_GLIB PkgConfig::QPDF
          Ghostscript::gs)
# Qt is allowed from the canvas layer upwards.
target_link_libraries(pm_canvas PUBLIC Qt6::Gui Qt6::Widgets)
target_link_libraries(pm_app PUBLIC Qt6::Widgets Qt6::PrintSupport Qt6::UiTools)
# qpdf's headers need C++17 mode under clang with the GNU standard library;
# the one file that includes them asks for no more.
set_source_files_properties("${PROJECT_SOURCE_DIR}/src/platform/pdf/QpdfInspection.cpp"
  TARGET_DIRECTORY pm_platform PROPERTIES COMPILE_OPTIONS "-std=c++17")
