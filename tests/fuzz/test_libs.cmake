# The replay runs the URI, Base64 and header entries (foundation), the
# certificate and CMS entries (crypto) and the title readers (content).
set(ZENDRA_TEST_LIBS zcontent zcrypto zfoundation)
