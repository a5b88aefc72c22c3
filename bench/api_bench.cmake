find_package(CURL REQUIRED)
target_link_libraries(bench_api PRIVATE CURL::libcurl)
