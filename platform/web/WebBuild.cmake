# The web version's build settings, included by the top-level CMakeLists.txt when it is configured
# with emscripten (scripts/build-web.sh). The libraries are the ones scripts/build-web-deps.sh
# built, found through CMAKE_PREFIX_PATH; emscripten's own ports are not used.

# The same warnings as the desktop; emscripten's libc++ has C++20 coroutines under
# std::experimental, which compat/coroutine maps. One routine handing over to another
# (symmetric transfer) needs WebAssembly tail calls (Chrome 112, Firefox 121, Safari 18.2).
# The SSE2 paths of the drawing and the PNG reader are built as WebAssembly SIMD (emscripten
# translates the SSE2 intrinsics; Chrome 91, Firefox 89, Safari 16.4), with the same results.
add_compile_options(-fexceptions -mtail-call -msimd128 -msse2 -mbulk-memory -Wno-deprecated-experimental-coroutine)
add_link_options(-fexceptions -mtail-call -msimd128 -mbulk-memory)
include_directories(BEFORE SYSTEM ${CMAKE_CURRENT_LIST_DIR}/compat)

pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(SDL2_TTF REQUIRED IMPORTED_TARGET SDL2_ttf)
pkg_check_modules(SDL2_MIXER REQUIRED IMPORTED_TARGET SDL2_mixer)
pkg_check_modules(SPNG REQUIRED IMPORTED_TARGET spng)
pkg_check_modules(HARFBUZZ REQUIRED IMPORTED_TARGET harfbuzz)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)

# The picture assets packed into the page: the build's own by default, or a folder built
# elsewhere (./test.sh passes the desktop build's, so the content is made once).
set(DRESSUP_WEB_ASSET_DIR "" CACHE PATH "Built game assets to pack into the web page (default: this build's)")

# emcc's JavaScript optimiser needs Debian's acorn module, which a Node.js installed from
# elsewhere does not look for: every link says where it is.
if(EXISTS /usr/share/nodejs/acorn)
    set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
endif()
