# Connection events are built from a real sign-in's record.
list(APPEND ZENDRA_TEST_LIBS zapi)
list(APPEND ZENDRA_TEST_LIBS zposting)
