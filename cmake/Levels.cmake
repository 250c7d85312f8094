# The levels of the build: base at the ground; model beside raster and the
# platform on it, neither side knowing the other; app above both. Each library
# names what it must never link ("Qt" for any Qt target); the check runs once
# everything is configured, so that a link added anywhere later is caught too.
function(korvel_forbid_links target)
  list(JOIN ARGN "," forbidden)
  set_property(GLOBAL APPEND PROPERTY korvel_level_checks "${target}:${forbidden}")
endfunction()

function(korvel_check_levels)
  get_property(checks GLOBAL PROPERTY korvel_level_checks)
  foreach(check IN LISTS checks)
    string(REPLACE ":" ";" parts "${check}")
    list(POP_FRONT parts target)
    string(REPLACE "," ";" parts "${parts}")
    get_target_property(links ${target} LINK_LIBRARIES)
    get_target_property(interface_links ${target} INTERFACE_LINK_LIBRARIES)
    foreach(lib IN LISTS links interface_links)
      foreach(forbidden IN LISTS parts)
        if((forbidden STREQUAL "Qt" AND lib MATCHES "^Qt") OR lib STREQUAL forbidden)
          message(FATAL_ERROR "${target} must not link ${lib}")
        endif()
      endforeach()
    endforeach()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL korvel_check_levels)
