quorvel_bench(bench_guard
  SOURCES guard_bench.cpp ${PROJECT_SOURCE_DIR}/tests/support/link_peers.cpp ${PROJECT_SOURCE_DIR}/tests/support/event_loop.cpp
  LIBS area_guard area_browser Qt6::WebSockets)
