# The documents, box context and loopback box of the operations tests.
set(api_tests ${CMAKE_CURRENT_LIST_DIR}/../../api)
target_sources(${name} PRIVATE ${api_tests}/document/document_fixtures.cpp)
target_include_directories(${name} PRIVATE ${api_tests}/document ${api_tests}/operations)
