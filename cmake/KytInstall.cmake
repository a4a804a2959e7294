# Installation: the program folder holds the executables, the GUI plug-in and the folders
# ui/ and help/ beside them, because the program finds them below KYT_BASE (the folder of
# the running executable, symbolic links resolved). On Linux that folder is
# <prefix>/lib/veskcrateforge and <prefix>/bin holds links to the two executables; on
# Windows and macOS it is <prefix>/bin itself. Desktop entry and icons follow the
# freedesktop layout. `cpack -G DEB` (in the build folder) builds a Debian package.
include(GNUInstallDirs)

# Maintainer of the packages (Debian's Maintainer field, changelog and copyright contact): a
# name and an address on a host that lintian accepts (not localhost or a private .lan/.local).
set(KYT_MAINTAINER "vesk Crateforge developers <packager@crateforge.vesk.example>"
    CACHE STRING "Maintainer of the packages: name <address>")

if(UNIX AND NOT APPLE)
  set(KYT_INSTALL_PROGDIR "${CMAKE_INSTALL_LIBDIR}/veskcrateforge")
else()
  set(KYT_INSTALL_PROGDIR "${CMAKE_INSTALL_BINDIR}")
endif()

set(KYT_PROGRAMS veskcrateforge)
if(TARGET veskcrateforge-help)
  list(APPEND KYT_PROGRAMS veskcrateforge-help)
endif()
install(TARGETS ${KYT_PROGRAMS} RUNTIME DESTINATION "${KYT_INSTALL_PROGDIR}")
if(TARGET kytguiplugin)
  install(TARGETS kytguiplugin kytwebplugin LIBRARY DESTINATION "${KYT_INSTALL_PROGDIR}")
endif()
install(DIRECTORY "${KYT_BIN_DIR}/ui" DESTINATION "${KYT_INSTALL_PROGDIR}")
if(TARGET kythelp)
  # Only the collection and its help file: a full-text index made by a run in the build
  # tree is rebuilt by the viewer in the user's cache.
  install(FILES "${KYT_BIN_DIR}/help/veskcrateforge.qhc" "${KYT_BIN_DIR}/help/veskcrateforge.qch"
          DESTINATION "${KYT_INSTALL_PROGDIR}/help")
endif()

