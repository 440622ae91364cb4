quorvel_bench(bench_weeks SOURCES weeks_bench.cpp LIBS quorvel_ui)
