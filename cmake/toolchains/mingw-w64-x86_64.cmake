# Cross build for 64-bit Windows with Debian's mingw-w64 (posix threads model,
# which std::thread and JUCE's threads need).
#
# VELTRANO_WIN_DEPS_PREFIX names the folder holding the static Windows builds of
# libpng and libjpeg that scripts/build-windows.sh makes once and caches.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(mingw_triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${mingw_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw_triple}-windres)

# try_compile projects re-read this file without the cache.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VELTRANO_WIN_DEPS_PREFIX)

set(CMAKE_FIND_ROOT_PATH /usr/${mingw_triple})
if(VELTRANO_WIN_DEPS_PREFIX)
    list(APPEND CMAKE_FIND_ROOT_PATH ${VELTRANO_WIN_DEPS_PREFIX})
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config must see the Windows libraries only, never the host's.
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
set(ENV{PKG_CONFIG_PATH} "")
set(win_pkgconfig /usr/${mingw_triple}/lib/pkgconfig)
if(VELTRANO_WIN_DEPS_PREFIX)
    set(win_pkgconfig "${VELTRANO_WIN_DEPS_PREFIX}/lib/pkgconfig:${win_pkgconfig}")
endif()
set(ENV{PKG_CONFIG_LIBDIR} "${win_pkgconfig}")

# Debian installs JUCE's package configuration in the host's multiarch folder,
# which a cross build does not search. Its juceaide is a host program and stays
# one: JUCE imports it rather than building it.
set(JUCE_DIR /usr/lib/x86_64-linux-gnu/cmake/JUCE-7.0.5 CACHE PATH "JUCE package configuration")

# The cross-built programs run under Wine, so ctest in this build runs the
# Windows suites. Debian puts wine64 outside PATH unless the wine package (not
# only wine64) is installed.
find_program(VELTRANO_WINE wine64 HINTS /usr/lib/wine)
if(VELTRANO_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${VELTRANO_WINE})
endif()
