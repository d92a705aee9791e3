# The game's pictures: drawn by tools/art/gen_art.py as SVG and rendered to PNG with rsvg-convert
# into ${DRESSUP_ASSET_DIR}/Resources. Hand-drawn sources under assets/art/Resources/ (SVG or PNG,
# same relative paths as in Resources) are rendered or copied on top.
#
# One stamp file stands for all the pictures: the generator runs again when any of its scripts or
# hand-drawn sources change, and then renders only the pictures whose drawing changed.

find_package(Python3 COMPONENTS Interpreter)
if(NOT Python3_Interpreter_FOUND)
    message(FATAL_ERROR "The art pipeline needs python3 (Debian package python3; see scripts/install-deps.sh).")
endif()
find_program(DRESSUP_RSVG_CONVERT rsvg-convert)
if(NOT DRESSUP_RSVG_CONVERT)
    message(FATAL_ERROR "The art pipeline needs rsvg-convert (Debian package librsvg2-bin; see scripts/install-deps.sh).")
endif()

set(_art_tools ${CMAKE_SOURCE_DIR}/tools/art)
file(GLOB _art_scripts CONFIGURE_DEPENDS ${_art_tools}/*.py)
file(GLOB_RECURSE _art_sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/art/*.svg ${CMAKE_CURRENT_SOURCE_DIR}/art/*.png)

set(_art_stamp ${CMAKE_BINARY_DIR}/art-cache/art.stamp)

# The files the generator makes, as by-products, so that a picture deleted from the build tree is
# made again. The list comes from the generator itself; configure runs again when a script changes.
execute_process(
    COMMAND ${Python3_EXECUTABLE} -B ${_art_tools}/gen_art.py --out ${DRESSUP_ASSET_DIR}/Resources --list
    OUTPUT_VARIABLE _art_list ERROR_VARIABLE _art_err RESULT_VARIABLE _art_rc)
if(NOT _art_rc EQUAL 0)
    message(FATAL_ERROR "tools/art/gen_art.py cannot list the pictures it makes:\n${_art_err}")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_art_scripts} ${_art_sources})
string(STRIP "${_art_list}" _art_list)
string(REPLACE "\n" ";" _art_list "${_art_list}")
list(TRANSFORM _art_list PREPEND ${DRESSUP_ASSET_DIR}/Resources/)
include(ProcessorCount)
ProcessorCount(_art_jobs)
if(_art_jobs EQUAL 0)
    set(_art_jobs 2)
endif()

add_custom_command(OUTPUT ${_art_stamp}
    COMMAND ${Python3_EXECUTABLE} -B ${_art_tools}/gen_art.py
        --out ${DRESSUP_ASSET_DIR}/Resources
        --cache ${CMAKE_BINARY_DIR}/art-cache
        --jobs ${_art_jobs}
        --renderer ${DRESSUP_RSVG_CONVERT}
        --stamp ${_art_stamp}
    BYPRODUCTS ${_art_list}
    DEPENDS ${_art_scripts} ${_art_sources}
    COMMENT "Drawing the game's pictures (tools/art/gen_art.py)"
    VERBATIM)
list(APPEND DRESSUP_CONTENT_OUTPUTS ${_art_stamp})

# Contact sheets for reviewing the wardrobe: every character in every piece, one PNG per category.
add_custom_target(contact_sheets
    COMMAND ${Python3_EXECUTABLE} -B ${_art_tools}/contact_sheet.py
        --resources ${DRESSUP_ASSET_DIR}/Resources
        --out ${CMAKE_BINARY_DIR}/contact-sheets
    DEPENDS ${_art_stamp}
    COMMENT "Drawing the wardrobe contact sheets into ${CMAKE_BINARY_DIR}/contact-sheets"
    VERBATIM)

# Sheets of every screen (home, its dialogs, loading, the play scene with each category open) at
# three screen shapes and in Arabic, Chinese, Russian, Thai and German, played headless by the
# game itself from the splash screen, with the sample catalogue served on loopback for the runs.
add_custom_target(screen_sheets
    COMMAND ${Python3_EXECUTABLE} -B ${_art_tools}/screen_sheet.py
        --game $<TARGET_FILE:dressup>
        --out ${CMAKE_BINARY_DIR}/screen-sheets
    COMMENT "Playing every screen into ${CMAKE_BINARY_DIR}/screen-sheets"
    VERBATIM)
add_dependencies(screen_sheets dressup content_assets)
