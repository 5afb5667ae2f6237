# Most of a cold build goes into parsing the same standard, Qt and gtest
# headers in every file and into generating the same inline and template
# code once per file. Each library and test program therefore compiles its
# sources in batches (unity build) over a precompiled header of what nearly
# all of them include; each batch emits a shared inline function once.
option(PELLMARK_UNITY_BUILD "Compile each library's and test program's sources in batches" ON)
set(PELLMARK_UNITY_BATCH 8 CACHE STRING "Sources per batch of a unity build")

# Sources that define a name (in their anonymous namespace, or one a header
# of theirs also defines) that another source of their target defines too:
# they compile alone. Named without their folder, which may change.
set(PELLMARK_UNITY_ALONE
  # src/
  MappedFile.cpp PVShadow.cpp PVFreehandTool.cpp PVGradientFillPropertyList.cpp PVGraphic.cpp PVMeasuredAngle.cpp PVGraphicPicker.cpp
  PVDeleteControlPointTool.cpp PVEditControlPointsTool.cpp PVMainMenuCommands.cpp PathTools.cpp CanvasTools.cpp
  PVCutPathTool.cpp
  # tests/
  PVGradientFillTest.cpp PVShadowTest.cpp PVPathGraphicPictureTest.cpp PVArrowheadManagerTest.cpp
  PVLineDashManagerTest.cpp PVObjectBrushGraphicTest.cpp PVGraphicPropertyListTest.cpp PVGraphicTest.cpp
  PVOneColorBitmapGraphicTest.cpp PVCursorsTest.cpp PVApplicationLaunchTest.cpp PathEditingToolTest.cpp
  EyedropperToolTest.cpp PostScriptPictureTest.cpp PVGradientFillArchivingTest.cpp
  PVSwatchPanelTest.cpp PVColorChipsControllerTest.cpp)

# The standard headers most sources of src/ include.
set(PELLMARK_PCH_STD
  <algorithm> <array> <cmath> <cstddef> <cstdint> <cstring> <functional> <limits> <map> <memory>
  <optional> <span> <string> <string_view> <unordered_map> <utility> <variant> <vector>)
# Qt's widgets, for the layers allowed to use them. QT_NO_KEYWORDS holds
# for these as for every other file.
set(PELLMARK_PCH_QT <QAction> <QApplication> <QImage> <QMimeData> <QPointer> <QString> <QWidget>)

# The precompiled headers are made once each, by targets of their own that
# compile nothing else, and reused by every target whose options agree: a
# header is only valid where each macro it was made with is defined alike,
# so its maker links no more than the plainest user (Qt's widgets alone).
add_library(pm_pch_std OBJECT "${PROJECT_SOURCE_DIR}/cmake/empty.cpp")
target_precompile_headers(pm_pch_std PRIVATE ${PELLMARK_PCH_STD})
add_library(pm_pch_qt OBJECT "${PROJECT_SOURCE_DIR}/cmake/empty.cpp")
target_link_libraries(pm_pch_qt PRIVATE Qt6::Widgets)
target_precompile_headers(pm_pch_qt PRIVATE ${PELLMARK_PCH_STD} ${PELLMARK_PCH_QT})

# pellmark_build_cost(<target> [QT] [PCH_FROM <maker>])
# Batches the target's sources and has them use the standard headers
# precompiled (with QT also Qt's widgets), or those of PCH_FROM.
function(pellmark_build_cost target)
  cmake_parse_arguments(PARSE_ARGV 1 _arg "QT" "PCH_FROM" "")
  get_target_property(_sources ${target} SOURCES)
  list(FILTER _sources INCLUDE REGEX "\\.cpp$")
  list(LENGTH _sources _count)
  set(_maker pm_pch_std)
  if(_arg_QT)
    set(_maker pm_pch_qt)
  endif()
  if(_arg_PCH_FROM)
    set(_maker ${_arg_PCH_FROM})
  endif()
  if(_count GREATER 1)
    target_precompile_headers(${target} REUSE_FROM ${_maker})
  endif()
  if(PELLMARK_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${PELLMARK_UNITY_BATCH})
    foreach(_source IN LISTS _sources)
      get_filename_component(_file "${_source}" NAME)
      if(_file IN_LIST PELLMARK_UNITY_ALONE)
        set_source_files_properties("${_source}" TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endforeach()
    # GCC warns of a class that uses a type of the anonymous namespace only
    # outside the main file, as in a header; in a batch every source is
    # included, and such a class of a source's own is what the source means.
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  endif()
endfunction()
