# The guard asks for the front window and the window list every second.
if(NOT WIN32)
  quorvel_bench(bench_window_tracker
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/window_tracker_bench.cpp
    LIBS area_window_tracker quorvel_test_support_desktop)
  quorvel_bench(bench_window_tracker_sway
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/window_tracker_sway_bench.cpp
    LIBS area_window_tracker quorvel_test_support_desktop)

  # KWin's and GNOME's windows are the small Qt program the Wayland tests open.
  quorvel_bench(bench_window_tracker_kwin
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/window_tracker_kwin_bench.cpp
    LIBS area_window_tracker quorvel_test_support_desktop)
  add_dependencies(bench_window_tracker_kwin wayland_test_window)

  quorvel_bench(bench_window_tracker_gnome
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/window_tracker_gnome_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/process_figures.cpp
    LIBS area_window_tracker quorvel_test_support_desktop)
  add_dependencies(bench_window_tracker_gnome wayland_test_window)
endif()
