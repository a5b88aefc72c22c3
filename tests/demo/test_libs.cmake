# The demo and the README's session drive the component through the platform
# layer; they link the in-house text conversions only.
set(ZENDRA_TEST_LIBS zfoundation)

# scripts/demo itself, over this build: its exit code and a few of its lines.
add_test(NAME demo_script
  COMMAND ${dir}/demo_script_check.sh ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR})
set_tests_properties(demo_script PROPERTIES TIMEOUT 300)
