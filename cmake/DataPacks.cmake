# Game data from assets/: the art generator's output packed into data/textures.kpk and copied
# loose into data/, the shaders packed (scrambled) into data/shaders.kpk. All of it is part of
# the default build, so `cmake --build build` leaves a runnable build/game/.
#
# The art generator (tools/art/generate.py) writes DIR/pack/<entry name> for every texture of
# the texture pack and DIR/loose/<path under data/> for sounds, music, font and icon. It runs
# again only when a file under tools/art/ or assets/art/ changes; a stamp file records the run.

set(TILVAN_ART_GENERATOR "${CMAKE_SOURCE_DIR}/tools/art/generate.py" CACHE FILEPATH
    "Script that writes the art into DIR/pack and DIR/loose (called with --out DIR)")
set(TILVAN_PYTHON /usr/bin/python3) # Debian's python, the one that sees python3-pil / numpy

set(TILVAN_ART_DIR ${CMAKE_BINARY_DIR}/art)
set(TILVAN_ART_STAMP ${CMAKE_BINARY_DIR}/art.stamp)
set(TILVAN_LOOSE_STAMP ${CMAKE_BINARY_DIR}/art-loose.stamp)
set(TILVAN_TEXTURE_PAK ${TILVAN_DATA_DIR}/textures.kpk)
set(TILVAN_SHADER_PAK ${TILVAN_DATA_DIR}/shaders.kpk)

file(GLOB TILVAN_SHADER_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/shaders/*.fx)
add_custom_command(
    OUTPUT ${TILVAN_SHADER_PAK}
    COMMAND tilvan_pak create ${TILVAN_SHADER_PAK} --shader-key ${TILVAN_SHADER_SOURCES}
    DEPENDS tilvan_pak ${TILVAN_SHADER_SOURCES}
    COMMENT "Packing shaders into data/shaders.kpk"
    VERBATIM)
set(TILVAN_DATA_OUTPUTS ${TILVAN_SHADER_PAK})

if(EXISTS ${TILVAN_ART_GENERATOR})
    file(GLOB_RECURSE TILVAN_ART_SOURCES CONFIGURE_DEPENDS
        ${CMAKE_SOURCE_DIR}/tools/art/* ${CMAKE_SOURCE_DIR}/assets/art/*)
    list(APPEND TILVAN_ART_SOURCES ${TILVAN_ART_GENERATOR})
    list(FILTER TILVAN_ART_SOURCES EXCLUDE REGEX "(/__pycache__/|\\.pyc$)")
    # A fresh folder each run, so a file the generator no longer makes cannot linger in a pack.
    add_custom_command(
        OUTPUT ${TILVAN_ART_STAMP}
        COMMAND ${CMAKE_COMMAND} -E rm -rf ${TILVAN_ART_DIR}
        COMMAND ${CMAKE_COMMAND} -E env PYTHONDONTWRITEBYTECODE=1
                ${TILVAN_PYTHON} ${TILVAN_ART_GENERATOR} --out ${TILVAN_ART_DIR}
        COMMAND ${CMAKE_COMMAND} -E touch ${TILVAN_ART_STAMP}
        DEPENDS ${TILVAN_ART_SOURCES}
        WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
        COMMENT "Generating the game's art, sounds and music"
        VERBATIM)
    add_custom_command(
        OUTPUT ${TILVAN_TEXTURE_PAK}
        COMMAND tilvan_pak create ${TILVAN_TEXTURE_PAK} --from-dir ${TILVAN_ART_DIR}/pack
        DEPENDS tilvan_pak ${TILVAN_ART_STAMP}
        COMMENT "Packing textures into data/textures.kpk"
        VERBATIM)
    add_custom_command(
        OUTPUT ${TILVAN_LOOSE_STAMP}
        COMMAND ${CMAKE_COMMAND} -E copy_directory ${TILVAN_ART_DIR}/loose ${TILVAN_DATA_DIR}
        COMMAND ${CMAKE_COMMAND} -E touch ${TILVAN_LOOSE_STAMP}
        DEPENDS ${TILVAN_ART_STAMP}
        COMMENT "Copying sounds, music, font and icon into data/"
        VERBATIM)
    list(APPEND TILVAN_DATA_OUTPUTS ${TILVAN_TEXTURE_PAK} ${TILVAN_LOOSE_STAMP})
else()
    message(WARNING "No art generator at ${TILVAN_ART_GENERATOR}: data/ gets the shader pack only, "
                    "and the game will stop at its first missing texture. Point TILVAN_ART_GENERATOR "
                    "at a generator to build the rest.")
endif()

add_custom_target(tilvan_data_packs ALL DEPENDS ${TILVAN_DATA_OUTPUTS})
