find_package(CURL REQUIRED)
target_link_libraries(bench_save_content PRIVATE CURL::libcurl)
