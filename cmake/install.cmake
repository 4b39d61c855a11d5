# Install rules: the executable in games/, the data in share/games/skyblade/, and what tells a
# desktop or phone shell about the game (desktop entry, AppStream metainfo, icons, man page).
include(GNUInstallDirs)

set(SKY_APP_ID org.skyblade.Skyblade)
set(SKY_MAN_NAME "tap to throw knives up at bats, never hit a pigeon")
set(SKY_INSTALL_GAMESDIR games CACHE STRING "Folder of the executable, under the prefix")
set(SKY_INSTALL_ASSETSDIR ${CMAKE_INSTALL_DATADIR}/games/skyblade CACHE STRING
    "Folder of the game data, under the prefix")

# The game finds its data from its own location, so the prefix can move.
file(RELATIVE_PATH SKY_ASSETS_FROM_GAMES /${SKY_INSTALL_GAMESDIR} /${SKY_INSTALL_ASSETSDIR})
set_property(SOURCE src/platform/data/asset_lookup.cpp APPEND PROPERTY COMPILE_DEFINITIONS
             SKY_ASSETS_FROM_GAMES="${SKY_ASSETS_FROM_GAMES}")
# A build tree runs from its own folder: assets/ beside the executables leads to the sources.
if(NOT CMAKE_BINARY_DIR STREQUAL CMAKE_SOURCE_DIR)
  file(CREATE_LINK ${CMAKE_SOURCE_DIR}/assets ${CMAKE_BINARY_DIR}/assets SYMBOLIC)
endif()

install(TARGETS skyblade RUNTIME DESTINATION ${SKY_INSTALL_GAMESDIR})
install(DIRECTORY assets/ DESTINATION ${SKY_INSTALL_ASSETSDIR})
install(FILES desktop/${SKY_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES desktop/${SKY_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Icons, painted at build time by the game's own art code. A cross build runs the painter through
# CMAKE_CROSSCOMPILING_EMULATOR.
set(SKY_ICON_SIZES 16 22 24 32 48 64 128 256 512)
add_executable(skyblade_make_icons tools/make_icons.cpp)
target_link_libraries(skyblade_make_icons PRIVATE sky_content)
set(SKY_ICON_FILES)
foreach(size IN LISTS SKY_ICON_SIZES)
  list(APPEND SKY_ICON_FILES ${CMAKE_BINARY_DIR}/icons/${size}x${size}/apps/${SKY_APP_ID}.png)
endforeach()
add_custom_command(OUTPUT ${SKY_ICON_FILES}
  COMMAND skyblade_make_icons ${CMAKE_BINARY_DIR}/icons ${SKY_APP_ID} ${SKY_ICON_SIZES}
  DEPENDS skyblade_make_icons VERBATIM)
add_custom_target(skyblade_icons ALL DEPENDS ${SKY_ICON_FILES})
install(DIRECTORY ${CMAKE_BINARY_DIR}/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)

# The man page is the --help text, through help2man (skipped where it is not installed).
find_program(SKY_HELP2MAN help2man)
if(SKY_HELP2MAN)
  # help2man names the page after the program it runs: a "skyblade" wrapper, which also puts the
  # emulator of a cross build in front.
  set(SKY_MAN_RUNNER ${CMAKE_BINARY_DIR}/man/skyblade)
  string(JOIN " " SKY_EMULATOR ${CMAKE_CROSSCOMPILING_EMULATOR})
  file(GENERATE OUTPUT ${SKY_MAN_RUNNER}
       CONTENT "#!/bin/sh\nexec ${SKY_EMULATOR} \"$<TARGET_FILE:skyblade>\" \"$@\"\n"
       FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                        WORLD_READ WORLD_EXECUTE)
  set(SKY_MAN_PAGE ${CMAKE_BINARY_DIR}/man/skyblade.6)
  add_custom_command(OUTPUT ${SKY_MAN_PAGE}
    COMMAND ${SKY_HELP2MAN} --no-info --no-discard-stderr --section=6
            --name=${SKY_MAN_NAME}
            --include=${CMAKE_SOURCE_DIR}/desktop/skyblade.h2m --output=${SKY_MAN_PAGE}
            ${SKY_MAN_RUNNER}
    DEPENDS skyblade ${CMAKE_SOURCE_DIR}/desktop/skyblade.h2m VERBATIM)
  add_custom_target(skyblade_man ALL DEPENDS ${SKY_MAN_PAGE})
  install(FILES ${SKY_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
else()
  message(STATUS "help2man not found: no man page")
endif()
