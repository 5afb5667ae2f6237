# One static library per folder of src/, named pm_<folder>. Sources are
# collected by glob so that adding a class does not mean editing this file.
function(pellmark_layer name)
  file(GLOB _sources CONFIGURE_DEPENDS
       "${PROJECT_SOURCE_DIR}/src/${name}/*.cpp"
       "${PROJECT_SOURCE_DIR}/src/${name}/*.h")
  list(FILTER _sources EXCLUDE REGEX "/main\\.cpp$")
  add_library(pm_${name} STATIC ${_sources} "${PROJECT_SOURCE_DIR}/cmake/empty.cpp")
  target_include_directories(pm_${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  foreach(_dep IN LISTS ARGN)
    target_link_libraries(pm_${name} PUBLIC pm_${_dep})
  endforeach()
endfunction()
