# The SHA-256 benchmark compares with OpenSSL's EVP digest.
find_package(OpenSSL 3 REQUIRED)
target_link_libraries(bench_crypto PRIVATE OpenSSL::Crypto)
