# Run by the installation, first (STEP before) and last (STEP after). The
# directories it creates get their mode from mkdir, which the umask trims
# (0700 under umask 077); those it created, and only those, are made 0755
# at the end, so that a directory that was there keeps its own mode.
if(STEP STREQUAL "before")
  set(ORVALMERE_NEW_DIRS "")
  foreach(dir IN LISTS ORVALMERE_INSTALL_DIRS)
    set(path "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${dir}")
    while(NOT EXISTS "${path}")
      list(APPEND ORVALMERE_NEW_DIRS "${path}")
      get_filename_component(path "${path}" DIRECTORY)
    endwhile()
  endforeach()
  list(REMOVE_DUPLICATES ORVALMERE_NEW_DIRS)
elseif(ORVALMERE_NEW_DIRS)
  execute_process(COMMAND chmod 0755 ${ORVALMERE_NEW_DIRS}
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "could not make ${ORVALMERE_NEW_DIRS} 0755")
  endif()
endif()
