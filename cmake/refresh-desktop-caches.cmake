# SPDX-License-Identifier: GPL-3.0-or-later
# Run by `cmake --install` after the files are in place. An install into a prefix of one's own
# (no DESTDIR, so no package whose tools and triggers do this) refreshes the prefix's MIME
# database, the desktop entries' MIME cache and the icon theme, so that the file manager knows
# save states and offers the editor at once. DUSKVALE_DATADIR is the install's share folder.
if(NOT "$ENV{DESTDIR}" STREQUAL "")
    return()
endif()
if(IS_ABSOLUTE "${DUSKVALE_DATADIR}")
    set(share "${DUSKVALE_DATADIR}")
else()
    set(share "${CMAKE_INSTALL_PREFIX}/${DUSKVALE_DATADIR}")
endif()

find_program(update_mime update-mime-database)
find_program(update_desktop update-desktop-database)
find_program(update_icons gtk-update-icon-cache)
if(update_mime)
    message(STATUS "Refreshing the MIME database: ${share}/mime")
    execute_process(COMMAND "${update_mime}" "${share}/mime")
endif()
if(update_desktop)
    message(STATUS "Refreshing the desktop entries' MIME cache: ${share}/applications")
    execute_process(COMMAND "${update_desktop}" -q "${share}/applications")
endif()
# A theme folder without a cache is read afresh once its time changes; one with a cache (a system
# prefix's) gets the cache rebuilt.
set(hicolor "${share}/icons/hicolor")
if(update_icons AND (EXISTS "${hicolor}/icon-theme.cache" OR EXISTS "${hicolor}/index.theme"))
    message(STATUS "Refreshing the icon cache: ${hicolor}")
    execute_process(COMMAND "${update_icons}" -q -t -f "${hicolor}")
else()
    file(TOUCH_NOCREATE "${hicolor}")
endif()
