# The fingerprint benchmark compares with OpenSSL's EVP digest.
find_package(OpenSSL 3 REQUIRED)
target_link_libraries(bench_post_fingerprint PRIVATE OpenSSL::Crypto)
