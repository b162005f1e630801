# What an operator installs besides the two programs (their folders install
# them): their manual pages and bash completions, the README, the crontab line and the sample
# board as documentation with the licence, the nightly run's systemd units;
# and the Debian package of it all.

# A page names the version as @PROJECT_VERSION@; it is installed with the
# project's version put in, compressed as Debian keeps manual pages.
set(ORVALMERE_MAN_PAGES orvalmere.1 bbsview.1)
set(ORVALMERE_MAN_OUTPUTS)
foreach(page ${ORVALMERE_MAN_PAGES})
  set(source ${PROJECT_SOURCE_DIR}/doc/${page})
  set(built ${PROJECT_BINARY_DIR}/man/${page})
  add_custom_command(OUTPUT ${built}.gz
    COMMAND ${CMAKE_COMMAND} -DSOURCE=${source} -DOUTPUT=${built}
            -DVERSION=${PROJECT_VERSION}
            -P ${PROJECT_SOURCE_DIR}/cmake/man_page.cmake
    COMMAND gzip -9 -n -f ${built}
    DEPENDS ${source} ${PROJECT_SOURCE_DIR}/cmake/man_page.cmake
    VERBATIM)
  list(APPEND ORVALMERE_MAN_OUTPUTS ${built}.gz)
endforeach()
add_custom_target(man_pages ALL DEPENDS ${ORVALMERE_MAN_OUTPUTS})
install(FILES ${ORVALMERE_MAN_OUTPUTS}
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# bash's completions of the two programs, where bash-completion looks for a
# command's own when it is first completed.
install(FILES completions/orvalmere completions/bbsview
        DESTINATION ${ORVALMERE_COMPLETION_DIR})

# README links to the pages on testing and developing, and they to the
# benchmarks, so they go beside it where the links lead.
install(FILES README.md BENCHMARKS.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES doc/DEVELOPING.md doc/TESTING.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/doc)
install(FILES examples/crontab DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

# The sample board, with a small user file made by make-users, so that a
# copy of it runs as it is.
set(ORVALMERE_SAMPLE_USERS ${PROJECT_BINARY_DIR}/sample/USERS.DAT)
add_custom_command(OUTPUT ${ORVALMERE_SAMPLE_USERS}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/sample
  COMMAND $<TARGET_FILE:make-users> --force ${ORVALMERE_SAMPLE_USERS} 100 1
  DEPENDS make-users
  COMMENT "Making the sample board's user file"
  VERBATIM)
add_custom_target(sample_users ALL DEPENDS ${ORVALMERE_SAMPLE_USERS})
install(FILES examples/board/VORMAK.CFG ${ORVALMERE_SAMPLE_USERS}
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples/board)

# The template units of the nightly run and of the run after every call,
# where systemd looks for a package's units below the prefix
# (/usr/lib/systemd/system for the package). The service names the program
# where this prefix puts it.
install(CODE "
  set(ORVALMERE_UNIT_SOURCE [[${PROJECT_SOURCE_DIR}/examples/orvalmere@.service]])
  set(ORVALMERE_UNIT_SCRATCH [[${PROJECT_BINARY_DIR}/units]])
  set(ORVALMERE_UNIT_DIR [[${ORVALMERE_UNIT_DIR}]])
  set(ORVALMERE_BINDIR [[${CMAKE_INSTALL_BINDIR}]])
  include([[${PROJECT_SOURCE_DIR}/cmake/install_unit.cmake]])")
install(FILES examples/orvalmere@.timer examples/orvalmere@.path
        DESTINATION ${ORVALMERE_UNIT_DIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvalmere)
set(CPACK_PACKAGE_VENDOR Orvalmere)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "count a bulletin board's callers by state and province")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The maintainer and the changelog are the builder's, taken when cpack
# runs; the changelog and lintian's overrides are in the package alone.
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/debian/maintainer.cmake)
set(CPACK_PRE_BUILD_SCRIPTS
    ${PROJECT_SOURCE_DIR}/cmake/debian/package_files.cmake)
# The package's members take no mode from the umask of who builds it.
set(CPACK_POST_BUILD_SCRIPTS
    ${PROJECT_SOURCE_DIR}/cmake/debian/member_modes.cmake)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "orvalmere reads a dial-up bulletin board's user file USERS.DAT, works out
from each caller's telephone area code which US state or Canadian province
the caller lives in, and writes a ready-to-display bulletin with the counts
and the totals. bbsview shows such a bulletin on a terminal, as text or as
a web page.")
# The package's copyright file, in Debian's machine-readable form, from
# LICENSE: its notice, and its text indented as the form wants it.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE ORVALMERE_LICENSE_TEXT)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" _ "${ORVALMERE_LICENSE_TEXT}")
set(ORVALMERE_COPYRIGHT "${CMAKE_MATCH_1}")
string(REGEX REPLACE "^.*Copyright [^\n]*\n\n" ""
       ORVALMERE_LICENSE_TEXT "${ORVALMERE_LICENSE_TEXT}")
string(STRIP "${ORVALMERE_LICENSE_TEXT}" ORVALMERE_LICENSE_TEXT)
string(REPLACE "\n" "\n " ORVALMERE_LICENSE_TEXT " ${ORVALMERE_LICENSE_TEXT}")
string(REPLACE "\n \n" "\n .\n" ORVALMERE_LICENSE_TEXT
       "${ORVALMERE_LICENSE_TEXT}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/copyright.in
               ${PROJECT_BINARY_DIR}/debian/copyright @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/debian/copyright
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
include(CPack)
