# Benchmark of the explode-layers pipeline on generated large scores:
# include(${CMAKE_CURRENT_SOURCE_DIR}/musicxml.cmake) from bench/CMakeLists.txt.
if(TARGET tonaromusicxml AND TARGET zkexplodelayers)
  find_package(benchmark REQUIRED)
  add_executable(musicxml_bench ${CMAKE_CURRENT_LIST_DIR}/musicxml_bench.cpp)
  target_include_directories(musicxml_bench PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(musicxml_bench PRIVATE tonaromusicxml simhost benchmark::benchmark ${CMAKE_DL_LIBS} zk_warnings)
  target_compile_definitions(musicxml_bench PRIVATE ZK_BENCH_PLUGIN="$<TARGET_FILE:zkexplodelayers>")
  add_dependencies(musicxml_bench zkexplodelayers)
endif()

# The score generator and the XML floor program that bench/scale.sh runs.
if(TARGET tonaromusicxml)
  add_executable(generate_score ${CMAKE_CURRENT_LIST_DIR}/generate_score.cpp)
  target_include_directories(generate_score PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(generate_score PRIVATE zk_warnings)
  find_package(pugixml REQUIRED)
  add_executable(xmlfloor ${CMAKE_CURRENT_LIST_DIR}/xmlfloor.cpp)
  target_link_libraries(xmlfloor PRIVATE pugixml::pugixml zk_warnings)
endif()
