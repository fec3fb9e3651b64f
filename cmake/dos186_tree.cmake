# The 80186 programs inside a 386 DOS tree: a tree of its own (cmake/dos186-toolchain.cmake) in
# i186/, built with it, whose programs go beside the 386 ones, in com186/.
set(DOTCLOUD_DOS186_TREE ${PROJECT_BINARY_DIR}/i186)
set(DOTCLOUD_COM186_DIR ${PROJECT_BINARY_DIR}/com186)
include(${CMAKE_CURRENT_LIST_DIR}/dos_subtree.cmake)
dotcloud_add_dos_tree(dos186_programs TOOLCHAIN dos186-toolchain.cmake
  BINARY_DIR ${DOTCLOUD_DOS186_TREE} CMAKE_ARGS -DDOTCLOUD_COM_DIR=${DOTCLOUD_COM186_DIR}
  BYPRODUCTS ${DOTCLOUD_COM186_DIR}/DOTCLOUD.COM ${DOTCLOUD_COM186_DIR}/DOTCLD87.COM)
