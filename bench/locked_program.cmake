# Whole-process figures of the real program; a plain program, not a Google Benchmark.
add_executable(bench_locked_program locked_program.cpp process_figures.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/program_driver.cpp ${PROJECT_SOURCE_DIR}/tests/support/link_peers.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/event_loop.cpp ${PROJECT_SOURCE_DIR}/tests/support/process_state.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/desktop/x_session.cpp)
target_include_directories(bench_locked_program PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(bench_locked_program PRIVATE quorvel_ui area_browser area_window_tracker Qt6::Network Qt6::WebSockets quorvel_warnings)
target_compile_definitions(bench_locked_program PRIVATE QUORVEL_PROGRAM="$<TARGET_FILE:quorvel>"
  QUORVEL_BINARY_DIR="${PROJECT_BINARY_DIR}"
  QUORVEL_WINDOW_HELPER="$<TARGET_FILE:window_tracker_helper>")
add_dependencies(bench_locked_program quorvel window_tracker_helper)
