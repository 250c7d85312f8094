# Runs the level check on the fixture tree, in which raster/Crossing.cpp
# includes a Qt Widgets header on its line 3 and every other include is
# allowed: it must name that one include, with its file and line, and fail.
execute_process(COMMAND ${CHECK} ${FIXTURE}
  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(expected "raster/Crossing.cpp:3: <QWidget> is Qt Widgets, which raster may not include\n")
if(NOT code STREQUAL "1" OR NOT out STREQUAL expected OR NOT err STREQUAL "")
  message(FATAL_ERROR "exit code ${code}\nstandard output: [${out}]\nstandard error: [${err}]")
endif()
