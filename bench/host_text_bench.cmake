# The host's view: the component itself, loaded by ProgID.
target_compile_definitions(bench_host_text PRIVATE ZENDRA_COMPONENT_PATH="$<TARGET_FILE:AddInZendraAPI>")
target_link_libraries(bench_host_text PRIVATE ${CMAKE_DL_LIBS})
add_dependencies(bench_host_text AddInZendraAPI)
