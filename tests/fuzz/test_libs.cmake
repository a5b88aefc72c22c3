# The replay runs the URI, Base64 and header entries (foundation), the
# certificate and CMS entries (crypto), the title readers (content) and the
# service replies (the API client's reply parser and the domain model).
set(ZENDRA_TEST_LIBS zapi zdomain zcontent zcrypto zfoundation)
