# data/levels.dat: compiled from the level sources by tilvan_levels, which also proves every
# level on the game's rules (Puzzle: solver; Arcade: scripted player) and fails the build when
# one does not pass. It runs again only when a source or the tool (and so the rules) changes.
set(TILVAN_LEVEL_SOURCES
    ${CMAKE_SOURCE_DIR}/assets/levels/arcade.txt
    ${CMAKE_SOURCE_DIR}/assets/levels/puzzle.txt)
add_custom_command(
    OUTPUT ${TILVAN_DATA_DIR}/levels.dat
    COMMAND tilvan_levels build --out ${TILVAN_DATA_DIR}/levels.dat ${TILVAN_LEVEL_SOURCES}
    DEPENDS tilvan_levels ${TILVAN_LEVEL_SOURCES}
    COMMENT "Checking and compiling the levels into data/levels.dat"
    VERBATIM)
add_custom_target(data_levels ALL DEPENDS ${TILVAN_DATA_DIR}/levels.dat)
