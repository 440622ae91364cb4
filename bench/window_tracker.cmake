# The guard asks for the front window and the window list every second.
if(NOT WIN32)
  quorvel_bench(bench_window_tracker
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/window_tracker_bench.cpp ${PROJECT_SOURCE_DIR}/tests/window_tracker/x_session.cpp
    LIBS quorvel_window_tracker)
  quorvel_bench(bench_window_tracker_sway
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/window_tracker_sway_bench.cpp ${PROJECT_SOURCE_DIR}/tests/wayland/sway_session.cpp
            ${PROJECT_SOURCE_DIR}/tests/support/event_loop.cpp
    LIBS quorvel_window_tracker)
endif()
