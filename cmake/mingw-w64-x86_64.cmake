# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 (posix threads, so std::thread works).
# Libraries built for Windows are found under the folders in TRIVASTO_WINDOWS_PREFIXES
# (a ;-list, also read from the environment), never among the build machine's own.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(TRIVASTO_MINGW x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${TRIVASTO_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TRIVASTO_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${TRIVASTO_MINGW}-windres)
set(CMAKE_AR ${TRIVASTO_MINGW}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${TRIVASTO_MINGW}-ranlib CACHE FILEPATH "")

if(NOT TRIVASTO_WINDOWS_PREFIXES AND DEFINED ENV{TRIVASTO_WINDOWS_PREFIXES})
  set(TRIVASTO_WINDOWS_PREFIXES "$ENV{TRIVASTO_WINDOWS_PREFIXES}")
endif()
# try_compile projects see the same list.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TRIVASTO_WINDOWS_PREFIXES)

set(CMAKE_FIND_ROOT_PATH /usr/${TRIVASTO_MINGW} ${TRIVASTO_WINDOWS_PREFIXES})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config finds the Windows builds of the libraries only.
set(_trivasto_pc "")
foreach(_p IN LISTS TRIVASTO_WINDOWS_PREFIXES)
  list(APPEND _trivasto_pc "${_p}/lib/pkgconfig")
endforeach()
string(REPLACE ";" ":" _trivasto_pc "${_trivasto_pc}")
set(ENV{PKG_CONFIG_LIBDIR} "${_trivasto_pc}")
set(ENV{PKG_CONFIG_PATH} "")
