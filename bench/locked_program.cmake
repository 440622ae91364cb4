# Whole-process figures of the real program; a plain program, not a Google Benchmark.
add_executable(bench_locked_program locked_program.cpp process_figures.cpp)
target_link_libraries(bench_locked_program PRIVATE quorvel_test_support_desktop quorvel_warnings)
target_compile_definitions(bench_locked_program PRIVATE QUORVEL_PROGRAM="$<TARGET_FILE:quorvel>"
  QUORVEL_WINDOW_HELPER="$<TARGET_FILE:window_tracker_helper>")
add_dependencies(bench_locked_program quorvel window_tracker_helper)
