quorvel_bench(bench_guard
  SOURCES guard_bench.cpp ${PROJECT_SOURCE_DIR}/tests/support/link_peers.cpp ${PROJECT_SOURCE_DIR}/tests/support/event_loop.cpp
  LIBS quorvel_guard quorvel_browser Qt6::WebSockets)
