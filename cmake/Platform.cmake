# The platform layer is the only code that sees the outside libraries; they
# stay private so that the model layers cannot include them by accident.
target_link_libraries(pm_platform
  PRIVATE Qt6::Core Qt6::Gui PkgConfig::PLIST PkgConfig::CAIRO PkgConfig::LCMS2 ZLIB::ZLIB
          PkgConfig::PNG PkgConfig::JPEG PkgConfig::TIFF PkgConfig::GIF PkgConfig::POPPLER_GLIB PkgConfig::QPDF
          PkgConfig::IMAGEQUANT Ghostscript::gs Cups::Cups)
# The windowing half of the platform (windows, views, events, menus) is a
# library of its own, so that the layers below the canvas never link Qt's
# widgets.
file(GLOB_RECURSE _gui_sources CONFIGURE_DEPENDS
     "${PROJECT_SOURCE_DIR}/src/platform/gui/*.cpp" "${PROJECT_SOURCE_DIR}/src/platform/gui/*.h")
add_library(pm_platform_gui ${PELLMARK_LAYER_KIND} ${_gui_sources})
target_link_libraries(pm_platform_gui PUBLIC pm_platform Qt6::Gui Qt6::Widgets PRIVATE Qt6::UiTools Qt6::PrintSupport PkgConfig::XCB)
pellmark_build_cost(pm_platform_gui QT)
# Qt is allowed from the canvas layer upwards.
target_link_libraries(pm_canvas PUBLIC pm_platform_gui Qt6::Gui Qt6::Widgets)
target_link_libraries(pm_app PUBLIC Qt6::Widgets Qt6::PrintSupport Qt6::UiTools)
# qpdf's headers need C++17 mode under clang with the GNU standard library;
# the one file that includes them asks for no more, and so compiles alone,
# without the C++20 precompiled header.
set_source_files_properties("${PROJECT_SOURCE_DIR}/src/platform/pdf/QpdfAnalysis.cpp"
  "${PROJECT_SOURCE_DIR}/src/platform/pdf/QpdfPageForm.cpp"
  "${PROJECT_SOURCE_DIR}/src/platform/pdf/QpdfContentScanner.cpp"
  TARGET_DIRECTORY pm_platform PROPERTIES COMPILE_OPTIONS "-std=c++17"
  SKIP_PRECOMPILE_HEADERS ON SKIP_UNITY_BUILD_INCLUSION ON)
