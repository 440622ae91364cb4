# The guard asks for the front window and the window list every second.
if(NOT WIN32)
  quorvel_bench(bench_window_tracker
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/window_tracker_bench.cpp ${PROJECT_SOURCE_DIR}/tests/support/desktop/x_session.cpp
    LIBS area_window_tracker)
  quorvel_bench(bench_window_tracker_sway
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/window_tracker_sway_bench.cpp ${PROJECT_SOURCE_DIR}/tests/support/desktop/sway_session.cpp
            ${PROJECT_SOURCE_DIR}/tests/support/event_loop.cpp
    LIBS area_window_tracker)

  # KWin's and GNOME's windows are the small Qt program the Wayland tests open.
  if(NOT TARGET wayland_test_window)
    add_executable(wayland_test_window ${PROJECT_SOURCE_DIR}/tests/helpers/test_window.cpp)
    target_link_libraries(wayland_test_window PRIVATE Qt6::Widgets quorvel_warnings)
  endif()
  quorvel_bench(bench_window_tracker_kwin
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/window_tracker_kwin_bench.cpp ${PROJECT_SOURCE_DIR}/tests/support/desktop/kwin_session.cpp
            ${PROJECT_SOURCE_DIR}/tests/support/event_loop.cpp
    LIBS area_window_tracker Qt6::DBus)
  target_compile_definitions(bench_window_tracker_kwin PRIVATE TEST_WINDOW="$<TARGET_FILE:wayland_test_window>")
  add_dependencies(bench_window_tracker_kwin wayland_test_window)

  quorvel_bench(bench_window_tracker_gnome
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/window_tracker_gnome_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/process_figures.cpp
            ${PROJECT_SOURCE_DIR}/tests/support/desktop/gnome_session.cpp ${PROJECT_SOURCE_DIR}/tests/support/event_loop.cpp
    LIBS area_window_tracker Qt6::DBus)
  target_compile_definitions(bench_window_tracker_gnome PRIVATE TEST_WINDOW="$<TARGET_FILE:wayland_test_window>")
  add_dependencies(bench_window_tracker_gnome wayland_test_window)
endif()
