# What the build for Windows needs when it is cross-built on Linux with
# cmake/toolchains/mingw-w64-x86_64.cmake, beyond the toolchain itself.

# Debian's host rcc compresses with zstd, which the Qt built for Windows
# cannot read back.
list(APPEND CMAKE_AUTORCC_OPTIONS --no-zstd)

# nlohmann-json is header-only and lives in /usr/include beside glibc's
# headers, which must stay out of a Windows compile: its headers and its
# CMake package are reached through links of their own.
set(_host_headers ${PROJECT_BINARY_DIR}/host_headers)
file(MAKE_DIRECTORY ${_host_headers}/include ${_host_headers}/share/cmake)
file(CREATE_LINK /usr/include/nlohmann ${_host_headers}/include/nlohmann SYMBOLIC)
file(CREATE_LINK /usr/share/cmake/nlohmann_json ${_host_headers}/share/cmake/nlohmann_json SYMBOLIC)
set(nlohmann_json_DIR ${_host_headers}/share/cmake/nlohmann_json)

# Every test program links the areas and Qt's static start-up code it uses;
# with debug information each would be some 140 MB, without it under 15.
add_link_options(-s)

# Tools the build runs are built for the machine that runs the build, with
# its own compiler and Qt, and stand in for the targets of the same name.
include(ExternalProject)
set(_host_tools ${PROJECT_BINARY_DIR}/host_tools)
ExternalProject_Add(host_tools
  SOURCE_DIR ${PROJECT_SOURCE_DIR}/cmake/host_tools
  BINARY_DIR ${_host_tools}
  CMAKE_ARGS -DQUORVEL_SOURCE_DIR=${PROJECT_SOURCE_DIR} -DCMAKE_BUILD_TYPE=Release
             -DCMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER}
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS ${_host_tools}/make_icons)
add_executable(make_icons IMPORTED)
set_target_properties(make_icons PROPERTIES IMPORTED_LOCATION ${_host_tools}/make_icons)
add_dependencies(make_icons host_tools)

# The Windows programs the build makes (tests included) run under Wine, each
# in a Wine profile and on a display of its own; they find the Qt and runtime
# DLLs where they were built and installed, so nothing is copied beside them.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++-6.dll
                OUTPUT_VARIABLE _libstdcxx OUTPUT_STRIP_TRAILING_WHITESPACE)
get_filename_component(_libstdcxx_dir ${_libstdcxx} DIRECTORY)
set(QUORVEL_WINDOWS_DLL_FOLDERS ${QUORVEL_QT_MINGW}/bin ${_libstdcxx_dir} /usr/x86_64-w64-mingw32/lib)
list(JOIN QUORVEL_WINDOWS_DLL_FOLDERS ":" _wine_path)
set(CMAKE_CROSSCOMPILING_EMULATOR env QUORVEL_WINE_PATH=${_wine_path}
    ${PROJECT_SOURCE_DIR}/scripts/windows/wine_run.sh)