if(UNIX AND NOT APPLE)
  foreach(program ${KYT_PROGRAMS})
    # Evaluated at install time, so that `cmake --install --prefix` and DESTDIR are honoured.
    install(CODE "
      set(bindir \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
      file(MAKE_DIRECTORY \"\${bindir}\")
      file(RELATIVE_PATH target \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\"
           \"\${CMAKE_INSTALL_PREFIX}/${KYT_INSTALL_PROGDIR}/${program}\")
      message(STATUS \"Linking: \${bindir}/${program} -> \${target}\")
      file(REMOVE \"\${bindir}/${program}\")
      file(CREATE_LINK \"\${target}\" \"\${bindir}/${program}\" SYMBOLIC)
    ")
  endforeach()

  set(KYT_ICON_BUILD_DIR "${CMAKE_BINARY_DIR}/src/gui/images/prog_icons/kyt")
  set(KYT_HICOLOR "${CMAKE_INSTALL_DATADIR}/icons/hicolor")
  if(TARGET kytgui)
    foreach(size 16 24 32 48 64 128 256)
      install(FILES "${KYT_ICON_BUILD_DIR}/package_${size}x${size}.png"
              DESTINATION "${KYT_HICOLOR}/${size}x${size}/apps" RENAME veskcrateforge.png)
    endforeach()
  endif()
  install(FILES "${PROJECT_SOURCE_DIR}/resources/images/package.svg"
          DESTINATION "${KYT_HICOLOR}/scalable/apps" RENAME veskcrateforge.svg)
  install(FILES "${PROJECT_SOURCE_DIR}/resources/images/help.svg"
          DESTINATION "${KYT_HICOLOR}/scalable/apps" RENAME veskcrateforge-help.svg)
  install(FILES "${PROJECT_SOURCE_DIR}/resources/desktop/veskcrateforge.desktop"
          DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
  if(TARGET veskcrateforge-help)
    install(FILES "${PROJECT_SOURCE_DIR}/resources/desktop/veskcrateforge-help.desktop"
            DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
  endif()

  # The manual page (source docs/veskcrateforge.1, version filled in; veskcrateforge-help links
  # to it) and the bash completion; compressed as Debian compresses them (gzip -9n: no name or
  # time stamp, so the same sources give the same bytes).
  find_program(KYT_GZIP gzip)
  if(KYT_GZIP)
    set(KYT_DOC_BUILD_DIR "${CMAKE_BINARY_DIR}/docs")
    configure_file("${PROJECT_SOURCE_DIR}/docs/veskcrateforge.1" "${KYT_DOC_BUILD_DIR}/veskcrateforge.1" @ONLY)
    configure_file("${PROJECT_SOURCE_DIR}/resources/debian/changelog" "${KYT_DOC_BUILD_DIR}/changelog" @ONLY)
    set(KYT_DOC_GZ "${KYT_DOC_BUILD_DIR}/veskcrateforge.1.gz" "${KYT_DOC_BUILD_DIR}/changelog.gz")
    add_custom_command(OUTPUT ${KYT_DOC_GZ}
      COMMAND "${KYT_GZIP}" -9nkf "${KYT_DOC_BUILD_DIR}/veskcrateforge.1" "${KYT_DOC_BUILD_DIR}/changelog"
      DEPENDS "${KYT_DOC_BUILD_DIR}/veskcrateforge.1" "${KYT_DOC_BUILD_DIR}/changelog"
      COMMENT "Compressing the manual page and the changelog"
      VERBATIM)
    add_custom_target(kytdocs ALL DEPENDS ${KYT_DOC_GZ}
      SOURCES "${PROJECT_SOURCE_DIR}/docs/veskcrateforge.1" "${PROJECT_SOURCE_DIR}/resources/debian/changelog")
    install(FILES "${KYT_DOC_BUILD_DIR}/veskcrateforge.1.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
    install(FILES "${KYT_DOC_BUILD_DIR}/changelog.gz" DESTINATION "${CMAKE_INSTALL_DOCDIR}")
    if(TARGET veskcrateforge-help)
      install(CODE "
        set(mandir \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_MANDIR}/man1\")
        file(REMOVE \"\${mandir}/veskcrateforge-help.1.gz\")
        file(CREATE_LINK veskcrateforge.1.gz \"\${mandir}/veskcrateforge-help.1.gz\" SYMBOLIC)
      ")
    endif()
  endif()
  install(FILES "${PROJECT_SOURCE_DIR}/resources/bash-completion/veskcrateforge"
          DESTINATION "${CMAKE_INSTALL_DATADIR}/bash-completion/completions")
  configure_file("${PROJECT_SOURCE_DIR}/resources/debian/copyright" "${CMAKE_BINARY_DIR}/docs/copyright" @ONLY)
  install(FILES "${CMAKE_BINARY_DIR}/docs/copyright" DESTINATION "${CMAKE_INSTALL_DOCDIR}")
endif()
install(FILES "${PROJECT_SOURCE_DIR}/README.md" DESTINATION "${CMAKE_INSTALL_DOCDIR}")

# ---- Debian package --------------------------------------------------------------------
set(CPACK_PACKAGE_NAME veskcrateforge)
set(CPACK_PACKAGE_VENDOR "vesk Crateforge developers")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Workbench for building and deploying vesk packages")
# The body of the Description field (lines shorter than 80 characters); CPack puts the summary
# above it as the synopsis line.
string(JOIN "\n" CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "vesk Crateforge creates vesk package folders, edits their control data and"
  "changelog, and drives the vesk server over SSH: it builds, installs,"
  "uninstalls and uploads packages. A depot manager with reports, a job"
  "scheduler, client-agent deployment and more server tools sit around the"
  "editor. It runs with a window or headless, with exit codes for scripts.")
set(CPACK_PACKAGE_CONTACT "${KYT_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KYT_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The plug-in resolves its core symbols against the executable, not a library.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS "${KYT_BIN_DIR}")
# The help engine keeps its collection in an SQLite database; libssh is loaded at run time
# (with the first SSH connection), so no linked library names it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt5sql5-sqlite, libssh-4")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qttranslations5-l10n")
set(CPACK_STRIP_FILES ON)
# CPack adds maintainer scripts that run ldconfig for any shared object below /usr/lib, also
# for the private plug-in in /usr/lib/veskcrateforge, which no linker search path names: the
# package is rebuilt without them.
set(CPACK_POST_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/cmake/KytDebNoLdconfig.cmake")
include(CPack)
