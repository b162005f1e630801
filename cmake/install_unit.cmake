# Run by the installation: the service with the program's path under the
# prefix being installed to, which need not be the one configured (cpack
# installs under /usr). Written first to a directory of this installation's
# own, so that installations side by side never share it.
file(READ ${ORVALMERE_UNIT_SOURCE} unit)
string(REPLACE "/usr/bin/orvalmere"
       "${CMAKE_INSTALL_PREFIX}/${ORVALMERE_BINDIR}/orvalmere" unit "${unit}")
string(RANDOM LENGTH 12 scratch)
set(scratch "${ORVALMERE_UNIT_SCRATCH}/${scratch}")
get_filename_component(name ${ORVALMERE_UNIT_SOURCE} NAME)
file(WRITE "${scratch}/${name}" "${unit}")
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${ORVALMERE_UNIT_DIR}"
     TYPE FILE FILES "${scratch}/${name}")
file(REMOVE_RECURSE "${scratch}")
