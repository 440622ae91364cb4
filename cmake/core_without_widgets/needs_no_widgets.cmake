# cmake -DPROGRAM=<core_probe> -P needs_no_widgets.cmake
# Reads the libraries the linked probe needs (readelf, or objdump for a
# Windows program) and fails if Qt Widgets is one of them. Qt Core must be
# one, or the listing was not read at all.
find_program(READELF readelf)
find_program(OBJDUMP NAMES objdump x86_64-w64-mingw32-objdump)
if(READELF)
  execute_process(COMMAND ${READELF} -d ${PROGRAM} OUTPUT_VARIABLE needed RESULT_VARIABLE failed)
endif()
if((NOT READELF OR failed) AND OBJDUMP)
  execute_process(COMMAND ${OBJDUMP} -p ${PROGRAM} OUTPUT_VARIABLE needed RESULT_VARIABLE failed)
endif()
if(NOT needed MATCHES "Qt6Core")
  message(FATAL_ERROR "Could not read which libraries ${PROGRAM} needs")
endif()
if(needed MATCHES "Qt6Widgets")
  message(FATAL_ERROR "${PROGRAM}, linked against quorvel_core alone, needs Qt Widgets")
endif()
message(STATUS "${PROGRAM} needs no Qt Widgets")
