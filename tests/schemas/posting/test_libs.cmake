set(ZENDRA_TEST_LIBS zschemas)
