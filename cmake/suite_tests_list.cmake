# Run by ctest (see suite_tests.cmake): lists the program's test suites and adds a test
# for each. Given exe, target, prefix (before each name), workdir, environment,
# processors. A unit test runs a little below the screen tests' priority: it only wants
# the processor, while a screen test's program must answer its keys in time; the builds
# in the background run below both.
if(NOT EXISTS "${exe}")
  add_test("${prefix}${target}_NOT_BUILT" "${exe}")
  return()
endif()
execute_process(COMMAND "${exe}" --gtest_list_tests
                WORKING_DIRECTORY "${workdir}"
                OUTPUT_VARIABLE listed ERROR_VARIABLE errors RESULT_VARIABLE rc TIMEOUT 60)
if(NOT rc EQUAL 0)
  add_test("${prefix}${target}_NOT_LISTED" "${exe}" --gtest_list_tests)
  return()
endif()
string(REPLACE "\n" ";" lines "${listed}")
foreach(line IN LISTS lines)
  # A suite's line starts in the first column: "Suite." or "Prefix/Suite.  # TypeParam".
  if(line MATCHES "^([^ #][^ ]*)\\.( |$)")
    set(suite "${CMAKE_MATCH_1}")
    add_test("${prefix}${suite}" nice -n 5 "${exe}" "--gtest_filter=${suite}.*")
    set_tests_properties("${prefix}${suite}" PROPERTIES
        WORKING_DIRECTORY "${workdir}"
        ENVIRONMENT "${environment}"
        PROCESSORS ${processors}
        TIMEOUT 1200
        SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
  endif()
endforeach()
