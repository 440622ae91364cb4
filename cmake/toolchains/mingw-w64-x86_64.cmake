# Cross-building for 64-bit Windows with Debian's mingw-w64.
#
# The posix-threads compilers are the ones used: the win32-threads ones lack
# std::thread and std::mutex, which Qt needs. Qt's host tools (moc, rcc, uic,
# qsb) are Debian's own, of the same version as the Qt built for Windows.
#
# The Qt for Windows is found through QUORVEL_QT_MINGW, the folder
# scripts/windows/build_qt.sh prints; Qt's own build uses this file without it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(_mingw_triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_mingw_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_mingw_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${_mingw_triple}-windres)

set(QT_HOST_PATH /usr CACHE PATH "Where Qt's host tools are installed")
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake CACHE PATH "The CMake packages of Qt's host tools")

# try_compile projects run this file again and see only what is listed here.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QUORVEL_QT_MINGW)
if(NOT QUORVEL_QT_MINGW AND DEFINED ENV{QUORVEL_QT_MINGW})
  set(QUORVEL_QT_MINGW "$ENV{QUORVEL_QT_MINGW}")
endif()

# Libraries, headers and CMake packages come from the Windows side only;
# programs that run during the build are the host's.
set(CMAKE_FIND_ROOT_PATH /usr/${_mingw_triple})
if(QUORVEL_QT_MINGW)
  list(APPEND CMAKE_FIND_ROOT_PATH ${QUORVEL_QT_MINGW})
  list(APPEND CMAKE_PREFIX_PATH ${QUORVEL_QT_MINGW})
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
