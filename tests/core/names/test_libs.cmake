# The tables are checked against the service's own enumerations.
list(APPEND ZENDRA_TEST_LIBS zschemas)
