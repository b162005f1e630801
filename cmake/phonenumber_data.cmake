# Finds libphonenumber's geocoding library for tools/write-area-codes, with
# the version of the Debian package and the date its data was packaged: the
# changelog's oldest entry of that upstream version. Sets PHONENUMBER_FOUND,
# PHONENUMBER_INCLUDE_DIR, PHONENUMBER_LIBRARIES, PHONENUMBER_VERSION and
# PHONENUMBER_DATE (YYYY-MM-DD), or PHONENUMBER_MISSING saying what is not
# there.
set(PHONENUMBER_FOUND FALSE)
find_path(PHONENUMBER_INCLUDE_DIR
          phonenumbers/geocoding/phonenumber_offline_geocoder.h)
find_library(PHONENUMBER_LIBRARY phonenumber)
find_library(PHONENUMBER_GEOCODING_LIBRARY geocoding)
find_package(ICU QUIET COMPONENTS uc)
find_program(PHONENUMBER_DPKG_QUERY dpkg-query)
set(changelog /usr/share/doc/libphonenumber-dev/changelog.Debian.gz)

if(NOT PHONENUMBER_INCLUDE_DIR OR NOT PHONENUMBER_LIBRARY OR
   NOT PHONENUMBER_GEOCODING_LIBRARY OR NOT ICU_FOUND)
  set(PHONENUMBER_MISSING "libphonenumber-dev and libicu-dev are not installed")
  return()
endif()
if(NOT PHONENUMBER_DPKG_QUERY OR NOT EXISTS ${changelog})
  set(PHONENUMBER_MISSING "no Debian package tells libphonenumber's version")
  return()
endif()
execute_process(
  COMMAND ${PHONENUMBER_DPKG_QUERY} -W -f=\${Version} libphonenumber-dev
  OUTPUT_VARIABLE package_version RESULT_VARIABLE status ERROR_QUIET)
# 8.12.57+ds-3: the upstream version is what comes before "+" or "-".
string(REGEX MATCH "^[0-9.]+" upstream "${package_version}")
execute_process(COMMAND gzip -dc ${changelog} OUTPUT_VARIABLE text
                RESULT_VARIABLE unzipped ERROR_QUIET)
if(NOT status EQUAL 0 OR NOT unzipped EQUAL 0 OR upstream STREQUAL "")
  set(PHONENUMBER_MISSING "cannot read the version of libphonenumber-dev")
  return()
endif()

# The oldest entry of the upstream version comes last in the changelog: the
# date of its sign-off line.
string(REPLACE ";" "," text "${text}")
string(REPLACE "\n" ";" lines "${text}")
set(in_version FALSE)
set(signed "")
foreach(line IN LISTS lines)
  if(line MATCHES "^libphonenumber \\(([^)+-]*)")
    string(COMPARE EQUAL "${CMAKE_MATCH_1}" "${upstream}" in_version)
  elseif(in_version AND line MATCHES "^ -- ")
    set(signed "${line}")
  endif()
endforeach()
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
if(NOT signed MATCHES "  [A-Z][a-z][a-z], ([0-9]+) ([A-Z][a-z][a-z]) ([0-9]+)")
  set(PHONENUMBER_MISSING "cannot read the date of libphonenumber's data")
  return()
endif()
list(FIND months ${CMAKE_MATCH_2} month)
math(EXPR month "${month} + 1")
set(day ${CMAKE_MATCH_1})
if(month LESS 10)
  set(month 0${month})
endif()
if(day LESS 10)
  set(day 0${day})
endif()
set(PHONENUMBER_DATE "${CMAKE_MATCH_3}-${month}-${day}")

set(PHONENUMBER_VERSION ${upstream})
set(PHONENUMBER_LIBRARIES ${PHONENUMBER_GEOCODING_LIBRARY}
    ${PHONENUMBER_LIBRARY} ICU::uc)
set(PHONENUMBER_FOUND TRUE)
