# Where `make install` and the package put Kelvane, under the usual GNU folders
# of the install prefix (CMAKE_INSTALL_PREFIX, or --prefix and DESTDIR at
# install time).
include(GNUInstallDirs)

install(TARGETS kelvane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The manual pages and the changelogs, compressed as the man tools and Debian
# expect them; -n keeps the archive free of the build's time stamp, so the
# package is the same each time.
find_program(KELVANE_GZIP gzip REQUIRED)
function(kelvane_gzip source compressed)
  get_filename_component(folder ${compressed} DIRECTORY)
  get_filename_component(name ${compressed} NAME)
  add_custom_command(OUTPUT ${compressed}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND ${KELVANE_GZIP} -9 -n -c ${source} > ${compressed}
    DEPENDS ${source} VERBATIM)
  string(MAKE_C_IDENTIFIER ${name} target)
  add_custom_target(kelvane_compress_${target} ALL DEPENDS ${compressed})
endfunction()

# The pages name the sample board where the install puts it, under whatever
# prefix that is, as the units name the programs. kelvane(5) is also found under
# the names of the four files it describes (man 5 kelvane.cnf, man COLORS.CHG).
foreach(page kelvane.1 kelvane.5)
  string(REGEX REPLACE "^.*\\.([0-9])$" "\\1" section ${page})
  set(installed ${CMAKE_CURRENT_BINARY_DIR}/man/${page})
  install(CODE "
    file(READ \"${PROJECT_SOURCE_DIR}/doc/${page}\" text)
    string(REPLACE \"/usr/share/kelvane/\"
                   \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/kelvane/\" text \"\${text}\")
    file(WRITE \"${installed}\" \"\${text}\")
    execute_process(COMMAND ${KELVANE_GZIP} -9 -n -f \"${installed}\" COMMAND_ERROR_IS_FATAL ANY)")
  install(FILES ${installed}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endforeach()
foreach(name kelvane.cnf extfiles.cnf COLORS.CHG UTILS.CNF)
  set(alias ${CMAKE_CURRENT_BINARY_DIR}/man/${name}.5.gz)
  file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/man)
  file(CREATE_LINK kelvane.5.gz ${alias} SYMBOLIC)
  install(FILES ${alias} DESTINATION ${CMAKE_INSTALL_MANDIR}/man5)
endforeach()

# The licence in the machine-readable form Debian reads, and the upstream
# changes of each release as the changelog beside it.
install(FILES ${PROJECT_SOURCE_DIR}/dist/debian/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
kelvane_gzip(${PROJECT_SOURCE_DIR}/NEWS ${CMAKE_CURRENT_BINARY_DIR}/doc/changelog.gz)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/doc/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The sample board, which README's steps for the console at boot copy, where
# nothing leaves it out (systems may leave /usr/share/doc out).
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/board/
        DESTINATION ${CMAKE_INSTALL_DATADIR}/kelvane/examples/board USE_SOURCE_PERMISSIONS)

# The units name the programs by their installed paths, which are known only
# when installing: --prefix, and the package's own prefix, may differ from the
# one configured. kelvane-console-back gives a terminal back to its getty.
set(kelvane_units ${CMAKE_CURRENT_BINARY_DIR}/systemd)
install(CODE "
  set(KELVANE_BINARY \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/kelvane\")
  set(KELVANE_CONSOLE_BACK
      \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBEXECDIR}/kelvane/kelvane-console-back\")
  foreach(unit kelvane@.service kelvane-console-back@.service)
    configure_file(\"${PROJECT_SOURCE_DIR}/dist/systemd/\${unit}.in\"
                   \"${kelvane_units}/\${unit}\" @ONLY)
  endforeach()")
install(FILES ${kelvane_units}/kelvane@.service ${kelvane_units}/kelvane-console-back@.service
        DESTINATION lib/systemd/system)
install(PROGRAMS ${PROJECT_SOURCE_DIR}/dist/systemd/kelvane-console-back
        DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/kelvane)

# The user the unit runs as, made by systemd-sysusers when the package is
# installed.
install(FILES ${PROJECT_SOURCE_DIR}/dist/sysusers/kelvane.conf DESTINATION lib/sysusers.d)

# logrotate's rule for the consoles' logs, where logrotate reads it for an
# install under /usr (the package's /etc/logrotate.d/kelvane), else in the
# prefix's etc/logrotate.d for a sysop to link.
install(CODE "
  set(logrotate_folder \"\${CMAKE_INSTALL_PREFIX}/etc/logrotate.d\")
  if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
    set(logrotate_folder /etc/logrotate.d)
  endif()
  file(INSTALL \"${PROJECT_SOURCE_DIR}/dist/logrotate/kelvane\" DESTINATION \"\${logrotate_folder}\")")
