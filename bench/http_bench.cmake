find_package(CURL REQUIRED)
target_link_libraries(bench_http PRIVATE CURL::libcurl)
