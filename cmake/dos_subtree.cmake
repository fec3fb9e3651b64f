# dotcloud_add_dos_tree(TARGET TOOLCHAIN <file in cmake/> BINARY_DIR <dir>
#                       [CMAKE_ARGS <-D... ...>] BYPRODUCTS <file ...>)
#
# A DOS tree inside this one, configured with a DOS toolchain and told this tree's warnings and
# tests settings; built with this tree every time, its own build deciding what is out of date.
include(ExternalProject)

function(dotcloud_add_dos_tree target)
  cmake_parse_arguments(PARSE_ARGV 1 TREE "" "TOOLCHAIN;BINARY_DIR" "CMAKE_ARGS;BYPRODUCTS")
  ExternalProject_Add(${target}
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${TREE_BINARY_DIR}
    CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/${TREE_TOOLCHAIN}
               -DDOTCLOUD_WERROR=${DOTCLOUD_WERROR} -DDOTCLOUD_TESTS=${DOTCLOUD_TESTS}
               ${TREE_CMAKE_ARGS}
    INSTALL_COMMAND ""
    BUILD_BYPRODUCTS ${TREE_BYPRODUCTS}
    BUILD_ALWAYS ON)
endfunction()
