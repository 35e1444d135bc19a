# qw_library(<name> SOURCES ... [DEPS ...] [PRIVATE_DEPS ...])
# Builds the static library quirewell_<name> from libs/<name>; includes are rooted at libs/.
function(qw_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(quirewell_${name} STATIC ${A_SOURCES})
  target_include_directories(quirewell_${name} PUBLIC ${PROJECT_SOURCE_DIR}/libs)
  target_link_libraries(quirewell_${name} PUBLIC ${A_DEPS} PRIVATE ${A_PRIVATE_DEPS})
endfunction()

# qw_tests(<name> SOURCES ... [DEPS ...])
# One GoogleTest binary per library; every test case becomes a ctest entry.
# Tests find fixtures through quirewell::testing::testdata_dir() (testing/testdata.hpp); its
# definition is generated here so that no other compile command holds an absolute path.
function(qw_tests name)
  if(NOT QW_TESTS)
    return()
  endif()
  cmake_parse_arguments(A "UNITY" "" "SOURCES;DEPS" ${ARGN})
  set(testdata_src ${CMAKE_CURRENT_BINARY_DIR}/${name}_testdata_dir.cpp)
  file(CONFIGURE OUTPUT ${testdata_src} CONTENT
       "#include \"testing/testdata.hpp\"\nconst char* quirewell::testing::testdata_dir() { return \"${PROJECT_SOURCE_DIR}/testdata\"; }\n")
  add_executable(${name}_tests ${A_SOURCES} ${testdata_src})
  target_include_directories(${name}_tests PRIVATE ${PROJECT_SOURCE_DIR}/libs)
  target_link_libraries(${name}_tests PRIVATE ${A_DEPS} GTest::gmock GTest::gtest_main)
  # Test code is compiled with light optimisation: it is most of the build and runs for seconds.
  target_compile_options(${name}_tests PRIVATE -O1)
  # UNITY: test files are compiled eight to a unit, which parses the shared headers once per
  # unit and cuts the build time of a test program about three times. Names at file scope
  # (also in anonymous namespaces) must then differ between the test files of one library.
  if(A_UNITY)
    set_target_properties(${name}_tests PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    set_source_files_properties(${testdata_src} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endif()
  gtest_discover_tests(${name}_tests
    DISCOVERY_MODE PRE_TEST
    TEST_PREFIX "${name}."
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    PROPERTIES TIMEOUT 300)
endfunction()

# qw_bench(<name> SOURCES ... [DEPS ...]): a Google Benchmark program under bench/.
function(qw_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(bench_${name} ${A_SOURCES})
  target_link_libraries(bench_${name} PRIVATE ${A_DEPS} benchmark::benchmark benchmark::benchmark_main)
endfunction()

# qw_fuzz(<name> SOURCE <file> DEPS ...)
# With QW_FUZZ the target is a libFuzzer program; otherwise it links a small driver that replays
# fuzz/corpus/<name>/ (seeds and every crash found) and runs as a ctest.
function(qw_fuzz name)
  cmake_parse_arguments(A "" "SOURCE" "DEPS" ${ARGN})
  add_executable(fuzz_${name} ${A_SOURCE})
  target_link_libraries(fuzz_${name} PRIVATE ${A_DEPS})
  if(QW_FUZZ)
    target_compile_options(fuzz_${name} PRIVATE -fsanitize=fuzzer,address)
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer,address)
  else()
    target_link_libraries(fuzz_${name} PRIVATE quirewell_fuzz_replay)
    if(QW_TESTS)
      add_test(NAME fuzz.${name}.replay
               COMMAND fuzz_${name} ${PROJECT_SOURCE_DIR}/fuzz/corpus/${name})
      set_tests_properties(fuzz.${name}.replay PROPERTIES TIMEOUT 600)
    endif()
  endif()
endfunction()

# qw_module(<name> [UNITY_TESTS] [DEPS ...] [PRIVATE_DEPS ...] [TEST_DEPS ...])
# A library whose sources are every .cpp under libs/<name>/ (sub-folders included) except
# tests/, and whose test binary is built from libs/<name>/tests/*.cpp. Adding a file needs no
# change here; re-run cmake (the build does so itself) after adding one.
function(qw_module name)
  cmake_parse_arguments(A "UNITY_TESTS" "" "DEPS;PRIVATE_DEPS;TEST_DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER srcs EXCLUDE REGEX "/tests/")
  if(NOT srcs)
    return()
  endif()
  qw_library(${name} SOURCES ${srcs} DEPS ${A_DEPS} PRIVATE_DEPS ${A_PRIVATE_DEPS})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(tests)
    if(A_UNITY_TESTS)
      qw_tests(${name} UNITY SOURCES ${tests} DEPS quirewell_${name} ${A_TEST_DEPS})
    else()
      qw_tests(${name} SOURCES ${tests} DEPS quirewell_${name} ${A_TEST_DEPS})
    endif()
  endif()
endfunction()
