# The DOS programs inside a host tree: a DOS tree of its own (cmake/dos-toolchain.cmake) in
# dos/, built with the host tree. Its tests and the DOS release both use it.
set(DOTCLOUD_DOS_TREE ${PROJECT_BINARY_DIR}/dos)
set(DOTCLOUD_DOS_COM_DIR ${DOTCLOUD_DOS_TREE}/com)
set(DOTCLOUD_DOS_COM186_DIR ${DOTCLOUD_DOS_TREE}/com186)
if(NOT TARGET dos_programs)
  include(${CMAKE_CURRENT_LIST_DIR}/dos_subtree.cmake)
  dotcloud_add_dos_tree(dos_programs TOOLCHAIN dos-toolchain.cmake BINARY_DIR ${DOTCLOUD_DOS_TREE}
    BYPRODUCTS ${DOTCLOUD_DOS_COM_DIR}/DOTCLOUD.COM ${DOTCLOUD_DOS_COM_DIR}/DOTCLD87.COM
               ${DOTCLOUD_DOS_COM186_DIR}/DOTCLOUD.COM ${DOTCLOUD_DOS_COM186_DIR}/DOTCLD87.COM)
endif()
