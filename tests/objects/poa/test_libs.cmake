# The session views' fixtures: a box context over the loopback service and
# the usage events that reach the statistics topic.
target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/objects/session/view_fixtures.cpp)
