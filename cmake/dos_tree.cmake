# The DOS programs inside a host tree: a DOS tree of its own (cmake/dos-toolchain.cmake) in
# dos/, built with the host tree. Its tests and the DOS release both use it.
set(DOTCLOUD_DOS_TREE ${PROJECT_BINARY_DIR}/dos)
set(DOTCLOUD_DOS_COM_DIR ${DOTCLOUD_DOS_TREE}/com)
set(DOTCLOUD_DOS_COM186_DIR ${DOTCLOUD_DOS_TREE}/com186)
if(NOT TARGET dos_programs)
  include(ExternalProject)
  ExternalProject_Add(dos_programs
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${DOTCLOUD_DOS_TREE}
    CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/dos-toolchain.cmake
               -DDOTCLOUD_WERROR=${DOTCLOUD_WERROR} -DDOTCLOUD_TESTS=${DOTCLOUD_TESTS}
    INSTALL_COMMAND ""
    BUILD_BYPRODUCTS ${DOTCLOUD_DOS_COM_DIR}/DOTCLOUD.COM ${DOTCLOUD_DOS_COM_DIR}/DOTCLD87.COM
                     ${DOTCLOUD_DOS_COM186_DIR}/DOTCLOUD.COM ${DOTCLOUD_DOS_COM186_DIR}/DOTCLD87.COM
    BUILD_ALWAYS ON)
endif()
