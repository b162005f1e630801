# Run by the installation: the service with the program's path under the
# prefix being installed to, which need not be the one configured (cpack
# installs under /usr).
file(READ ${ORVALMERE_UNIT_SOURCE} unit)
string(REPLACE "/usr/bin/orvalmere"
       "${CMAKE_INSTALL_PREFIX}/${ORVALMERE_BINDIR}/orvalmere" unit "${unit}")
file(WRITE ${ORVALMERE_UNIT_OUTPUT} "${unit}")
