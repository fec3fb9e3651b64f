# The parts of a build that need more than the demo does: the tests, the benchmarks, the web page.
# Each is built when what it needs is installed and otherwise left out, all of them named in one
# message at the end of the configure. With DOTCLOUD_COMPLETE (the test command sets it) a part
# left out is a configure error instead, so that nothing is skipped without a word.
option(DOTCLOUD_COMPLETE "Build every part; a part that cannot be built is a configure error" OFF)
set_property(GLOBAL PROPERTY DOTCLOUD_PARTS_LEFT_OUT "")
set_property(GLOBAL PROPERTY DOTCLOUD_PACKAGES_MISSING "")

# dotcloud_require_part(RESULT_VAR PART CONDITION PACKAGE...): RESULT_VAR is TRUE when the
# condition (a variable's name) holds; otherwise the part is noted as left out for want of the
# Debian packages named, or, in a complete build, the configure stops.
function(dotcloud_require_part result part condition)
  if(${condition})
    set(${result} TRUE PARENT_SCOPE)
    return()
  endif()
  string(REPLACE ";" " " packages "${ARGN}")
  if(DOTCLOUD_COMPLETE)
    message(FATAL_ERROR "DOTCLOUD_COMPLETE: ${part} cannot be built without ${packages}; "
                        "install them with: bash scripts/install-deps.sh test")
  endif()
  set_property(GLOBAL APPEND PROPERTY DOTCLOUD_PARTS_LEFT_OUT ${part})
  set_property(GLOBAL APPEND PROPERTY DOTCLOUD_PACKAGES_MISSING ${ARGN})
  set(${result} FALSE PARENT_SCOPE)
endfunction()

# The one message, once every part has been looked at.
function(dotcloud_report_parts_left_out)
  get_property(parts GLOBAL PROPERTY DOTCLOUD_PARTS_LEFT_OUT)
  if(NOT parts)
    return()
  endif()
  get_property(packages GLOBAL PROPERTY DOTCLOUD_PACKAGES_MISSING)
  list(REMOVE_DUPLICATES packages)
  list(JOIN parts ", " parts)
  list(JOIN packages " " packages)
  message(STATUS "Left out: ${parts}. To build them, install ${packages} "
                 "(bash scripts/install-deps.sh test installs them all)")
endfunction()
