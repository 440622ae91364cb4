quorvel_bench(bench_guard
  SOURCES guard_bench.cpp
  LIBS area_guard area_browser quorvel_test_support Qt6::WebSockets)
