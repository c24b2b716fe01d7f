# The libFuzzer target of the whole pipeline (read, import, explode, export,
# read back), built by bench/fuzz_pipeline.sh in a clang configuration of its
# own with -DZK_FUZZ_PIPELINE=ON; every target of that configuration is built
# with AddressSanitizer, UndefinedBehaviorSanitizer and fuzzer coverage.
if(NOT TARGET tonaromusicxml)
  message(FATAL_ERROR "ZK_FUZZ_PIPELINE needs the MusicXML code (ZK_WITH_MUSICXML)")
endif()
add_executable(pipeline_fuzz ${PROJECT_SOURCE_DIR}/tests/e2e/pipeline_fuzz.cpp
  ${PROJECT_SOURCE_DIR}/tests/e2e/pipelinecheck.cpp)
target_include_directories(pipeline_fuzz PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(pipeline_fuzz PRIVATE zkexplodelayers_static tonaromusicxml simhost zk_warnings)
target_link_options(pipeline_fuzz PRIVATE -fsanitize=fuzzer)
