find_package(CURL REQUIRED)
target_link_libraries(bench_document_search PRIVATE CURL::libcurl)
