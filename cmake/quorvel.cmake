# Shared build habits: warnings, sanitizers, the layers' include roots, and the
# two helpers every folder uses.

add_library(quorvel_warnings INTERFACE)
target_compile_options(quorvel_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-align
  -Woverloaded-virtual -Wnull-dereference -Wimplicit-fallthrough)

if(QUORVEL_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# The layers, lowest first: a layer includes its own headers and those of the
# layers before it, never one after it. app/ (the shell) sits above them all.
set(QUORVEL_LAYERS core data services features)

# One include root per layer, <build>/include/<layer>/, holding links to that
# layer's folder and to the folders below it: an area compiled against its
# layer's root cannot even find a header of a layer above, so an include that
# points up fails to compile. The shell's root is src/ itself. Where links
# cannot be made (Windows without the right to make them), every root is src/
# and only scripts/check_layers.py keeps the arrows pointing down.
function(_quorvel_layer_roots)
  set(below "")
  foreach(layer ${QUORVEL_LAYERS})
    list(APPEND below ${layer})
    set(root ${PROJECT_BINARY_DIR}/include/${layer})
    file(MAKE_DIRECTORY ${root})
    foreach(folder ${below})
      file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${folder} ${root}/${folder} RESULT failed SYMBOLIC)
      if(failed)
        message(STATUS "Include roots: no symbolic links here (${failed}); every layer sees all of src/")
        foreach(each ${QUORVEL_LAYERS} app)
          set(QUORVEL_ROOT_${each} ${PROJECT_SOURCE_DIR}/src PARENT_SCOPE)
        endforeach()
        return()
      endif()
    endforeach()
    set(QUORVEL_ROOT_${layer} ${root} PARENT_SCOPE)
  endforeach()
  set(QUORVEL_ROOT_app ${PROJECT_SOURCE_DIR}/src PARENT_SCOPE)
endfunction()
_quorvel_layer_roots()

# quorvel_library(NAME LAYER layer SOURCES ... [LIBS ...])
# One static library per area, so a test links only the area it exercises. It
# sees its layer's include root; the areas below the features layer together
# are quorvel_core, everything without widgets.
function(quorvel_library name)
  cmake_parse_arguments(ARG "" "LAYER" "SOURCES;LIBS" ${ARGN})
  if(NOT DEFINED QUORVEL_ROOT_${ARG_LAYER})
    message(FATAL_ERROR "${name}: LAYER must be one of ${QUORVEL_LAYERS} app, not '${ARG_LAYER}'")
  endif()
  if(NOT ARG_SOURCES)
    message(FATAL_ERROR "${name}: no sources")
  endif()
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${QUORVEL_ROOT_${ARG_LAYER}} ${PROJECT_BINARY_DIR}/generated)
  target_link_libraries(${name} PUBLIC ${ARG_LIBS} PRIVATE quorvel_warnings)
  if(ARG_LAYER MATCHES "^(core|data|services)$")
    set_property(GLOBAL APPEND PROPERTY QUORVEL_CORE_AREAS ${name})
  endif()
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
  if(CMAKE_CROSSCOMPILING)
    # The target's name as the command, so ctest runs it through the
    # emulator (Wine), which also holds the shared locks and gives the test a
    # display of its own; the others draw offscreen there as well.
    add_test(NAME ${name} COMMAND ${name})
    set(environment "QUORVEL_TEST=true")
    if(ARG_SHARES)
      list(TRANSFORM ARG_SHARES PREPEND /tmp/quorvel-test- OUTPUT_VARIABLE locks)
      list(TRANSFORM locks APPEND .lock)
      list(JOIN locks ":" locks)
      list(APPEND environment "QUORVEL_TEST_LOCKS=${locks}")
    endif()
    if(NOT "desktop" IN_LIST ARG_LABELS)
      list(APPEND environment "QT_QPA_PLATFORM=offscreen")
    endif()
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment}")
  elseif("desktop" IN_LIST ARG_LABELS AND TARGET private_desktop)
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

# The reason the picture comparisons run on Linux only.
set(QUORVEL_NOT_THE_SAME_GLYPHS "Windows draws the same font's glyphs with its own rasterizer: 2 to 4 per cent of \
the pixels differ from the Linux references (layout and colours match)")

# quorvel_cases_not_on_windows(TEST REASON "why" CASES Suite.Case ...)
# Cases of a test program that are about Linux only, or that Wine cannot
# show, left out of the Windows run (and only there), each group with its
# reason beside it. Patterns are GoogleTest's (Suite.*).
function(quorvel_cases_not_on_windows test)
  cmake_parse_arguments(ARG "" "REASON" "CASES" ${ARGN})
  if(NOT ARG_REASON OR NOT ARG_CASES)
    message(FATAL_ERROR "quorvel_cases_not_on_windows(${test}): name the REASON and the CASES")
  endif()
  if(NOT WIN32)
    return()
  endif()
  get_property(left TARGET ${test} PROPERTY QUORVEL_NOT_ON_WINDOWS)
  list(APPEND left ${ARG_CASES})
  set_property(TARGET ${test} PROPERTY QUORVEL_NOT_ON_WINDOWS "${left}")
  list(JOIN left ":" filter)
  get_test_property(${test} ENVIRONMENT environment)
  list(FILTER environment EXCLUDE REGEX "^GTEST_FILTER=")
  list(APPEND environment "GTEST_FILTER=-${filter}")
  set_tests_properties(${test} PROPERTIES ENVIRONMENT "${environment}")
endfunction()
