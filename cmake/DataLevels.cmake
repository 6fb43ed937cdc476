# data/levels.dat: compiled from the level sources by tilvan_levels, which also proves every
# level on the game's rules (Puzzle: solver; Arcade: scripted player) and fails the build when
# one does not pass. data/stargoals.txt: the Arcade stages' star goals, from the same run. It
# runs again only when a source or the tool (and so the rules) changes.
set(TILVAN_LEVEL_SOURCES
    ${CMAKE_SOURCE_DIR}/assets/levels/arcade.txt
    ${CMAKE_SOURCE_DIR}/assets/levels/puzzle.txt)
add_custom_command(
    OUTPUT ${TILVAN_DATA_DIR}/levels.dat ${TILVAN_DATA_DIR}/stargoals.txt
    COMMAND tilvan_levels build --out ${TILVAN_DATA_DIR}/levels.dat --goals ${TILVAN_DATA_DIR}/stargoals.txt
            ${TILVAN_LEVEL_SOURCES}
    DEPENDS tilvan_levels ${TILVAN_LEVEL_SOURCES}
    COMMENT "Checking and compiling the levels into data/levels.dat"
    VERBATIM)
add_custom_target(data_levels ALL DEPENDS ${TILVAN_DATA_DIR}/levels.dat)

# The difficulty chart (README): every stage proven again with its Puzzle winning lines counted,
# the Arcade margins and the human-like player's wins, drawn by difficulty_chart.py. Counting
# lines costs about three times the proof, so it is its own target rather than part of every
# build: `cmake --build build --target levels_chart`, then copy build/levels/difficulty.png to
# docs/ when the stages change.
set(TILVAN_LEVELS_REPORT_DIR ${CMAKE_BINARY_DIR}/levels)
add_custom_command(
    OUTPUT ${TILVAN_LEVELS_REPORT_DIR}/difficulty.png ${TILVAN_LEVELS_REPORT_DIR}/stages.tsv
    COMMAND ${CMAKE_COMMAND} -E make_directory ${TILVAN_LEVELS_REPORT_DIR}
    COMMAND tilvan_levels build --count-lines --out ${TILVAN_LEVELS_REPORT_DIR}/levels.dat
            --stats ${TILVAN_LEVELS_REPORT_DIR}/stages.tsv ${TILVAN_LEVEL_SOURCES}
            > ${TILVAN_LEVELS_REPORT_DIR}/table.txt
    COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/tools/levels/difficulty_chart.py
            ${TILVAN_LEVELS_REPORT_DIR}/stages.tsv ${TILVAN_LEVELS_REPORT_DIR}/difficulty.png
    DEPENDS tilvan_levels ${TILVAN_LEVEL_SOURCES} ${CMAKE_SOURCE_DIR}/tools/levels/difficulty_chart.py
    COMMENT "Measuring every stage and drawing build/levels/difficulty.png"
    VERBATIM)
add_custom_target(levels_chart DEPENDS ${TILVAN_LEVELS_REPORT_DIR}/difficulty.png)
