# The documents, box context and loopback box of the operations tests.
target_sources(${name} PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../document/document_fixtures.cpp)
target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../document ${CMAKE_CURRENT_LIST_DIR}/../operations)
