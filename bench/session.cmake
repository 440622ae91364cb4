quorvel_bench(bench_session SOURCES session_bench.cpp LIBS area_session)
