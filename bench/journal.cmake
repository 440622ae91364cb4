quorvel_bench(bench_journal SOURCES journal_bench.cpp LIBS area_data)
