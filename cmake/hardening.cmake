# The hardening Debian's builds get (dpkg-buildflags with hardening=+all), in
# every build of the programs: position-independent, the stack protected and
# probed, libc's fortified functions, control-flow marks, and relocations
# made read-only and bound at start. The sanitizer and fuzz builds leave out
# the fortified functions, which hide faults from the sanitizers.
include(CheckCXXCompilerFlag)
include(CheckPIESupported)

set(CMAKE_POSITION_INDEPENDENT_CODE ON)
check_pie_supported(LANGUAGES CXX)

add_compile_options(-fstack-protector-strong)
foreach(flag -fstack-clash-protection -fcf-protection)
  string(MAKE_C_IDENTIFIER "ORVALMERE_HAS${flag}" known)
  check_cxx_compiler_flag(${flag} ${known})
  if(${known})
    add_compile_options(${flag})
  endif()
endforeach()
# Fortified functions need the optimiser (glibc warns without it).
set(ORVALMERE_FORTIFIED 0)
if(NOT (ORVALMERE_SANITIZE OR ORVALMERE_SANITIZE_THREAD OR ORVALMERE_FUZZ))
  set(ORVALMERE_FORTIFIED "$<NOT:$<CONFIG:Debug>>")
  add_compile_options("$<${ORVALMERE_FORTIFIED}:-U_FORTIFY_SOURCE>"
                      "$<${ORVALMERE_FORTIFIED}:-D_FORTIFY_SOURCE=2>")
endif()
add_link_options(LINKER:-z,relro LINKER:-z,now)
