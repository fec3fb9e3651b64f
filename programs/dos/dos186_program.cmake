# dotcloud_add_com186(TARGET NAME <8.3 name without .COM> SOURCES <C++ ...> [ASM <nasm ...>]
#                     [DEFINES <NAME=VALUE for nasm ...>] [CXX_DEFINES <NAME for clang ...>])
#
# The 80186 programs: clang compiles each C++ source for the MSP430, whose 16-bit code maps
# closely onto the 80186's; tools/to186 translates that into 80186 assembly; nasm assembles it
# with "cpu 186", which refuses any instruction of a later processor, so the assembler itself
# proves the rule for every object. ld links the objects with the runtime (platform/dos/i186)
# through com.ld, and objcopy makes the .COM in the tree's com186/ folder, which holds the same
# names as com/ for the 386 build.
find_program(DOTCLOUD_CLANGXX clang++ REQUIRED)
find_program(DOTCLOUD_NASM nasm REQUIRED)
find_program(DOTCLOUD_LD ld REQUIRED)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(DOTCLOUD_PYTHON ${Python3_EXECUTABLE} CACHE INTERNAL "")

set(DOTCLOUD_COM186_DIR ${PROJECT_BINARY_DIR}/com186 CACHE INTERNAL "")
set(DOTCLOUD_TO186 ${PROJECT_SOURCE_DIR}/tools/to186/msp430_to_186.py CACHE INTERNAL "")
# The translator's modules, on which every translation depends.
foreach(module allocation directives emission flag_analysis instructions msp430_to_186 parsing
        selection)
  list(APPEND to186_modules ${PROJECT_SOURCE_DIR}/tools/to186/${module}.py)
endforeach()
set(DOTCLOUD_TO186_MODULES ${to186_modules} CACHE INTERNAL "")
set(DOTCLOUD_186_RUNTIME_DIR ${PROJECT_SOURCE_DIR}/platform/dos/i186 CACHE INTERNAL "")
# The macros the translator writes in place of calls (its IN_LINE_ROUTINES).
set(DOTCLOUD_186_IN_LINE ${PROJECT_SOURCE_DIR}/numeric/i186/unscaled_products.mac
    ${PROJECT_SOURCE_DIR}/numeric/i186/position_estimate.mac CACHE INTERNAL "")
set(DOTCLOUD_186_RUNTIME com_start registers memory multiply divide shift services
    CACHE INTERNAL "")
# A program with the DOS display gets its INT 1Bh handler as well.
set(DOTCLOUD_186_CXX_FLAGS --target=msp430 -Os -ffreestanding -fno-exceptions -fno-rtti
    -std=c++20 -Wall -Wextra -Wpedantic -Wshadow -Wcast-qual -Wold-style-cast
    CACHE INTERNAL "")
if(DOTCLOUD_WERROR)
  set(DOTCLOUD_186_WERROR -Werror)
endif()

function(dotcloud_add_com186 target)
  cmake_parse_arguments(PARSE_ARGV 1 COM "" "NAME" "SOURCES;ASM;DEFINES;CXX_DEFINES")
  list(TRANSFORM COM_DEFINES PREPEND -D)
  list(TRANSFORM COM_CXX_DEFINES PREPEND -D)
  set(work ${CMAKE_CURRENT_BINARY_DIR}/${COM_NAME}.186)
  set(objects)
  foreach(runtime IN LISTS DOTCLOUD_186_RUNTIME)
    list(APPEND COM_ASM ${DOTCLOUD_186_RUNTIME_DIR}/${runtime}.asm)
  endforeach()
  if("${COM_SOURCES}" MATCHES "dos_display.cpp")
    list(APPEND COM_ASM ${PROJECT_SOURCE_DIR}/display/dos/i186/break_handler.asm)
  endif()
  foreach(source IN LISTS COM_ASM)
    get_filename_component(source ${source} ABSOLUTE)
    get_filename_component(base ${source} NAME_WE)
    set(object ${work}/${base}.asm.o)
    add_custom_command(OUTPUT ${object}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${work}
      COMMAND ${DOTCLOUD_NASM} -f elf32 -Werror -I${PROJECT_SOURCE_DIR}/ ${COM_DEFINES}
              -MD ${object}.d -o ${object} ${source}
      DEPENDS ${source}
      DEPFILE ${object}.d
      VERBATIM)
    list(APPEND objects ${object})
  endforeach()
  foreach(source IN LISTS COM_SOURCES)
    get_filename_component(source ${source} ABSOLUTE)
    get_filename_component(base ${source} NAME_WE)
    set(object ${work}/${base}.o)
    add_custom_command(OUTPUT ${object}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${work}
      COMMAND ${DOTCLOUD_CLANGXX} ${DOTCLOUD_186_CXX_FLAGS} ${DOTCLOUD_186_WERROR}
              ${COM_CXX_DEFINES} -I${PROJECT_SOURCE_DIR} -MD -MT ${object} -MF ${object}.d
              -S -o ${work}/${base}.s ${source}
      COMMAND ${DOTCLOUD_PYTHON} ${DOTCLOUD_TO186} ${work}/${base}.s ${work}/${base}.asm
      COMMAND ${DOTCLOUD_NASM} -f elf32 -Werror -o ${object} ${work}/${base}.asm
      DEPENDS ${source} ${DOTCLOUD_TO186_MODULES} ${DOTCLOUD_186_IN_LINE}
      DEPFILE ${object}.d
      VERBATIM)
    list(APPEND objects ${object})
  endforeach()
  set(elf ${CMAKE_CURRENT_BINARY_DIR}/${COM_NAME}.186.elf)
  set(com ${DOTCLOUD_COM186_DIR}/${COM_NAME}.COM)
  add_custom_command(OUTPUT ${elf} ${com}
    COMMAND ${DOTCLOUD_LD} -m elf_i386 --build-id=none --no-warn-rwx-segments
            -T ${DOTCLOUD_COM_SCRIPT}
            -Map=${CMAKE_CURRENT_BINARY_DIR}/${COM_NAME}.186.map -o ${elf} ${objects}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${DOTCLOUD_COM186_DIR}
    COMMAND ${CMAKE_OBJCOPY} -O binary ${elf} ${com}
    DEPENDS ${objects} ${DOTCLOUD_COM_SCRIPT}
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${com})
  set_target_properties(${target} PROPERTIES ELF_FILE ${elf})
endfunction()
