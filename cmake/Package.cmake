# `make package`: a Debian package of what the install rules put in place,
# under /usr. Its version is the project's with the package's revision, its
# run-time dependencies those that dpkg-shlibdeps finds for the program (the C
# library, the C++ runtime, libacl and libattr). tools/make-package.sh builds
# it with Debian's hardening flags.
# The first package of this version; a new one of the same version counts up.
set(KELVANE_DEBIAN_REVISION 1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kelvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE ${KELVANE_DEBIAN_REVISION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "operator's console for a dial-up BBS")
set(CPACK_PACKAGE_DESCRIPTION
    "Kelvane is a text-mode control program that stays on the terminal as the
front end of a bulletin board system: a coloured prompt with the time, the
date and the board's title, from which one-letter commands start the BBS,
run one of ten configured utilities, open a shell, run the editor or change
the colours of its own screen. It reads its settings from four small files
in the DOS-era form that BBS configuration tools write, and shows the PC's
code page 437 glyphs and colours on any terminal. A systemd unit runs it on
a virtual console in the getty's place.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${KELVANE_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# free, uptime and ps, which utilities of the sample board run.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS procps)
# lp, for the printer echo.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS cups-bsd)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/dist/debian/postinst
                                       ${PROJECT_SOURCE_DIR}/dist/debian/prerm
                                       ${PROJECT_SOURCE_DIR}/dist/debian/postrm
                                       ${PROJECT_SOURCE_DIR}/dist/debian/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
# A package build (one with a maintainer) also gets the package's own changelog,
# signed by that maintainer, and lintian's overrides for the package.
if(KELVANE_PACKAGE_MAINTAINER)
  set(KELVANE_DEBIAN_VERSION ${PROJECT_VERSION}-${KELVANE_DEBIAN_REVISION})
  configure_file(${PROJECT_SOURCE_DIR}/dist/debian/changelog.in
                 ${CMAKE_CURRENT_BINARY_DIR}/debian/changelog.Debian @ONLY)
  kelvane_gzip(${CMAKE_CURRENT_BINARY_DIR}/debian/changelog.Debian
               ${CMAKE_CURRENT_BINARY_DIR}/debian/changelog.Debian.gz)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/debian/changelog.Debian.gz
          DESTINATION ${CMAKE_INSTALL_DOCDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/dist/debian/lintian-overrides
          DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME kelvane)
endif()

include(CPack)
