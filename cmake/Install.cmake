# Installing the game for players (`cmake --install build --prefix PREFIX`) and the Debian
# package made from the same rules (`cd build && cpack -G DEB`).
#
#   PREFIX/bin/tilvan                       the launcher: sets the player's folder, runs the game
#   PREFIX/lib/tilvan/tilvan                the game itself (not on the PATH: it wants its folder)
#   PREFIX/share/tilvan/data/               the game data, read through a link from each player's folder
#   PREFIX/share/applications/, metainfo/, icons/hicolor/NxN/apps/, man/man6/
#
# Nothing here writes outside PREFIX, and the package has no maintainer scripts: installing,
# upgrading or removing it never reaches a player's folder under the home directory.

set(TILVAN_DIST_DIR ${CMAKE_SOURCE_DIR}/dist)
set(TILVAN_APP_ID org.tilvan.Tilvan)
set(TILVAN_ICON_SIZES 32 64 128 256)

install(TARGETS tilvan RUNTIME DESTINATION lib/tilvan)
install(PROGRAMS ${TILVAN_DIST_DIR}/tilvan-launcher.sh DESTINATION bin RENAME tilvan)
# USE_SOURCE_PERMISSIONS off: data files are plain readable files, whatever the build left.
install(DIRECTORY ${TILVAN_DATA_DIR}/ DESTINATION share/tilvan/data
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
install(FILES ${TILVAN_DIST_DIR}/${TILVAN_APP_ID}.desktop DESTINATION share/applications)

configure_file(${TILVAN_DIST_DIR}/${TILVAN_APP_ID}.metainfo.xml
               ${CMAKE_BINARY_DIR}/dist/${TILVAN_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/dist/${TILVAN_APP_ID}.metainfo.xml DESTINATION share/metainfo)

# Man pages go compressed, without a time stamp in the gzip header (reproducible packages).
configure_file(${TILVAN_DIST_DIR}/tilvan.6 ${CMAKE_BINARY_DIR}/dist/tilvan.6 @ONLY)
add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/dist/tilvan.6.gz
    COMMAND sh -c "gzip -9 -n -c \"$1\" > \"$2\"" sh ${CMAKE_BINARY_DIR}/dist/tilvan.6
            ${CMAKE_BINARY_DIR}/dist/tilvan.6.gz
    DEPENDS ${CMAKE_BINARY_DIR}/dist/tilvan.6
    COMMENT "Compressing the man page"
    VERBATIM)
add_custom_target(tilvan_man ALL DEPENDS ${CMAKE_BINARY_DIR}/dist/tilvan.6.gz)
install(FILES ${CMAKE_BINARY_DIR}/dist/tilvan.6.gz DESTINATION share/man/man6)

# The desktop's icons come from the art generator, from the window icon's own recipe.
if(EXISTS ${TILVAN_ART_GENERATOR})
    foreach(size ${TILVAN_ICON_SIZES})
        install(FILES ${TILVAN_ART_DIR}/icons/${size}x${size}/tilvan.png
                DESTINATION share/icons/hicolor/${size}x${size}/apps)
    endforeach()
endif()

# ---- the Debian package: tilvan_VERSION_amd64.deb
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tilvan)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Tilvan developers <tilvan@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "block puzzle game: swap and drop coloured blocks")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "block puzzle game: swap and drop coloured blocks\n"
    " Swap two waiting blocks and drop them into a well six columns wide; four or\n"
    " more touching blocks of one colour explode. Arcade levels race the clock,\n"
    " Puzzle levels must be cleared in a fixed number of drops. Keyboard, mouse\n"
    " and gamepad.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
# Library needs from the binary itself (dpkg-shlibdeps), plus what is only looked up at run
# time: the X core fonts SDL's message box draws with (without them a fatal error box shows
# nothing), and DejaVu Sans for the game's own error window when the game's data is broken.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "xfonts-base, fonts-dejavu-core")
set(CPACK_STRIP_FILES ON)
include(CPack)

# Everything the install rules need and nothing else (no tests, no benchmarks): what a package
# build makes before `cpack` (configure it with -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON).
add_custom_target(tilvan_dist)
foreach(target tilvan tilvan_data_packs data_levels tilvan_man)
    if(TARGET ${target})
        add_dependencies(tilvan_dist ${target})
    endif()
endforeach()
