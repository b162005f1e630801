# Run by the build (cmake -P): fails when one of FILES includes a project
# folder outside REACH, or, for product code, test code, GoogleTest or a
# system header (one of C or POSIX, <*.h>) outside src/platform's sources.
cmake_minimum_required(VERSION 3.18)
string(REPLACE "," ";" reach "${REACH}")
string(REPLACE "," ";" files "${FILES}")
string(REPLACE "," ";" libraries "${LIBRARY_INCLUDES}")
if(KIND STREQUAL "test")
  list(APPEND reach tests)
endif()
set(faults "")
foreach(file IN LISTS files)
  file(STRINGS ${file} lines REGEX "^#include ")
  file(RELATIVE_PATH shown ${ROOT} ${file})
  foreach(line IN LISTS lines)
    if(line MATCHES "^#include \"([a-z_]+)/")
      if(NOT CMAKE_MATCH_1 IN_LIST reach)
        string(APPEND faults "\n  ${shown}: ${line} (${FOLDER} may use "
               "${REACH})")
      endif()
    elseif(KIND STREQUAL "test")
    elseif(line MATCHES "^#include <([a-z_]+)/" AND
           CMAKE_MATCH_1 IN_LIST libraries)
    elseif(line MATCHES "^#include <([a-z0-9_]+\\.h)>" AND
           CMAKE_MATCH_1 IN_LIST libraries)
    elseif(line MATCHES "^#include <gtest/")
      string(APPEND faults "\n  ${shown}: ${line} (test code in the product)")
    elseif(line MATCHES "^#include <([a-z0-9_/]+\\.h|csignal)>" AND
           NOT (FOLDER STREQUAL "platform" AND file MATCHES "\\.cc$"))
      string(APPEND faults "\n  ${shown}: ${line} (system calls belong in "
             "src/platform, and its headers show none)")
    endif()
  endforeach()
endforeach()
if(faults)
  message(FATAL_ERROR "includes outside their folder's reach:${faults}")
endif()
file(TOUCH ${STAMP})
