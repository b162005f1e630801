# Run by cpack after its staging install (CPACK_PRE_BUILD_SCRIPTS): what
# only the package holds. Its changelog.Debian.gz, one entry for this build,
# signed by the maintainer and dated now (or SOURCE_DATE_EPOCH, for a
# reproducible build); and lintian's overrides, each with its reason.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
set(version "${CPACK_PACKAGE_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE}")
string(TIMESTAMP date "%a, %d %b %Y %H:%M:%S +0000" UTC)
file(GLOB_RECURSE docs LIST_DIRECTORIES true
     "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/share/doc/${CPACK_PACKAGE_NAME}")
list(FILTER docs INCLUDE REGEX "/share/doc/${CPACK_PACKAGE_NAME}$")
if(NOT docs)
  message(FATAL_ERROR "no share/doc/${CPACK_PACKAGE_NAME} in "
                      "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
endif()
list(GET docs 0 doc)
get_filename_component(share "${doc}/../.." ABSOLUTE)
get_filename_component(prefix "${share}/.." ABSOLUTE)
file(WRITE "${doc}/changelog.Debian"
  "${CPACK_PACKAGE_NAME} (${version}) unstable; urgency=medium\n\n"
  "  * Built from the sources of Orvalmere ${CPACK_PACKAGE_VERSION}.\n\n"
  " -- ${CPACK_DEBIAN_PACKAGE_MAINTAINER}  ${date}\n")
execute_process(COMMAND gzip -9 -n -f "${doc}/changelog.Debian"
                RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "gzip could not compress ${doc}/changelog.Debian")
endif()
file(CHMOD "${doc}/changelog.Debian.gz" PERMISSIONS OWNER_READ OWNER_WRITE
     GROUP_READ WORLD_READ)

file(MAKE_DIRECTORY "${share}/lintian/overrides")
file(COPY_FILE "${CMAKE_CURRENT_LIST_DIR}/lintian-overrides"
     "${share}/lintian/overrides/${CPACK_PACKAGE_NAME}")
# cpack made the prefix itself before the installation, as the umask let it.
file(CHMOD "${prefix}" "${share}/lintian" "${share}/lintian/overrides"
     PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
     WORLD_READ WORLD_EXECUTE)
file(CHMOD "${share}/lintian/overrides/${CPACK_PACKAGE_NAME}" PERMISSIONS
     OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
