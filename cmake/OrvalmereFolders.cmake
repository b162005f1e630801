# One static library per folder of src/, with its sources listed. A folder
# names the folders it uses, which must be defined before it (below it in
# the layers); the build then checks, whenever a source changes, that no
# file includes a folder it did not name, so an include that climbs or goes
# round in a circle stops the build.
#
#   orvalmere_folder(NAME
#     USES folder...          folders below this one that it uses
#     SOURCES file...         the product's sources and headers
#     TESTS file...           unit tests, beside the code
#     TEST_USES folder...     what the tests use beyond the folder itself
#     LIBRARIES target...     outside libraries it links with
#     LIBRARY_INCLUDES name... their headers it may include: a directory
#                             (<dir/...>) or a header (<name.h>))
#
# The unit tests of a folder build into NAME_tests, linked with the folder's
# library and those it uses, the test support library and GoogleTest, and
# labelled "unit".

set(ORVALMERE_CHECK_INCLUDES ${CMAKE_CURRENT_LIST_DIR}/check_includes.cmake)

function(orvalmere_folder name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" ""
                        "USES;SOURCES;TESTS;TEST_USES;LIBRARIES;LIBRARY_INCLUDES")
  set(target orvalmere_${name})
  add_library(${target} STATIC ${arg_SOURCES})
  target_link_libraries(${target} PUBLIC ${arg_LIBRARIES})
  set(ORVALMERE_LIBRARY_INCLUDES ${arg_LIBRARY_INCLUDES})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  set(reach ${name})
  foreach(used IN LISTS arg_USES)
    if(NOT TARGET orvalmere_${used})
      message(FATAL_ERROR "src/${name} uses src/${used}, which is not a "
                          "folder below it")
    endif()
    target_link_libraries(${target} PUBLIC orvalmere_${used})
    get_target_property(used_reach orvalmere_${used} ORVALMERE_REACH)
    list(APPEND reach ${used_reach})
  endforeach()
  list(REMOVE_DUPLICATES reach)
  set_target_properties(${target} PROPERTIES ORVALMERE_REACH "${reach}")
  orvalmere_note_listed(${arg_SOURCES} ${arg_TESTS})
  orvalmere_check_includes(${name} product "${reach}" ${arg_SOURCES})
  add_dependencies(${target} ${name}_product_includes)

  if(ORVALMERE_TESTS AND arg_TESTS)
    set(test_reach ${reach} ${arg_TEST_USES})
    add_executable(${name}_tests ${arg_TESTS})
    target_link_libraries(${name}_tests PRIVATE ${target} orvalmere_test_support
                          GTest::gtest GTest::gtest_main)
    foreach(used IN LISTS arg_TEST_USES)
      target_link_libraries(${name}_tests PRIVATE orvalmere_${used})
    endforeach()
    orvalmere_check_includes(${name} test "${test_reach}" ${arg_TESTS})
    add_dependencies(${name}_tests ${name}_test_includes)
    gtest_discover_tests(${name}_tests DISCOVERY_TIMEOUT 60
                         PROPERTIES LABELS unit TIMEOUT 60)
  endif()
endfunction()

# A program of a folder's sources, linked with the folders it uses; its
# includes are checked as a folder's are. LIBRARY_INCLUDES names the
# directories of a library's headers (<dir/...>) it may include as well.
#
#   orvalmere_program(TARGET FOLDER folder USES folder... SOURCES file...
#                     [LIBRARY_INCLUDES dir...])
function(orvalmere_program target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "FOLDER"
                        "USES;SOURCES;LIBRARY_INCLUDES")
  add_executable(${target} ${arg_SOURCES})
  set(reach ${arg_FOLDER})
  foreach(used IN LISTS arg_USES)
    target_link_libraries(${target} PRIVATE orvalmere_${used})
    get_target_property(used_reach orvalmere_${used} ORVALMERE_REACH)
    list(APPEND reach ${used_reach})
  endforeach()
  list(REMOVE_DUPLICATES reach)
  orvalmere_note_listed(${arg_SOURCES})
  set(ORVALMERE_LIBRARY_INCLUDES ${arg_LIBRARY_INCLUDES})
  orvalmere_check_includes(${target} program "${reach}" ${arg_SOURCES})
  add_dependencies(${target} ${target}_program_includes)
endfunction()

# Remembers files as listed in some target, for orvalmere_check_listed.
function(orvalmere_note_listed)
  foreach(file IN LISTS ARGN)
    get_filename_component(path ${file} ABSOLUTE)
    set_property(GLOBAL APPEND PROPERTY ORVALMERE_LISTED ${path})
  endforeach()
endfunction()

# Stops the configuration when a source under the given directories is
# listed in no target: with no globs, a new file left out of its list would
# otherwise silently not be built, or its tests not run.
function(orvalmere_check_listed)
  get_property(listed GLOBAL PROPERTY ORVALMERE_LISTED)
  foreach(dir IN LISTS ARGN)
    file(GLOB_RECURSE found ${PROJECT_SOURCE_DIR}/${dir}/*.cc
         ${PROJECT_SOURCE_DIR}/${dir}/*.h)
    foreach(file IN LISTS found)
      if(NOT file IN_LIST listed)
        file(RELATIVE_PATH shown ${PROJECT_SOURCE_DIR} ${file})
        message(FATAL_ERROR "${shown} is in no target: list it in the "
                            "CMakeLists.txt of its folder")
      endif()
    endforeach()
  endforeach()
endfunction()

# Checks the includes of `files` whenever one of them changes, as the
# target NAME_KIND_includes. `kind` is test (may also use tests/support and
# GoogleTest) or anything else for product code (no test code, no folder
# outside `reach`).
function(orvalmere_check_includes name kind reach)
  set(files)
  foreach(file IN LISTS ARGN)
    get_filename_component(path ${file} ABSOLUTE)
    list(APPEND files ${path})
  endforeach()
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${name}_${kind}_includes.checked)
  string(REPLACE ";" "," reach_text "${reach}")
  string(REPLACE ";" "," files_text "${files}")
  string(REPLACE ";" "," libraries_text "${ORVALMERE_LIBRARY_INCLUDES}")
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DFOLDER=${name} -DKIND=${kind}
            -DLIBRARY_INCLUDES=${libraries_text}
            -DREACH=${reach_text} -DFILES=${files_text} -DSTAMP=${stamp}
            -DROOT=${PROJECT_SOURCE_DIR} -P ${ORVALMERE_CHECK_INCLUDES}
    DEPENDS ${files} ${ORVALMERE_CHECK_INCLUDES}
    COMMENT "Checking the includes of ${name} (${kind})"
    VERBATIM)
  add_custom_target(${name}_${kind}_includes DEPENDS ${stamp})
endfunction()
