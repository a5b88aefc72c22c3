# The session views' fixtures: a login session over the loopback service, a
# box context, and the check of an interface's member ids.
target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/objects/session/view_fixtures.cpp)
