quorvel_bench(bench_session SOURCES session_bench.cpp LIBS quorvel_session)
