# Run by cpack after it made the package (CPACK_POST_BUILD_SCRIPTS). cpack
# gives each member of the package's ar archive the mode of the file it
# wrote first, which the umask trims. Each member is made 0644 in its
# header, so that the package is the same bytes under any umask. An ar
# header is 60 bytes of text: the mode is 8 of them at 40, the size 10 at
# 48, and a member's data is padded to an even length.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
set(mode_file "${CPACK_TOPLEVEL_DIRECTORY}/member_mode")
file(WRITE "${mode_file}" "100644  ")
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
  file(SIZE "${deb}" size)
  file(READ "${deb}" magic LIMIT 8)
  if(NOT magic STREQUAL "!<arch>\n")
    message(FATAL_ERROR "${deb} is not an ar archive")
  endif()
  set(offset 8)
  while(offset LESS size)
    file(READ "${deb}" header OFFSET ${offset} LIMIT 60)
    string(SUBSTRING "${header}" 48 10 length)
    string(STRIP "${length}" length)
    if(NOT length MATCHES "^[0-9]+$")
      message(FATAL_ERROR "${deb}: no member's header at ${offset}")
    endif()
    math(EXPR mode_at "${offset} + 40")
    execute_process(COMMAND dd "of=${deb}" bs=1 seek=${mode_at} conv=notrunc
                            status=none
                    INPUT_FILE "${mode_file}" RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "could not set the mode of a member of ${deb}")
    endif()
    math(EXPR offset "${offset} + 60 + ${length} + ${length} % 2")
  endwhile()
endforeach()
file(REMOVE "${mode_file}")
