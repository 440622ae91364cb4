# Shared build habits: warnings, sanitizers, and the two helpers every folder uses.

add_library(quorvel_warnings INTERFACE)
target_compile_options(quorvel_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-align
  -Woverloaded-virtual -Wnull-dereference -Wimplicit-fallthrough)

if(QUORVEL_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# quorvel_library(NAME SOURCES ... [LIBS ...])
# One static library per area, so a test links only the area it exercises.
function(quorvel_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_SOURCES)
    # An area whose units are not written yet still links, as an empty interface.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src ${PROJECT_BINARY_DIR}/generated)
    target_link_libraries(${name} INTERFACE ${ARG_LIBS})
  else()
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src ${PROJECT_BINARY_DIR}/generated)
    target_link_libraries(${name} PUBLIC ${ARG_LIBS} PRIVATE quorvel_warnings)
  endif()
  set_property(GLOBAL APPEND PROPERTY QUORVEL_CORE_AREAS ${name})
endfunction()

# What tests still share although every desktop test has a desktop of its own,
# named here and nowhere else. A test names what it uses (SHARES name): ctest
# runs one holder of each name at a time, and a lock file in the system's
# temporary folder keeps holders from other build folders or clones on the
# same machine out as well (a fixed port is the machine's, not the suite's).
#   addon_port  127.0.0.1:8756, the one port the browser add-on knows. The tests
#               that drive Chromium or Firefox with the add-on hold it; each
#               browser has a profile of its own in a fresh temporary folder.
set(QUORVEL_SHARED_RESOURCES addon_port)

# quorvel_test(NAME SOURCES ... [LIBS ...] [LABELS ...] [SHARES ...] [TIMEOUT s])
# A GoogleTest executable registered with ctest. Every test runs with the
# test-run marker and its own data folder, so no test touches a user's files.
# A test labelled "desktop" runs on an X desktop of its own (display, window
# manager, session bus; a sound server when also labelled "sound"), which ends
# with it; the others draw offscreen and see no display, bus or sound server
# at all, so a developer's own desktop never receives a test's window.
function(quorvel_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS;LABELS;SHARES" ${ARGN})
  foreach(resource ${ARG_SHARES})
    if(NOT resource IN_LIST QUORVEL_SHARED_RESOURCES)
      message(FATAL_ERROR "${name} shares '${resource}', which is not in QUORVEL_SHARED_RESOURCES")
    endif()
    list(APPEND holds flock /tmp/quorvel-test-${resource}.lock)
  endforeach()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} quorvel_test_support GTest::gtest quorvel_warnings)
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  if("desktop" IN_LIST ARG_LABELS AND TARGET private_desktop)
    set(desktop --suite ${PROJECT_BINARY_DIR})
    if("sound" IN_LIST ARG_LABELS)
      list(APPEND desktop --sound)
    endif()
    add_test(NAME ${name} COMMAND ${holds} $<TARGET_FILE:private_desktop> ${desktop} -- $<TARGET_FILE:${name}>)
    add_dependencies(${name} private_desktop desktop_leftovers)
    set_tests_properties(${name} PROPERTIES
      ENVIRONMENT "QUORVEL_TEST=true"
      FIXTURES_REQUIRED desktop_processes)
  else()
    add_test(NAME ${name} COMMAND ${holds} $<TARGET_FILE:${name}>)
    # No bus or sound server either: no notification or sound of a test gets
    # out to the desktop or the speakers of whoever runs it.
    set(no_desktop "DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/quorvel-no-bus"
                   "PULSE_SERVER=unix:/nonexistent/quorvel-no-sound")
    set_tests_properties(${name} PROPERTIES
      ENVIRONMENT "QUORVEL_TEST=true;QT_QPA_PLATFORM=offscreen;${no_desktop}"
      ENVIRONMENT_MODIFICATION "DISPLAY=unset:;WAYLAND_DISPLAY=unset:")
  endif()
  if("wayland" IN_LIST ARG_LABELS AND TARGET desktop_leftovers)
    # Tests that start a compositor of their own carry the desktops' mark, so
    # the same check finds whatever of theirs is left.
    set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT "QUORVEL_DESKTOP_SUITE=${PROJECT_BINARY_DIR}")
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED desktop_processes)
    add_dependencies(${name} desktop_leftovers)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT} LABELS "${ARG_LABELS}")
  if(ARG_SHARES)
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK "${ARG_SHARES}")
  endif()
endfunction()
