# The peer fetches the catalogue over plain libcurl.
find_package(CURL REQUIRED)
target_link_libraries(bench_document_types PRIVATE CURL::libcurl)
