# The COM boundary's error handler reports to the telemetry; one test checks
# that path from the handler's side.
list(APPEND ZENDRA_TEST_LIBS zaddin)
