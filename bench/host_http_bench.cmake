# The peer of the host transport is plain libcurl.
find_package(CURL REQUIRED)
target_link_libraries(bench_host_http PRIVATE CURL::libcurl)
