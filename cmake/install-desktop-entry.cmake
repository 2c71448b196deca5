# SPDX-License-Identifier: GPL-3.0-or-later
# Run by `cmake --install`: writes the desktop entry from its template with Exec naming the
# program's full path under the prefix of this install, which `cmake --install --prefix` may set
# long after configuring, and installs it. A full path keeps the entry usable where the prefix's
# program folder is not on PATH (a fresh account's ~/.local/bin until its next login, /usr/games
# for a login shell). The caller sets DUSKVALE_TEMPLATE, DUSKVALE_STAGED (a file in the build
# folder), DUSKVALE_BINDIR, DUSKVALE_DATADIR, DUSKVALE_APP_ID and DUSKVALE_APP_NAME.
foreach(dir BINDIR DATADIR)
    if(IS_ABSOLUTE "${DUSKVALE_${dir}}")
        set(${dir} "${DUSKVALE_${dir}}")
    else()
        set(${dir} "${CMAKE_INSTALL_PREFIX}/${DUSKVALE_${dir}}")
    endif()
endforeach()
set(DUSKVALE_DESKTOP_EXEC "${BINDIR}/${DUSKVALE_APP_NAME}")
configure_file("${DUSKVALE_TEMPLATE}" "${DUSKVALE_STAGED}" @ONLY)
file(INSTALL "${DUSKVALE_STAGED}" DESTINATION "${DATADIR}/applications"
     PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
