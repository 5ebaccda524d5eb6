# Installing ROAMER: the roamer command, the machine's programs, the desktop
# entry and icons, metainfo, manual pages and docs; and the Debian package.
include(GNUInstallDirs)

set(ROAMER_APP_ID "io.github.roamer.Roamer")
set(ROAMER_PROGRAM_INSTALL_DIR "${CMAKE_INSTALL_LIBEXECDIR}/roamer")
set(ROAMER_DEB_VERSION "${PROJECT_VERSION}-1")

# The roamer command, twice: one in the build tree beside the ROAMER
# directory, one for the install tree. Both find their programs relative to
# their own place, so either tree can be moved.
function(roamer_configure_command output programs_dir screen_dir)
  set(ROAMER_SCRIPT_PROGRAMS "${programs_dir}")
  set(ROAMER_SCRIPT_SCREEN "${screen_dir}")
  configure_file("${CMAKE_SOURCE_DIR}/tools/roamer.in" "${output}" @ONLY
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                     WORLD_READ WORLD_EXECUTE)
endfunction()
roamer_configure_command("${CMAKE_BINARY_DIR}/roamer" "ROAMER" ".")
file(RELATIVE_PATH ROAMER_BIN_TO_PROGRAMS "/${CMAKE_INSTALL_BINDIR}" "/${ROAMER_PROGRAM_INSTALL_DIR}")
roamer_configure_command("${CMAKE_BINARY_DIR}/install/roamer"
  "${ROAMER_BIN_TO_PROGRAMS}" "${ROAMER_BIN_TO_PROGRAMS}")

install(PROGRAMS "${CMAKE_BINARY_DIR}/install/roamer" DESTINATION "${CMAKE_INSTALL_BINDIR}")
foreach(program roamerc command_com roamer_screen)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION "${ROAMER_PROGRAM_INSTALL_DIR}")
  endif()
endforeach()
# The library the machine preloads into DOSBox, found beside the screen.
install(TARGETS roamer_guest LIBRARY DESTINATION "${ROAMER_PROGRAM_INSTALL_DIR}")
install(FILES "${ROAMER_DIR}/EGAVGA.BGI" DESTINATION "${ROAMER_PROGRAM_INSTALL_DIR}")

# Icons: a piece of the browser as ROAMER draws it, snapped headless at
# build time. The piece is the top-left corner (title, frame, the bar on the
# first name, down to the fourth): 120 pixels wide and 88 rows high, which a
# 4:3 monitor shows about square (350 rows fill 480: 88 * 480 / 350 = 121).
add_executable(mkicon "${CMAKE_SOURCE_DIR}/tools/mkicon.cpp")
target_link_libraries(mkicon PRIVATE PNG::PNG)
set(ROAMER_ICON_DIR "${CMAKE_BINARY_DIR}/icons")
set(ROAMER_ICON_SNAP "${ROAMER_ICON_DIR}/browser.png")
add_custom_command(OUTPUT "${ROAMER_ICON_SNAP}"
  COMMAND "${CMAKE_SOURCE_DIR}/tools/snap-roamer" "${ROAMER_DIR}" "${ROAMER_ICON_DIR}"
          "snap browser.png Esc y" >/dev/null
  DEPENDS roamerc command_com egavga_bgi "${CMAKE_SOURCE_DIR}/tools/snap-roamer"
  COMMENT "Snapping the browser for the icons")
set(ROAMER_ICONS "")
foreach(size 48 128 256)
  set(icon "${ROAMER_ICON_DIR}/${size}/roamer.png")
  add_custom_command(OUTPUT "${icon}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${ROAMER_ICON_DIR}/${size}"
    COMMAND mkicon "${ROAMER_ICON_SNAP}" 0 0 120 88 ${size} "${icon}"
    DEPENDS mkicon "${ROAMER_ICON_SNAP}")
  list(APPEND ROAMER_ICONS "${icon}")
  install(FILES "${icon}" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps")
endforeach()

# Manual pages and the Debian changelog, compressed as Debian wants them
# (best compression, no name or time in the header).
set(ROAMER_PACKAGING "${CMAKE_SOURCE_DIR}/packaging")
set(ROAMER_GENERATED "${CMAKE_BINARY_DIR}/packaging")
configure_file("${ROAMER_PACKAGING}/roamer.1" "${ROAMER_GENERATED}/roamer.1" @ONLY)
configure_file("${ROAMER_PACKAGING}/roamer-machine.5" "${ROAMER_GENERATED}/roamer-machine.5" @ONLY)
configure_file("${ROAMER_PACKAGING}/changelog.in" "${ROAMER_GENERATED}/changelog.Debian" @ONLY)
configure_file("${ROAMER_PACKAGING}/${ROAMER_APP_ID}.metainfo.xml.in"
  "${ROAMER_GENERATED}/${ROAMER_APP_ID}.metainfo.xml" @ONLY)
set(ROAMER_COMPRESSED "")
foreach(file roamer.1 roamer-machine.5 changelog.Debian)
  add_custom_command(OUTPUT "${ROAMER_GENERATED}/${file}.gz"
    COMMAND gzip -9nkf "${ROAMER_GENERATED}/${file}"
    DEPENDS "${ROAMER_GENERATED}/${file}")
  list(APPEND ROAMER_COMPRESSED "${ROAMER_GENERATED}/${file}.gz")
endforeach()
add_custom_target(roamer_install_files ALL DEPENDS ${ROAMER_ICONS} ${ROAMER_COMPRESSED})

install(FILES "${ROAMER_GENERATED}/roamer.1.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
install(FILES "${ROAMER_GENERATED}/roamer-machine.5.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man5")
install(FILES "${ROAMER_PACKAGING}/${ROAMER_APP_ID}.desktop"
  DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${ROAMER_GENERATED}/${ROAMER_APP_ID}.metainfo.xml"
  DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
install(FILES README.md "${ROAMER_PACKAGING}/copyright" "${ROAMER_GENERATED}/changelog.Debian.gz"
  DESTINATION "${CMAKE_INSTALL_DOCDIR}")
install(FILES docs/roamer.md docs/machine.md docs/command.md docs/driver-file.md
  DESTINATION "${CMAKE_INSTALL_DOCDIR}/docs")
install(DIRECTORY docs/images DESTINATION "${CMAKE_INSTALL_DOCDIR}/docs" OPTIONAL)

# The Debian package: cpack -G DEB in the build tree.
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "roamer")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "ROAMER developers <roamer@example.org>")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION "otherosfs")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# DOS programs run in DOSBox: apt installs it with the package unless told not to.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "dosbox")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The synopsis is the project's description; this is the text below it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "ROAMER shows the current directory on a 640x350, 16-colour screen, five
columns of twenty names, and lets you move a highlight bar, change drive
and filter, read text files, shell out to DOS and launch programs.
It runs inside a small DOS-compatible machine of its own: drives mapped
to host folders, 8.3 names, DOS attributes and its own command processor,
all in one window.")
include(CPack)

# The install tree and the package, checked from an optimised build (the
# sanitizer builds are for the programs' own tests).
if(BUILD_TESTING AND NOT ROAMER_SANITIZE)
  foreach(check check-install check-deb)
    add_test(NAME package_${check}
      COMMAND "${CMAKE_SOURCE_DIR}/tests/package/${check}" "${CMAKE_BINARY_DIR}" "${PROJECT_VERSION}")
    set_tests_properties(package_${check} PROPERTIES LABELS package)
  endforeach()
endif()
