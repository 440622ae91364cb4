quorvel_bench(bench_store SOURCES store_bench.cpp LIBS area_data)
