set(ZENDRA_TEST_LIBS zdomain)
