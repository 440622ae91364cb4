quorvel_bench(bench_shell SOURCES shell_bench.cpp LIBS quorvel_ui)
