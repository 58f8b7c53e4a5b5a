# korvel_add_test(<name> SOURCES <files...> [LIBS <targets...>] [RESOURCES] [BINARY])
#
# Builds one Qt Test executable and registers it with CTest. Every run gets a
# fresh HOME and TMPDIR of its own (the settings file, the connection files and
# the single-instance key never touch the user's) and the offscreen platform.
# BINARY: the test starts the client itself, named by KORVEL_BINARY_PATH, so
# it is built after it; other tests do not wait for the client's link.
set(KORVEL_SANDBOX_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/run-in-sandbox.sh)

# CTest's limit for one test program, scaled with the build: a program under
# the sanitizers costs about five times the processor time of the plain one.
set(KORVEL_TEST_TIMEOUT 300)
if(KORVEL_SANITIZE)
  math(EXPR KORVEL_TEST_TIMEOUT "${KORVEL_TEST_TIMEOUT} * 5")
endif()

function(korvel_add_test name)
  cmake_parse_arguments(T "RESOURCES;BINARY" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE Qt5::Test ${T_LIBS})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  if(T_RESOURCES)
    target_link_libraries(${name} PRIVATE korvel_resources)
  endif()
  target_compile_definitions(${name} PRIVATE
    KORVEL_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data")
  if(T_BINARY)
    target_compile_definitions(${name} PRIVATE KORVEL_BINARY_PATH="$<TARGET_FILE:korvelia>")
    add_dependencies(${name} korvelia)
  endif()
  add_test(NAME ${name} COMMAND sh ${KORVEL_SANDBOX_SCRIPT} $<TARGET_FILE:${name}>)
  set_tests_properties(${name} PROPERTIES TIMEOUT ${KORVEL_TEST_TIMEOUT})
endfunction()
