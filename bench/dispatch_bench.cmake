# The benchmark's own type library, compiled by the IDL compiler.
zendra_idl(bench_dispatch ${CMAKE_CURRENT_LIST_DIR}/dispatch_bench.idl)
