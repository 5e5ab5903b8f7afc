# norvela_add_test(NAME name LABEL unit|gui|e2e SOURCES ... LIBS ... [TIMEOUT s])
# One GoogleTest executable registered with CTest. Environment a test process needs is set in
# tests/support/TestProcessEnv.cpp (a list here would be split apart by gtest_discover_tests).
function(norvela_add_test)
  if(NOT NORVELA_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "NAME;LABEL;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT T_LABEL)
    set(T_LABEL unit)
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 600)
  endif()
  add_executable(${T_NAME} ${T_SOURCES} ${CMAKE_SOURCE_DIR}/tests/support/TestProcessEnv.cpp)
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} testsupport GTest::gtest_main GTest::gmock)
  target_compile_definitions(${T_NAME} PRIVATE
    NORVELA_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    NORVELA_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}")
  # Parameterised cases are named by their label (a name generator); the value printed after
  # the name would only repeat it and widen every result line.
  gtest_discover_tests(${T_NAME}
    NO_PRETTY_VALUES
    PROPERTIES LABELS ${T_LABEL} TIMEOUT ${T_TIMEOUT}
               ENVIRONMENT "LC_ALL=C.UTF-8"
    DISCOVERY_TIMEOUT 60)
endfunction()
