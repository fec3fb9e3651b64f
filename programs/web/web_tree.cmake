# The host tree's part of the web page: a tree of its own, configured with emscripten's
# toolchain, that writes the page into the folder web/ of this tree.
option(DOTCLOUD_WEB "Build the web page (needs emscripten)" ON)
set(DOTCLOUD_WEB_PAGE_DIR "" CACHE INTERNAL "")
if(NOT DOTCLOUD_WEB)
  return()
endif()
find_program(DOTCLOUD_EMCC emcc)
find_file(DOTCLOUD_EMSCRIPTEN_TOOLCHAIN Emscripten.cmake
          PATHS /usr/share/emscripten/cmake/Modules/Platform NO_DEFAULT_PATH)
# terser, Debian's node-terser, makes the page's scripts small enough for its budget.
find_file(DOTCLOUD_TERSER main.js PATHS /usr/share/nodejs/terser NO_DEFAULT_PATH)
if(DOTCLOUD_EMCC AND DOTCLOUD_EMSCRIPTEN_TOOLCHAIN AND DOTCLOUD_TERSER)
  set(emscripten_found TRUE)
endif()
dotcloud_require_part(web_built "the web page" emscripten_found emscripten node-terser)
if(NOT web_built)
  return()
endif()

set(DOTCLOUD_WEB_PAGE_DIR ${PROJECT_BINARY_DIR}/web CACHE INTERNAL "")
# Debian's emscripten finds its acorn, and the page its terser, through NODE_PATH and wants Debian's own Python.
set(emscripten_env ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs
                   EMSDK_PYTHON=/usr/bin/python3)
include(ExternalProject)
ExternalProject_Add(web_page
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${PROJECT_BINARY_DIR}/web-tree
  CONFIGURE_COMMAND ${emscripten_env} ${CMAKE_COMMAND} -S <SOURCE_DIR> -B <BINARY_DIR>
                    -G ${CMAKE_GENERATOR}
                    -DCMAKE_TOOLCHAIN_FILE=${DOTCLOUD_EMSCRIPTEN_TOOLCHAIN}
                    -DCMAKE_BUILD_TYPE=MinSizeRel
                    -DDOTCLOUD_WERROR=${DOTCLOUD_WERROR}
                    -DDOTCLOUD_WEB_PAGE=${DOTCLOUD_WEB_PAGE_DIR}
  BUILD_COMMAND ${emscripten_env} ${CMAKE_COMMAND} --build <BINARY_DIR>
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON)
