# The replay runs the URI, Base64 and header entries (foundation), the
# certificate and CMS entries (crypto), the title readers (content) and the
# service replies (the API client's reply parser, the domain model and the
# document members, over the service in memory that answers this program's
# WinHTTP calls).
set(ZENDRA_TEST_LIBS zposting zapi zdomain zcontent zcrypto zfoundation)
target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/fuzz/memory_service.cpp)
