# The demo and the README's session drive the component through the platform
# layer; they link the in-house text conversions only.
set(ZENDRA_TEST_LIBS zfoundation)
