execute_process(COMMAND ${READELF} --dynamic ${KORVEL}
  OUTPUT_VARIABLE dynamic RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "readelf failed on ${KORVEL}")
endif()
string(REGEX MATCH "\\((RPATH|RUNPATH)\\)[^\n]*" runPath "${dynamic}")
if(runPath)
  message(FATAL_ERROR "${KORVEL} carries a run path: ${runPath}")
endif()
