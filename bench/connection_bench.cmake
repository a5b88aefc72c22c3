# The peer is plain libcurl; the server is the tests' loopback service, which
# counts the connections it accepts.
find_package(OpenSSL 3 REQUIRED)
find_package(CURL REQUIRED)
target_sources(bench_connection PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/test_service.cpp)
target_include_directories(bench_connection PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(bench_connection PRIVATE OpenSSL::SSL OpenSSL::Crypto CURL::libcurl)
