# Runs PROGRAM, which closes its window while a picture decodes for ever, and
# checks that it ended by itself, at once, with exit code 0.
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ${PROGRAM}
  RESULT_VARIABLE code
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err
  TIMEOUT 20)
if(NOT code STREQUAL "0" OR NOT out STREQUAL "decoding\n")
  message(SEND_ERROR "exit code ${code}\nstandard output: [${out}]\nstandard error: [${err}]")
endif()
