# The replay runs the URI, Base64 and header entries (foundation) and the
# certificate and CMS entries (crypto).
set(ZENDRA_TEST_LIBS zcrypto zfoundation)
