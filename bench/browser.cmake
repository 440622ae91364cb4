# The add-on link: handling a large tab list, and memory while an oversized frame is dropped.
quorvel_bench(bench_browser SOURCES browser_bench.cpp LIBS area_browser)
