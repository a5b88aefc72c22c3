# The reference's check renders the page with the generator's own library.
set(ZENDRA_TEST_LIBS zobjref_lib zfoundation)
