# The session views' fixtures: a login session over the loopback service and
# a box opened by it.
target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/objects/session/view_fixtures.cpp)
