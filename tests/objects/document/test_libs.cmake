# The session views' fixtures: a login session over the loopback service, a
# box context, and the check of an interface's member ids.
target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/objects/session/view_fixtures.cpp)
# The core documents, box context and loopback box of the document tests.
set(api_tests ${CMAKE_SOURCE_DIR}/tests/core/api)
target_sources(${name} PRIVATE ${api_tests}/document/document_fixtures.cpp)
target_include_directories(${name} PRIVATE ${api_tests}/document ${api_tests}/operations)
