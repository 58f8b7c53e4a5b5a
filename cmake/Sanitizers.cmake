# Instrumented builds, each in a build folder of its own:
#   KORVEL_SANITIZE  the whole program and test suite under AddressSanitizer
#                    and UndefinedBehaviorSanitizer (any compiler);
#   KORVEL_FUZZ      the libFuzzer targets of tests/fuzz (clang only), with
#                    the same sanitizers.
# Undefined behaviour stops the process, so a test can never pass over it.
option(KORVEL_SANITIZE "Build everything with -fsanitize=address,undefined" OFF)
option(KORVEL_FUZZ "Build the fuzz targets of tests/fuzz (needs clang)" OFF)

set(KORVEL_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all
    -fno-omit-frame-pointer)

if(KORVEL_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "KORVEL_FUZZ needs clang (configure with -DCMAKE_CXX_COMPILER=clang++)")
  endif()
  # The libraries get the coverage hooks; only the fuzz targets link the driver.
  add_compile_options(${KORVEL_SANITIZER_FLAGS} -fsanitize=fuzzer-no-link)
  add_link_options(${KORVEL_SANITIZER_FLAGS})
elseif(KORVEL_SANITIZE)
  add_compile_options(${KORVEL_SANITIZER_FLAGS})
  add_link_options(${KORVEL_SANITIZER_FLAGS})
endif()

if(KORVEL_SANITIZE OR KORVEL_FUZZ)
  # Every process the tests start (test executables, the real program, the
  # probes) inherits these from ctest: the settings go into the environment of
  # ctest itself when it reads the test list.
  set(KORVEL_LSAN_SUPPRESSIONS ${CMAKE_SOURCE_DIR}/tests/sanitizers/lsan.supp)
  file(WRITE ${CMAKE_BINARY_DIR}/sanitizer-environment.cmake
       "set(ENV{ASAN_OPTIONS} \"detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1\")\n"
       "set(ENV{LSAN_OPTIONS} \"suppressions=${KORVEL_LSAN_SUPPRESSIONS}:print_suppressions=0\")\n"
       "set(ENV{UBSAN_OPTIONS} \"print_stacktrace=1:halt_on_error=1\")\n")
  set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY TEST_INCLUDE_FILES
               ${CMAKE_BINARY_DIR}/sanitizer-environment.cmake)
endif()
