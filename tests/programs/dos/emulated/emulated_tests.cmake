# The DOS checks on an emulated PC with a chosen processor (DOSBox-X in WebAssembly, installed by
# npm from package.json and package-lock.json into the build tree), beside the ones in DOSBox.
#
# The console checks (and, in a host tree, the fidelity checks) run each program set on the
# processors it is for: the 80186 programs (com186/) on an 80186 and a 286, the 386 programs
# (com/) on a 386.
# On by default in a host tree; a DOS tree of its own asks for nothing past its compilers unless
# told to.
if(DOTCLOUD_DOS)
  set(emulated_default OFF)
else()
  set(emulated_default ON)
endif()
option(DOTCLOUD_EMULATED_TESTS "Run the DOS checks on emulated processors too (needs node, npm)"
       ${emulated_default})
if(NOT DOTCLOUD_EMULATED_TESTS)
  return()
endif()

find_program(DOTCLOUD_NODE NAMES node nodejs REQUIRED)
find_program(DOTCLOUD_NPM npm REQUIRED)
set(emulator_dir ${CMAKE_CURRENT_BINARY_DIR}/emulated)
# Made now: a Makefile's rule changes into its working folder before any of its commands runs.
file(MAKE_DIRECTORY ${emulator_dir})
set(emulator_sources ${CMAKE_CURRENT_LIST_DIR}/package.json ${CMAKE_CURRENT_LIST_DIR}/package-lock.json)
add_custom_command(OUTPUT ${emulator_dir}/node_modules/emulators/package.json
  COMMAND ${CMAKE_COMMAND} -E copy ${emulator_sources} ${emulator_dir}
  COMMAND ${DOTCLOUD_NPM} ci --no-audit --no-fund --loglevel=error
  COMMAND ${CMAKE_COMMAND} -E touch ${emulator_dir}/node_modules/emulators/package.json
  WORKING_DIRECTORY ${emulator_dir}
  DEPENDS ${emulator_sources}
  COMMENT "Installing the emulated PC with npm"
  VERBATIM)
add_custom_target(dos_emulator ALL DEPENDS ${emulator_dir}/node_modules/emulators/package.json)

set(emulated_tests)
get_filename_component(here ${CMAKE_CURRENT_LIST_DIR} DIRECTORY)
# The proving ground itself: a 386 instruction stops the older processors and runs on a 386.
foreach(cpu_and_want 80186:stops 286:stops 386:runs)
  string(REPLACE ":" ";" cpu_and_want ${cpu_and_want})
  list(GET cpu_and_want 0 cpu)
  list(GET cpu_and_want 1 want)
  add_test(NAME programs.dos.emulated.${cpu}.386_instruction_${want}
    COMMAND bash ${here}/processor_test.sh emulated-${cpu} ${com_dir}/USES386.COM ${want})
  list(APPEND emulated_tests programs.dos.emulated.${cpu}.386_instruction_${want})
endforeach()
# This tree's programs are GCC's 16-bit code, which needs a 386.
foreach(program DOTCLOUD DOTCLD87)
  add_test(NAME programs.dos.emulated.80186.${program}_needs_a_386
    COMMAND bash ${here}/processor_test.sh emulated-80186 ${com_dir}/${program}.COM stops)
  list(APPEND emulated_tests programs.dos.emulated.80186.${program}_needs_a_386)
endforeach()

foreach(set_and_cpu i186:80186 i186:286 i386:386)
  string(REPLACE ":" ";" set_and_cpu ${set_and_cpu})
  list(GET set_and_cpu 0 set)
  list(GET set_and_cpu 1 cpu)
  if(set STREQUAL i186)
    set(programs ${com186_dir})
  else()
    set(programs ${com_dir})
  endif()
  set(prefix programs.dos.emulated.${cpu}.${set})
  foreach(case IN LISTS console_cases)
    add_test(NAME ${prefix}.console.${case}
      COMMAND bash ${here}/console_test.sh --machine emulated-${cpu} ${programs} ${case})
    list(APPEND emulated_tests ${prefix}.console.${case})
  endforeach()
  foreach(program DOTCLOUD DOTCLD87)
    add_test(NAME ${prefix}.screen.${program}
      COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/screen_test.sh emulated-${cpu} ${programs} ${program})
    list(APPEND emulated_tests ${prefix}.screen.${program})
  endforeach()
  foreach(fidelity IN LISTS fidelity_cases)
    string(REPLACE "|" ";" fidelity "${fidelity}")
    list(GET fidelity 0 name)
    list(GET fidelity 1 host)
    list(GET fidelity 2 build)
    list(GET fidelity 3 clock)
    list(GET fidelity 4 key_after)
    add_test(NAME ${prefix}.fidelity.${name}
      COMMAND bash ${here}/fidelity_test.sh --machine emulated-${cpu} ${programs} ${host}
              ${build} ${clock} ${key_after})
    list(APPEND emulated_tests ${prefix}.fidelity.${name})
  endforeach()
endforeach()
set_tests_properties(${emulated_tests} PROPERTIES
  ENVIRONMENT "DOS_EMULATOR_FOLDER=${emulator_dir};DOS_TRAP6_COM=${com_dir}/TRAP6.COM")
