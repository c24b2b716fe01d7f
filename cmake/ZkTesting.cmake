# GoogleTest is built from source in every configuration, so that the
# 32-bit build gets a 32-bit GoogleTest.
set(ZK_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(${ZK_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
include(GoogleTest)

# The main of every test program: each case starts with the library's
# process-wide state as a fresh load leaves it.
add_library(zk_gtest_main STATIC ${PROJECT_SOURCE_DIR}/tests/support/testmain.cpp)
target_link_libraries(zk_gtest_main PUBLIC GTest::gtest tonaropdk PRIVATE zk_warnings)

# Whether ctest runs each test program whole, all its cases in one process,
# instead of each case in a process of its own. Whole runs show state that
# leaks from one case into the next; the sanitizer configuration runs them.
option(ZK_TEST_WHOLE_PROGRAMS "Run each test program whole under ctest" ${ZK_SANITIZE})

# zk_add_gtest(NAME SOURCES a.cpp b.cpp LIBS lib...)
function(zk_add_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} zk_gtest_main zk_warnings)
  if(ZK_TEST_WHOLE_PROGRAMS)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES TIMEOUT 1800)
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 120 PROPERTIES TIMEOUT 300)
  endif()
endfunction()
