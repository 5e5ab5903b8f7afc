# norvela_add_fuzz_target(NAME name SOURCES ... LIBS ... CORPUS dir)
# Always builds <name>_corpus, which feeds every file of the corpus folder to the target's
# LLVMFuzzerTestOneInput once, and registers it as a unit test; the sanitizer build turns any
# read outside a buffer into a failure. With NORVELA_FUZZ and clang it also builds the real
# libFuzzer binary <name>_fuzzer.
function(norvela_add_fuzz_target)
  cmake_parse_arguments(F "" "NAME;CORPUS" "SOURCES;LIBS" ${ARGN})
  add_executable(${F_NAME}_corpus ${F_SOURCES} ${CMAKE_SOURCE_DIR}/tests/fuzz/RunCorpus.cpp
    ${CMAKE_SOURCE_DIR}/tests/support/TestProcessEnv.cpp)
  target_link_libraries(${F_NAME}_corpus PRIVATE ${F_LIBS})
  # FuzzFile.h: inputs as files of a memory file system.
  target_include_directories(${F_NAME}_corpus PRIVATE ${CMAKE_SOURCE_DIR}/tests/fuzz)
  if(NORVELA_TESTS)
    add_test(NAME fuzz_corpus.${F_NAME} COMMAND ${F_NAME}_corpus ${F_CORPUS})
    set_tests_properties(fuzz_corpus.${F_NAME} PROPERTIES LABELS unit TIMEOUT 300)
  endif()
  if(NORVELA_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    add_executable(${F_NAME}_fuzzer ${F_SOURCES})
    target_compile_options(${F_NAME}_fuzzer PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_options(${F_NAME}_fuzzer PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_libraries(${F_NAME}_fuzzer PRIVATE ${F_LIBS})
    target_include_directories(${F_NAME}_fuzzer PRIVATE ${CMAKE_SOURCE_DIR}/tests/fuzz)
    # scripts/fuzz reads this list to know what to build and which corpus each one starts from.
    file(APPEND ${CMAKE_BINARY_DIR}/fuzz_targets.txt "${F_NAME}_fuzzer ${F_CORPUS}\n")
  endif()
endfunction()
