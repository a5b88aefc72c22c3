# The plain loop signs with OpenSSL and talks with libcurl; the signer, the
# documents and the service's messages come from the test fixtures.
find_package(OpenSSL 3 REQUIRED)
find_package(CURL REQUIRED)
target_sources(bench_receipt_worker PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/cert_fixtures.cpp
                                            ${CMAKE_SOURCE_DIR}/tests/support/message_fixtures.cpp
                                            ${CMAKE_SOURCE_DIR}/tests/core/api/document/document_fixtures.cpp)
target_include_directories(bench_receipt_worker PRIVATE ${CMAKE_SOURCE_DIR}/tests
                                                        ${CMAKE_SOURCE_DIR}/tests/core/api/document)
target_link_libraries(bench_receipt_worker PRIVATE OpenSSL::Crypto CURL::libcurl)
