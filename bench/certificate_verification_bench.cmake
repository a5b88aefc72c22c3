find_package(OpenSSL 3 REQUIRED)
target_link_libraries(bench_certificate_verification PRIVATE OpenSSL::Crypto)
