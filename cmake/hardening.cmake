# The host programs built as Debian builds its own packages: the hardening flags dpkg-buildflags
# gives with every hardening feature asked for, less what the build type decides (-g, -O) and the
# path mapping, which only makes a package reproducible. dpkg-buildflags on Debian 12 does not yet
# give the stack clash and control flow protections that later releases give by default, so those
# are added where it leaves them out and the compiler takes them.
include(CheckCXXCompilerFlag)

set(hardening_compile "")
set(hardening_link "")
find_program(DPKG_BUILDFLAGS dpkg-buildflags)
if(DPKG_BUILDFLAGS)
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env "DEB_BUILD_MAINT_OPTIONS=hardening=+all"
              ${DPKG_BUILDFLAGS} --get ${kind}
      OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "dpkg-buildflags --get ${kind} failed")
    endif()
    separate_arguments(flags UNIX_COMMAND "${flags}")
    list(FILTER flags EXCLUDE REGEX "^-(g|O.*|ffile-prefix-map=.*|fdebug-prefix-map=.*)$")
    if(kind STREQUAL "LDFLAGS")
      list(APPEND hardening_link ${flags})
    else()
      list(APPEND hardening_compile ${flags})
    endif()
  endforeach()
else()
  # Not a Debian system: what dpkg-buildflags gives there.
  list(APPEND hardening_compile -D_FORTIFY_SOURCE=2 -fstack-protector-strong -Wformat
       -Werror=format-security)
  list(APPEND hardening_link -Wl,-z,relro -Wl,-z,now)
endif()

foreach(flag -fstack-clash-protection -fcf-protection)
  string(MAKE_C_IDENTIFIER "takes${flag}" accepted)
  if(NOT flag IN_LIST hardening_compile)
    check_cxx_compiler_flag(${flag} ${accepted})
    if(${accepted})
      list(APPEND hardening_compile ${flag})
    endif()
  endif()
endforeach()

# The fortified functions need the optimiser: a Debug build leaves _FORTIFY_SOURCE out rather than
# be warned about it on every file.
foreach(flag IN LISTS hardening_compile)
  if(flag MATCHES "^-D_FORTIFY_SOURCE")
    string(REGEX REPLACE "^-D" "" definition "${flag}")
    add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:${definition}>)
  else()
    add_compile_options(${flag})
  endif()
endforeach()
add_link_options(${hardening_link})
