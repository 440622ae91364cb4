# Whole-process figures of the guardian; a plain program, not a Google Benchmark.
add_executable(bench_guardian_restart guardian_restart.cpp process_figures.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/program_driver.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/event_loop.cpp ${PROJECT_SOURCE_DIR}/tests/support/process_state.cpp)
target_include_directories(bench_guardian_restart PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(bench_guardian_restart PRIVATE quorvel_ui Qt6::Network quorvel_warnings)
target_compile_definitions(bench_guardian_restart PRIVATE QUORVEL_PROGRAM="$<TARGET_FILE:quorvel>"
  QUORVEL_BINARY_DIR="${PROJECT_BINARY_DIR}")
add_dependencies(bench_guardian_restart quorvel)
