# The DOS programs for an 80186. GCC's 16-bit code needs a 386, so each C++ source takes three
# steps: clang compiles it for the MSP430, a 16-bit processor with a 16-bit int and 16-bit
# pointers whose two-operand instructions map closely onto the 80186's; tools/to186 translates
# that assembly into 80186 assembly; nasm assembles it with "cpu 186", which refuses any
# instruction of a later processor, so the assembler itself proves the rule for every object.
# ld links the objects with the 80186 runtime (platform/i186) and the program's services.
#
#   cmake -S . -B build-dos186 -DCMAKE_TOOLCHAIN_FILE=cmake/dos186-toolchain.cmake
#
# A 386 DOS tree (cmake/dos-toolchain.cmake) builds one of these inside itself.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i186)

set(CMAKE_CXX_COMPILER clang++)
find_program(DOTCLOUD_NASM nasm REQUIRED)
set(CMAKE_ASM_NASM_COMPILER ${DOTCLOUD_NASM})
set(CMAKE_LINKER ld)
set(CMAKE_AR ar)
set(CMAKE_RANLIB ranlib)
set(CMAKE_OBJCOPY objcopy)
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

set(DOTCLOUD_DOS ON CACHE BOOL "Build the DOS programs instead of the host programs" FORCE)
set(DOTCLOUD_DOS_TARGET i186)
set(DOTCLOUD_DOS_ASSEMBLER ASM_NASM)
# The translated code's runtime (platform/CMakeLists.txt), linked into every program as a
# compiler's own library is.
set(DOTCLOUD_DOS_RUNTIME i186_runtime)

find_program(DOTCLOUD_PYTHON python3 REQUIRED)
set(DOTCLOUD_TO186 ${CMAKE_CURRENT_LIST_DIR}/../tools/to186/msp430_to_186.py)
cmake_path(NORMAL_PATH DOTCLOUD_TO186)
cmake_path(GET DOTCLOUD_TO186 PARENT_PATH to186_dir)
cmake_path(GET to186_dir PARENT_PATH tools_dir)
cmake_path(GET tools_dir PARENT_PATH DOTCLOUD_SOURCE_ROOT)
# What a translation is made from beside its source, on which every translation depends: the
# translator's modules, the runtime's list of the registers that live in memory, and the nasm
# macros it writes in place of the calls of 80186 routines (numeric/'s, the runtime's, the PC's).
file(GLOB DOTCLOUD_TO186_INPUTS ${to186_dir}/*.py
     ${DOTCLOUD_SOURCE_ROOT}/platform/i186/registers.asm ${DOTCLOUD_SOURCE_ROOT}/numeric/i186/*.mac ${DOTCLOUD_SOURCE_ROOT}/platform/i186/*.mac
     ${DOTCLOUD_SOURCE_ROOT}/platform/*/i186/*.mac)
list(JOIN DOTCLOUD_TO186_INPUTS " " DOTCLOUD_TO186_DEPENDS)

set(CMAKE_CXX_FLAGS_INIT "--target=msp430 -Os -ffreestanding -fno-exceptions -fno-rtti")
set(CMAKE_ASM_NASM_OBJECT_FORMAT elf32)
set(CMAKE_ASM_NASM_FLAGS_INIT "-Werror -I${DOTCLOUD_SOURCE_ROOT}/")
# Every configuration gets the same code, and no debugging directives the translator would have
# to carry.
foreach(config DEBUG RELEASE RELWITHDEBINFO MINSIZEREL)
  set(CMAKE_CXX_FLAGS_${config} "" CACHE STRING "")
  set(CMAKE_ASM_NASM_FLAGS_${config} "" CACHE STRING "")
endforeach()

# How an object and a program are made (after the compiler's own rules, which they replace).
set(CMAKE_USER_MAKE_RULES_OVERRIDE_CXX ${CMAKE_CURRENT_LIST_DIR}/dos186-rules.cmake)
