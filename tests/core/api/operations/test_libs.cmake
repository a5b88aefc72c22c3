# The documents and box context of the document tests.
target_sources(${name} PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../document/document_fixtures.cpp)
target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../document)
