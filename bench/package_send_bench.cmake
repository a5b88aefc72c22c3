# The plain loop signs with OpenSSL and posts with libcurl; the signer and the
# service's reply come from the test fixtures.
find_package(OpenSSL 3 REQUIRED)
find_package(CURL REQUIRED)
target_sources(bench_package_send PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/cert_fixtures.cpp
                                          ${CMAKE_SOURCE_DIR}/tests/support/message_fixtures.cpp
                                          ${CMAKE_SOURCE_DIR}/tests/core/api/document/document_fixtures.cpp)
target_include_directories(bench_package_send PRIVATE ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/tests/core/api/document)
target_link_libraries(bench_package_send PRIVATE OpenSSL::Crypto CURL::libcurl)
