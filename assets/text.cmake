# Language files: assets/lang/local_XX.xml are copied as they stand to Resources/Lokalizacija/,
# where the resource path "Lokalizacija/local_en" finds "local_en.xml". POSITIONS.md beside them
# says what each position holds.
file(GLOB _dressup_lang_files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/lang/local_*.xml)
if(NOT _dressup_lang_files)
    message(FATAL_ERROR "No language files in ${CMAKE_CURRENT_SOURCE_DIR}/lang (local_XX.xml expected)")
endif()
foreach(src ${_dressup_lang_files})
    get_filename_component(name ${src} NAME)
    set(out ${DRESSUP_ASSET_DIR}/Resources/Lokalizacija/${name})
    add_custom_command(OUTPUT ${out}
        COMMAND ${CMAKE_COMMAND} -E copy_if_different ${src} ${out}
        DEPENDS ${src}
        COMMENT "Language file ${name}"
        VERBATIM)
    list(APPEND DRESSUP_CONTENT_OUTPUTS ${out})
endforeach()
