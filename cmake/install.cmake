# What an operator installs besides the two programs (their folders install
# them): their manual pages, the README with the examples as documentation;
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

install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES examples/orvalmere.service examples/orvalmere.timer
              examples/crontab
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
install(FILES examples/board/VORMAK.CFG
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples/board)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvalmere)
set(CPACK_PACKAGE_VENDOR Orvalmere)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "count a bulletin board's callers by state and province")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Orvalmere developers")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "orvalmere reads a dial-up bulletin board's user file USERS.DAT, works out
from each caller's telephone area code which US state or Canadian province
the caller lives in, and writes a ready-to-display bulletin with the counts
and the totals. bbsview shows such a bulletin on a terminal, as text or as
a web page.")
include(CPack)
