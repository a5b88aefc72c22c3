find_package(CURL REQUIRED)
target_link_libraries(bench_package_documents PRIVATE CURL::libcurl)
