find_package(CURL REQUIRED)
target_link_libraries(bench_metrics PRIVATE CURL::libcurl)
