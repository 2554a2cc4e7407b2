# `make package`: a Debian package of what the install rules put in place,
# under /usr. Its version is the project's, its run-time dependencies those
# that dpkg-shlibdeps finds for the program (the C library, the C++ runtime).
set(KELVANE_PACKAGE_MAINTAINER "Kelvane maintainers <kelvane@localhost>"
    CACHE STRING "The Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kelvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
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
# lp, for the printer echo.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS cups-bsd)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/dist/debian/postinst
                                       ${PROJECT_SOURCE_DIR}/dist/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
