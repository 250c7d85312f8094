# Runs the level check on the fixture tree, in which model/Crossing.h includes
# a platform header on its line 3 and every other include is allowed: it must
# name that one include, with its file and line, and fail.
execute_process(COMMAND ${CHECK} ${FIXTURE}
  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(expected "model/Crossing.h:3: \"platform/Image.h\" is platform, which model may not include\n")
if(NOT code STREQUAL "1" OR NOT out STREQUAL expected OR NOT err STREQUAL "")
  message(FATAL_ERROR "exit code ${code}\nstandard output: [${out}]\nstandard error: [${err}]")
endif()
