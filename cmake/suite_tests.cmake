# A unit test program's tests registered with ctest one test suite at a time (the
# fixture's tests together, in one process), not one process per test: a sanitizer
# build's program takes a good part of a second to start, more than most unit tests
# take to run. The suites are read from the program when ctest runs (the same way
# gtest_discover_tests does it), so a new test needs no configure. A program that is
# not built gives one failing test, <target>_NOT_BUILT; one whose list cannot be read,
# <target>_NOT_LISTED. A test that skips itself marks its suite skipped.
#
#   tikora_suite_tests(target PROCESSORS n [PREFIX p] [ENVIRONMENT "A=B"])
# PREFIX goes before each test's name (and before _NOT_BUILT and _NOT_LISTED).
function(tikora_suite_tests target)
  cmake_parse_arguments(ARG "" "PROCESSORS;PREFIX;ENVIRONMENT" "" ${ARGN})
  set(script "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  file(GENERATE OUTPUT "${script}" CONTENT
"set(exe \"$<TARGET_FILE:${target}>\")
set(target \"${target}\")
set(prefix \"${ARG_PREFIX}\")
set(workdir \"${CMAKE_BINARY_DIR}\")
set(environment \"${ARG_ENVIRONMENT}\")
set(processors ${ARG_PROCESSORS})
include(\"${CMAKE_SOURCE_DIR}/cmake/suite_tests_list.cmake\")
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${script}")
endfunction()
