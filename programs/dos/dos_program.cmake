# dotcloud_add_com(TARGET NAME <8.3 name without .COM> [NO_FPU] SOURCES ... LIBRARIES ...)
#
# NO_FPU compiles the program's own sources, the display's among them, as the Float48 core is
# compiled, so that their calls inline into each other.
# Links a .COM program with the DOS toolchain of the tree: the start-up code first, the linker
# script placing everything at 100h, an ELF kept beside it for disassembly, and the flat file
# objcopy makes from it in the tree's com/ folder (or the one DOTCLOUD_COM_DIR names), which the
# DOSBox tests mount.
set(DOTCLOUD_COM_DIR ${PROJECT_BINARY_DIR}/com CACHE PATH "Where the .COM programs go")
set(DOTCLOUD_COM_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/com.ld CACHE INTERNAL "")

function(dotcloud_add_com target)
  cmake_parse_arguments(PARSE_ARGV 1 COM "NO_FPU" "NAME" "SOURCES;LIBRARIES")
  add_executable(${target} $<TARGET_OBJECTS:dos_com_start> ${COM_SOURCES})
  if(COM_NO_FPU)
    target_link_libraries(${target} PRIVATE no_fpu)
  endif()
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PRIVATE ${COM_LIBRARIES} ${DOTCLOUD_DOS_RUNTIME})
  target_link_options(${target} PRIVATE -T ${DOTCLOUD_COM_SCRIPT}
                      LINKER:-Map=${CMAKE_CURRENT_BINARY_DIR}/${COM_NAME}.map)
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${COM_NAME} SUFFIX .elf
                                             LINK_DEPENDS ${DOTCLOUD_COM_SCRIPT})
  set(com ${DOTCLOUD_COM_DIR}/${COM_NAME}.COM)
  add_custom_command(OUTPUT ${com}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${DOTCLOUD_COM_DIR}
    COMMAND ${CMAKE_OBJCOPY} -O binary $<TARGET_FILE:${target}> ${com}
    DEPENDS ${target}
    VERBATIM)
  add_custom_target(${target}_com ALL DEPENDS ${com})
endfunction()
