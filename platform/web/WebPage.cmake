# The web page (included from app/CMakeLists.txt in the emscripten build): the game compiled to
# WebAssembly with the same game, engine and platform libraries as the desktop program, the
# game's built assets and cut-down fonts packed beside it (dressup.data), and the page around it
# (index.html, service worker, web manifest, icons), all in ${CMAKE_BINARY_DIR}/site.
set(_site ${CMAKE_BINARY_DIR}/site)
set(_page ${CMAKE_CURRENT_LIST_DIR}/page)
if(DRESSUP_WEB_ASSET_DIR)
    set(_assets ${DRESSUP_WEB_ASSET_DIR})
else()
    set(_assets ${DRESSUP_ASSET_DIR})
endif()

set(_packed ${CMAKE_BINARY_DIR}/web-assets)

# Fonts: the font chain's faces with the characters the game's texts use.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
file(GLOB _texts CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/lang/*.xml
    ${CMAKE_SOURCE_DIR}/assets/scenes/*.yaml ${CMAKE_SOURCE_DIR}/assets/settings.yaml)
set(_fonts ${CMAKE_BINARY_DIR}/web-fonts)
set(_fonts_stamp ${_fonts}/.made)
add_custom_command(OUTPUT ${_fonts_stamp}
    COMMAND /usr/bin/python3 -B ${CMAKE_SOURCE_DIR}/tools/web/subset_fonts.py ${_fonts} ${_texts}
    COMMAND ${CMAKE_COMMAND} -E touch ${_fonts_stamp}
    DEPENDS ${CMAKE_SOURCE_DIR}/tools/web/subset_fonts.py ${_texts}
    COMMENT "Cutting the fonts down to the game's characters" VERBATIM)
add_custom_target(web_fonts DEPENDS ${_fonts_stamp})

add_executable(dressup ${CMAKE_SOURCE_DIR}/app/web_main.cpp)
target_include_directories(dressup PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_options(dressup PRIVATE ${DRESSUP_WARNINGS})
target_link_libraries(dressup PRIVATE gamestart game platform engine)
set_target_properties(dressup PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${_site})
target_link_options(dressup PRIVATE
    -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=134217728
    -sFORCE_FILESYSTEM=1
    # Binaryen's passes for size at the link (the code itself is compiled for speed).
    -Oz
    "-sEXPORTED_RUNTIME_METHODS=['FS','UTF8ToString','stringToUTF8','lengthBytesUTF8']"
    # SDL2's browser audio resumes itself on the first touch or key through helpers this keeps.
    "--js-library=${CMAKE_CURRENT_LIST_DIR}/library_dressup.js"
    "-sEXPORTED_FUNCTIONS=['_main','_malloc','_free']" "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=['dressup_web_keep_audio_helpers']"
    "--preload-file=${_packed}@/assets"
    "--preload-file=${_fonts}@/usr/share/fonts/web")
add_dependencies(dressup web_fonts)
if(TARGET content_assets AND NOT DRESSUP_WEB_ASSET_DIR)
    add_dependencies(dressup content_assets)
endif()
# The page's copy of the assets (pictures recompressed losslessly, tools/web/pack_assets.py);
# packing follows it and the fonts: relink when either changed.
set(_assets_stamp ${CMAKE_BINARY_DIR}/web-assets.stamp)
add_custom_target(web_assets_stamp
    COMMAND ${Python3_EXECUTABLE} -B ${CMAKE_SOURCE_DIR}/tools/web/pack_assets.py ${_assets}
        ${_packed}
    COMMAND ${Python3_EXECUTABLE} -B ${CMAKE_SOURCE_DIR}/tools/web/tree_stamp.py ${_packed}
        ${_assets_stamp}
    BYPRODUCTS ${_assets_stamp} VERBATIM)
if(TARGET content_assets AND NOT DRESSUP_WEB_ASSET_DIR)
    add_dependencies(web_assets_stamp content_assets)
endif()
add_dependencies(dressup web_assets_stamp)
set_property(TARGET dressup APPEND PROPERTY LINK_DEPENDS ${_fonts_stamp} ${_assets_stamp}
    ${CMAKE_CURRENT_LIST_DIR}/library_dressup.js)

# The page around the game, and the service worker's list of what to keep for offline play:
# written again whenever the game is linked or a file of the page changes.
file(GLOB _page_files CONFIGURE_DEPENDS ${_page}/*)
add_custom_command(OUTPUT ${_site}/sw.js
    COMMAND ${Python3_EXECUTABLE} -B ${CMAKE_SOURCE_DIR}/tools/web/make_site.py ${_page} ${_site}
        ${_packed}/Resources/UI/AppIcon.png ${_packed}/Resources/UI/AppIcon192.png
        ${CMAKE_SOURCE_DIR}/assets/lang ${CMAKE_SOURCE_DIR}/platform/HostAnswers.cpp
    DEPENDS dressup ${_page_files} ${CMAKE_SOURCE_DIR}/tools/web/make_site.py ${_texts}
        ${CMAKE_SOURCE_DIR}/platform/HostAnswers.cpp
        ${_assets_stamp}
    COMMENT "Writing the page, its manifest and its service worker" VERBATIM)
add_custom_target(web_site ALL DEPENDS ${_site}/sw.js)
