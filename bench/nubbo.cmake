quorvel_bench(bench_nubbo SOURCES nubbo_bench.cpp LIBS area_nubbo)
