# The demo drives the component through the platform layer; it links the
# in-house text conversions only.
set(ZENDRA_TEST_LIBS zfoundation)
