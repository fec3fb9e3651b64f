# The host tree's part of the DOS tests: a DOS tree of its own, and the comparisons of its
# programs with the host programs.

include(${PROJECT_SOURCE_DIR}/cmake/dos_tree.cmake)
set(dos_tree ${DOTCLOUD_DOS_TREE})
set(com_dir ${DOTCLOUD_DOS_COM_DIR})
set(com186_dir ${dos_tree}/com186)
set(dos186_tree ${dos_tree}/i186)
set(float48_elf ${dos_tree}/programs/dos/DOTCLOUD.elf)
set(x87_elf ${dos_tree}/programs/dos/DOTCLD87.elf)

# Two clocks, one key after an odd retrace and one after an even one, and a key waiting from the
# start, which ends the demo after its first pass.
foreach(build_and_program x87:dotcloud87 float48:dotcloud)
  string(REPLACE ":" ";" build_and_program ${build_and_program})
  list(GET build_and_program 0 build)
  list(GET build_and_program 1 program)
  foreach(clock_and_key 12:34:56.78/7 00:00:00.00/12 23:59:59.99/0)
    string(REPLACE "/" ";" clock_and_key ${clock_and_key})
    list(GET clock_and_key 0 clock)
    list(GET clock_and_key 1 key_after)
    add_test(NAME programs.dos.fidelity.${build}.${clock}
      COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/fidelity_test.sh ${com_dir}
              $<TARGET_FILE:${program}> ${build} ${clock} ${key_after})
    add_test(NAME programs.dos.i186.fidelity.${build}.${clock}
      COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/fidelity_test.sh ${com186_dir}
              $<TARGET_FILE:${program}> ${build} ${clock} ${key_after})
    # The same comparisons for the emulated processors (emulated/emulated_tests.cmake).
    list(APPEND fidelity_cases
         "${build}.${clock}|$<TARGET_FILE:${program}>|${build}|${clock}|${key_after}")
  endforeach()
endforeach()
