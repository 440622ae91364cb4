# Whole-process figures of the guardian; a plain program, not a Google Benchmark.
add_executable(bench_guardian_restart guardian_restart.cpp process_figures.cpp)
target_link_libraries(bench_guardian_restart PRIVATE quorvel_test_support quorvel_warnings)
target_compile_definitions(bench_guardian_restart PRIVATE QUORVEL_PROGRAM="$<TARGET_FILE:quorvel>")
add_dependencies(bench_guardian_restart quorvel)
