find_package(OpenSSL 3 REQUIRED)
list(APPEND ZENDRA_TEST_LIBS OpenSSL::Crypto)
