# Runs KORVEL in environments where Qt would find no window system and checks
# that it then says so in one line on standard error and exits with 1, rather
# than letting Qt abort.
set(said "korvel: needs a desktop session (X11 or Wayland), and none could be reached; start it from one.\n")
set(runtime ${CMAKE_CURRENT_BINARY_DIR}/empty-runtime-dir)
file(REMOVE_RECURSE ${runtime})
file(MAKE_DIRECTORY ${runtime})

function(expect_refusal name)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env --unset=QT_QPA_PLATFORM --unset=DISPLAY --unset=WAYLAND_DISPLAY
      --unset=WAYLAND_SOCKET --unset=XDG_SESSION_TYPE --unset=XDG_RUNTIME_DIR ${ARGN} ${KORVEL}
    RESULT_VARIABLE code
    OUTPUT_VARIABLE out
    ERROR_VARIABLE err
    TIMEOUT 60)
  if(NOT code STREQUAL "1" OR NOT out STREQUAL "" OR NOT err STREQUAL said)
    message(SEND_ERROR "${name}: exit code ${code}\nstandard output: [${out}]\nstandard error: [${err}]")
  endif()
endfunction()

expect_refusal(nothing_answers DISPLAY=:99999 WAYLAND_DISPLAY=nonexistent XDG_RUNTIME_DIR=${runtime})
expect_refusal(nothing_named)
# libwayland complains of the missing directory itself; only our line may show.
expect_refusal(no_runtime_dir DISPLAY=:99999 WAYLAND_DISPLAY=nonexistent)
# Qt tries the default compositor of a Wayland session even without WAYLAND_DISPLAY.
expect_refusal(wayland_session XDG_SESSION_TYPE=wayland XDG_RUNTIME_DIR=${runtime})
