# The session views' fixtures: a login session over the loopback service and
# a box opened by it.
target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/objects/session/view_fixtures.cpp)
# The wire records of documents that the search tests page through.
set(api_tests ${CMAKE_SOURCE_DIR}/tests/core/api)
target_sources(${name} PRIVATE ${api_tests}/document/document_fixtures.cpp)
target_include_directories(${name} PRIVATE ${api_tests}/document ${api_tests}/operations)
# The package posting fixtures: a type catalogue and the service's box records.
target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/core/posting)
