# Run by cpack (CPACK_PROJECT_CONFIG_FILE): the package's maintainer is who
# builds it, taken as Debian's own tools take it. DEBFULLNAME (or NAME) and
# DEBEMAIL (or EMAIL, which may be "Name <address>"); failing those, the
# builder's own name from the password file and user@host.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()

set(name "$ENV{DEBFULLNAME}")
if(name STREQUAL "")
  set(name "$ENV{NAME}")
endif()
set(address "$ENV{DEBEMAIL}")
if(address STREQUAL "")
  set(address "$ENV{EMAIL}")
endif()
if(address MATCHES "^(.*[^ ]) *<([^>]+)>$")
  if(name STREQUAL "")
    set(name "${CMAKE_MATCH_1}")
  endif()
  set(address "${CMAKE_MATCH_2}")
endif()

if(name STREQUAL "" OR address STREQUAL "")
  execute_process(COMMAND id -un OUTPUT_VARIABLE user
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
endif()
if(name STREQUAL "")
  execute_process(COMMAND getent passwd "${user}" OUTPUT_VARIABLE entry
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  # The fifth field, up to its first comma.
  string(REGEX MATCH "^[^:]*:[^:]*:[^:]*:[^:]*:([^:,]*)" _ "${entry}")
  set(name "${CMAKE_MATCH_1}")
  if(name STREQUAL "")
    set(name "${user}")
  endif()
endif()
if(address STREQUAL "")
  if(EXISTS /etc/mailname)
    file(STRINGS /etc/mailname host LIMIT_COUNT 1)
  else()
    cmake_host_system_information(RESULT host QUERY FQDN)
  endif()
  set(address "${user}@${host}")
  message(WARNING "DEBEMAIL is not set: the package's maintainer is "
                  "${name} <${address}>")
endif()

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${name} <${address}>")
