# The DOS programs: Debian's own GCC generating 16-bit real-mode code for a 386 or later, with no
# C library, no libstdc++ and no libgcc (whose 32-bit code cannot run in a 16-bit segment).
#
#   cmake -S . -B build-dos -DCMAKE_TOOLCHAIN_FILE=cmake/dos-toolchain.cmake
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)

set(CMAKE_CXX_COMPILER g++)
set(CMAKE_ASM_COMPILER gcc)
# Link-time optimisation across the core and the display lets the per-frame calls inline; its
# archives need the plugin-aware archiver.
set(CMAKE_AR gcc-ar)
set(CMAKE_RANLIB gcc-ranlib)
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

set(DOTCLOUD_DOS ON CACHE BOOL "Build the DOS programs instead of the host programs" FORCE)
set(DOTCLOUD_DOS_TARGET i386)
set(DOTCLOUD_DOS_ASSEMBLER ASM)

# GCC's -m16 code uses 32-bit registers and operand-size prefixes: a 386 is the least it runs on.
# -O3 rather than -Os: it inlines the per-dot steps into the projection loop, which keeps a frame
# within a retrace on a slower machine, and the programs still fill well under half their
# 64 KiB segment. No stack protector (its guard lives in thread-local storage) and no thread-safe statics (they
# call the C++ runtime).
set(DOTCLOUD_DOS_FLAGS
    "-m16 -march=i386 -O3 -ffreestanding -fno-exceptions -fno-rtti -fno-pic -fno-pie"
    " -fno-asynchronous-unwind-tables -fno-unwind-tables -fno-stack-protector"
    " -fno-threadsafe-statics -flto")
string(JOIN "" DOTCLOUD_DOS_FLAGS ${DOTCLOUD_DOS_FLAGS})
set(CMAKE_CXX_FLAGS_INIT "${DOTCLOUD_DOS_FLAGS}")
set(CMAKE_ASM_FLAGS_INIT "-m16")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-nostdlib -static -no-pie -Wl,--build-id=none -Wl,--no-warn-rwx-segments")
# Every configuration gets the same code: the programs are sized and timed as built here. The
# compiler's defaults would append -O2 and the like, so the cache is set before they are.
foreach(config DEBUG RELEASE RELWITHDEBINFO MINSIZEREL)
  set(CMAKE_CXX_FLAGS_${config} "-g" CACHE STRING "")
  set(CMAKE_ASM_FLAGS_${config} "-g" CACHE STRING "")
endforeach()
