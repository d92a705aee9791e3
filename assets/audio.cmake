# The game's sounds: tools/audio/gen_sounds.py synthesises every effect, music loop and ambience
# and speaks the characters' lines, into Resources/Sounds/ of the built assets. One build step per
# sound, so they are made in parallel and again only when the generator's sources change.
# SOUNDS.md beside this file lists them with their lengths and uses.
set(_dressup_audio_dir ${CMAKE_SOURCE_DIR}/tools/audio)
set(_dressup_sound_dir ${DRESSUP_ASSET_DIR}/Resources/Sounds)
file(GLOB _dressup_audio_sources CONFIGURE_DEPENDS ${_dressup_audio_dir}/*.py)

find_package(Python3 COMPONENTS Interpreter)
find_program(DRESSUP_SOX sox)
find_program(DRESSUP_TEXT2WAVE text2wave)
set(_dressup_audio_missing)
if(NOT Python3_Interpreter_FOUND)
    list(APPEND _dressup_audio_missing "python3 (Debian package python3)")
endif()
if(NOT DRESSUP_SOX)
    list(APPEND _dressup_audio_missing "sox (Debian package sox)")
endif()
if(NOT DRESSUP_TEXT2WAVE)
    list(APPEND _dressup_audio_missing "text2wave (Debian package festival)")
endif()
if(_dressup_audio_missing)
    list(JOIN _dressup_audio_missing ", " _missing)
    message(FATAL_ERROR "The game's sounds cannot be made, missing: ${_missing}. "
        "Run scripts/install-deps.sh, or configure with -DDRESSUP_CONTENT=OFF to build without content.")
endif()

# The generator checks the rest (the festival voice) and names what is missing.
execute_process(COMMAND ${Python3_EXECUTABLE} -B ${_dressup_audio_dir}/gen_sounds.py --check
    RESULT_VARIABLE _rc ERROR_VARIABLE _err)
if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "${_err}")
endif()

# Ogg Vorbis when sox can write it, WAV otherwise (the game plays both).
execute_process(COMMAND ${DRESSUP_SOX} --help OUTPUT_VARIABLE _sox_help ERROR_QUIET)
if(_sox_help MATCHES "AUDIO FILE FORMATS:[^\n]* vorbis")
    set(DRESSUP_SOUND_FORMAT ogg)
else()
    set(DRESSUP_SOUND_FORMAT wav)
    message(WARNING "sox cannot write Ogg Vorbis (install libsox-fmt-base); the sounds are made as WAV.")
endif()

execute_process(COMMAND ${Python3_EXECUTABLE} -B ${_dressup_audio_dir}/gen_sounds.py --list
    OUTPUT_VARIABLE _dressup_sound_names RESULT_VARIABLE _rc ERROR_VARIABLE _err
    OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT _rc EQUAL 0 OR NOT _dressup_sound_names)
    message(FATAL_ERROR "tools/audio/gen_sounds.py --list failed: ${_err}")
endif()
string(REPLACE "\n" ";" _dressup_sound_names "${_dressup_sound_names}")
# The list of sounds is the generator's: configure again when it changes.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_dressup_audio_sources})

foreach(name ${_dressup_sound_names})
    set(out ${_dressup_sound_dir}/${name}.${DRESSUP_SOUND_FORMAT})
    add_custom_command(OUTPUT ${out}
        COMMAND ${Python3_EXECUTABLE} -B ${_dressup_audio_dir}/gen_sounds.py
            --out ${_dressup_sound_dir} --format ${DRESSUP_SOUND_FORMAT} ${name}
        DEPENDS ${_dressup_audio_sources}
        COMMENT "Sound ${name}.${DRESSUP_SOUND_FORMAT}"
        VERBATIM)
    list(APPEND DRESSUP_CONTENT_OUTPUTS ${out})
endforeach()
