# Runs KORVEL in environments where Qt would find no window system and checks
# that it then says so in one line on standard error and exits with 1, rather
# than letting Qt abort; and that its own options are answered there, in
# English under every locale.
set(said "korvel: needs a desktop session (X11 or Wayland), and none could be reached; start it from one.\n")
set(runtime ${CMAKE_CURRENT_BINARY_DIR}/empty-runtime-dir)
file(REMOVE_RECURSE ${runtime})
file(MAKE_DIRECTORY ${runtime})

# expect_refusal(name [variable=value...] [PLATFORM platforms] [ARGS argument...]):
# PLATFORM is QT_QPA_PLATFORM with "|" for its ";", which a CMake argument
# cannot carry.
function(expect_refusal name)
  cmake_parse_arguments(ARG "" "PLATFORM" "ARGS" ${ARGN})
  set(unset_platform --unset=QT_QPA_PLATFORM)
  if(DEFINED ARG_PLATFORM)
    string(REPLACE "|" ";" platform "${ARG_PLATFORM}")
    set(ENV{QT_QPA_PLATFORM} "${platform}")
    set(unset_platform)
  endif()
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env ${unset_platform} --unset=DISPLAY --unset=WAYLAND_DISPLAY
      --unset=WAYLAND_SOCKET --unset=XDG_SESSION_TYPE --unset=XDG_RUNTIME_DIR
      ${ARG_UNPARSED_ARGUMENTS} ${KORVEL} ${ARG_ARGS}
    RESULT_VARIABLE code
    OUTPUT_VARIABLE out
    ERROR_VARIABLE err
    TIMEOUT 60)
  unset(ENV{QT_QPA_PLATFORM})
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
# A platform forced where nothing answers it: the same line, not Qt's abort.
foreach(forced xcb wayland wayland|xcb xcb|wayland wayland-egl)
  expect_refusal(forced_${forced} PLATFORM ${forced} DISPLAY=:99999 WAYLAND_DISPLAY=nonexistent
    XDG_RUNTIME_DIR=${runtime})
endforeach()
expect_refusal(forced_on_the_command_line DISPLAY=:99999 XDG_RUNTIME_DIR=${runtime} ARGS -platform xcb)

# expect_answer(name locale output argument...)
function(expect_answer name locale output)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY --unset=WAYLAND_SOCKET
      --unset=XDG_SESSION_TYPE --unset=QT_QPA_PLATFORM LANG=${locale} LC_ALL=${locale}
      ${KORVEL} ${ARGN}
    RESULT_VARIABLE code
    OUTPUT_VARIABLE out
    ERROR_VARIABLE err
    TIMEOUT 60)
  if(NOT code STREQUAL "0" OR NOT out STREQUAL output OR NOT err STREQUAL "")
    message(SEND_ERROR "${name}: exit code ${code}\nstandard output: [${out}]\nstandard error: [${err}]")
  endif()
endfunction()

set(usage "Usage: korvel [--help] [--version]

Paint a picture on a grid and hide it in a block of digits.
The window's keys are described in korvel(1).
")
foreach(locale C.UTF-8 ja_JP.UTF-8)
  expect_answer(help_${locale} ${locale} "${usage}" --help)
  expect_answer(h_${locale} ${locale} "${usage}" -h)
  expect_answer(version_${locale} ${locale} "korvel ${VERSION}\n" --version)
  expect_answer(help_after_qts_option_${locale} ${locale} "${usage}" -platform xcb --help)
endforeach()
# Anything else is left to the window, which here finds no desktop session.
expect_refusal(a_file_from_a_launcher DISPLAY=:99999 XDG_RUNTIME_DIR=${runtime} ARGS picture.png)
