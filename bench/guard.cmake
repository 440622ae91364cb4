quorvel_bench(bench_guard SOURCES guard_bench.cpp LIBS quorvel_guard Qt6::WebSockets)
