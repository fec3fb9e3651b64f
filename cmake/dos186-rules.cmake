# The 80186 toolchain's rules (cmake/dos186-toolchain.cmake), read after the compiler's own.
# The compile rule: the MSP430 assembly beside the object, its translation, the object. The
# translator is part of the compiler, so every object depends on it (its modules and the macros
# it writes in) as on the headers it reads.
set(CMAKE_CXX_COMPILE_OBJECT
    "<CMAKE_CXX_COMPILER> <DEFINES> <INCLUDES> <FLAGS> -S -o <OBJECT>.s <SOURCE>"
    "${DOTCLOUD_PYTHON} ${DOTCLOUD_TO186} <OBJECT>.s <OBJECT>.asm"
    "${DOTCLOUD_NASM} -f elf32 -Werror -o <OBJECT> <OBJECT>.asm"
    "echo '<OBJECT>: ${DOTCLOUD_TO186_DEPENDS}' >> <DEP_FILE>")
# Every library whole, so that what a program holds, and where, follows the link order alone
# rather than which archive member ld happened to need first.
set(CMAKE_CXX_LINK_EXECUTABLE
    "<CMAKE_LINKER> -m elf_i386 --build-id=none --no-warn-rwx-segments <LINK_FLAGS> <OBJECTS> -o <TARGET> --whole-archive <LINK_LIBRARIES> --no-whole-archive")
# ld is called directly, so a LINKER: option goes to it as it is.
set(CMAKE_CXX_LINKER_WRAPPER_FLAG)
