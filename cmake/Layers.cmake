# One library per folder of src/ (static, or shared for the test build), named pm_<folder>, holding every
# source below it (a layer's inner folders group its files by concern).
# Sources are collected by glob so that adding a class does not mean editing
# this file. Folders named in EXCLUDE_DIRS (relative to the layer) are left
# to a target of their own. QT marks the layers that may use Qt's widgets,
# whose sources share those headers precompiled.
function(pellmark_layer name)
  cmake_parse_arguments(PARSE_ARGV 1 _arg "QT" "" "EXCLUDE_DIRS")
  file(GLOB_RECURSE _sources CONFIGURE_DEPENDS
       "${PROJECT_SOURCE_DIR}/src/${name}/*.cpp"
       "${PROJECT_SOURCE_DIR}/src/${name}/*.h")
  list(FILTER _sources EXCLUDE REGEX "/main\\.cpp$")
  foreach(_dir IN LISTS _arg_EXCLUDE_DIRS)
    list(FILTER _sources EXCLUDE REGEX "/src/${name}/${_dir}/")
  endforeach()
  add_library(pm_${name} ${PELLMARK_LAYER_KIND} ${_sources} "${PROJECT_SOURCE_DIR}/cmake/empty.cpp")
  target_include_directories(pm_${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  foreach(_dep IN LISTS _arg_UNPARSED_ARGUMENTS)
    target_link_libraries(pm_${name} PUBLIC pm_${_dep})
  endforeach()
  if(_arg_QT)
    pellmark_build_cost(pm_${name} QT)
  else()
    pellmark_build_cost(pm_${name})
  endif()
endfunction()
