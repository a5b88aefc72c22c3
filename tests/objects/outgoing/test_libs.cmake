# The session views' fixtures: the usage events that reach the statistics
# topic and the check of an interface's member ids.
target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/objects/session/view_fixtures.cpp)
