# Fails when PROGRAM would load a shared library whose name contains
# FORBIDDEN (as the dynamic loader resolves it, indirect ones included).
#   cmake -DPROGRAM=path -DFORBIDDEN=libName -P check_no_library.cmake
execute_process(COMMAND ldd "${PROGRAM}" OUTPUT_VARIABLE _libraries RESULT_VARIABLE _result)
if(NOT _result EQUAL 0)
  message(FATAL_ERROR "ldd could not read ${PROGRAM}")
endif()
string(FIND "${_libraries}" "${FORBIDDEN}" _at)
if(NOT _at EQUAL -1)
  message(FATAL_ERROR "${PROGRAM} loads ${FORBIDDEN}:\n${_libraries}")
endif()
message(STATUS "${PROGRAM} does not load ${FORBIDDEN}")
