find_package(OpenSSL 3 REQUIRED)
set(ZENDRA_TEST_LIBS zcrypto zfoundation OpenSSL::Crypto)
