# Unity units: a target's sources are compiled a few files to a unit, so the shared headers (the
# model, the session, the interface, GoogleTest) are parsed once per unit instead of once per
# file; that is most of the cost of a full build. A unit holds files of one folder only, so a
# file added to a folder moves the units of that folder alone. The units include their files
# by paths relative to themselves, which keeps compiles in another checkout cache hits.
# Names at file scope (also in anonymous namespaces) must differ between the files of one
# folder of one target: a test file whose helpers would clash keeps them and its tests in a
# namespace named after the file; otherwise the file goes in its target's ALONE list and is
# compiled by itself.
# QW_UNITY=OFF compiles every file by itself (the same code; for finding a clash).
# Forty-eight files a unit: an inline function or template the files of a unit share is also
# optimised and emitted once per unit, so larger units save code generation as well as parsing
# (thirty-two took a fifth of the engine's processor time less than sixteen; forty-eight took 5 %
# of the libraries' time less than thirty-two, at up to 1.8 GB a compile).
set(QW_UNITY_BATCH 48 CACHE STRING "Source files per unity unit")
# Test files share their headers (GoogleTest, the JSON library, the libraries under test) and are
# compiled for debugging (-Og), so parsing is most of a test unit's time: they go 64 to a unit (a
# quarter less processor time than 32, at up to 2.1 GB a compile).
set(QW_TEST_UNITY_BATCH 64 CACHE STRING "Test source files per unity unit")

# qw_unity_sources(<target> <out-var> <sources...> [ALONE <files...>])
# Gives in <out-var> the sources to compile for <target>: the units, the ALONE files and the
# generated sources (those in the build folder), which are compiled by themselves.
function(qw_unity_sources target out)
  cmake_parse_arguments(A "" "" "ALONE" ${ARGN})
  set(alone "")
  foreach(f IN LISTS A_ALONE)
    get_filename_component(f "${f}" ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND alone "${f}")
  endforeach()
  set(result "")
  set(dirs "")
  foreach(f IN LISTS A_UNPARSED_ARGUMENTS)
    get_filename_component(f "${f}" ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    string(FIND "${f}" "${PROJECT_SOURCE_DIR}/" in_tree)
    string(FIND "${f}" "${PROJECT_BINARY_DIR}/" in_build)
    if(NOT QW_UNITY OR NOT in_tree EQUAL 0 OR in_build EQUAL 0 OR NOT f MATCHES "\\.cpp$")
      list(APPEND result "${f}")
      continue()
    endif()
    get_filename_component(dir "${f}" DIRECTORY)
    string(MD5 key "${dir}")
    if(NOT DEFINED files_${key})
      list(APPEND dirs "${dir}")
      set(files_${key} "")
    endif()
    list(APPEND files_${key} "${f}")
  endforeach()
  # A folder with fewer files than one unit holds joins its parent folder (up to the target's
  # own folder), so that small folders share units instead of each parsing the shared headers
  # again. Deepest folders first, so that small folders gather upwards.
  set(by_depth "")
  foreach(dir IN LISTS dirs)
    while(NOT dir STREQUAL CMAKE_CURRENT_SOURCE_DIR)
      string(FIND "${dir}/" "${CMAKE_CURRENT_SOURCE_DIR}/" under_target)
      if(NOT under_target EQUAL 0)
        break()
      endif()
      string(REGEX MATCHALL "/" slashes "${dir}")
      list(LENGTH slashes depth)
      math(EXPR depth "1000 + ${depth}")
      list(APPEND by_depth "${depth}|${dir}")
      get_filename_component(dir "${dir}" DIRECTORY)
    endwhile()
  endforeach()
  list(REMOVE_DUPLICATES by_depth)
  list(SORT by_depth ORDER DESCENDING)
  foreach(entry IN LISTS by_depth)
    string(REGEX REPLACE "^[0-9]+\\|" "" dir "${entry}")
    string(MD5 key "${dir}")
    list(LENGTH files_${key} n)
    if(n EQUAL 0 OR NOT n LESS QW_UNITY_BATCH)
      continue()
    endif()
    get_filename_component(parent "${dir}" DIRECTORY)
    string(MD5 parent_key "${parent}")
    if(NOT DEFINED files_${parent_key})
      list(APPEND dirs "${parent}")
      set(files_${parent_key} "")
    endif()
    # Its ALONE files are compiled by themselves wherever they are counted: they stay out of
    # the parent's count.
    foreach(f IN LISTS files_${key})
      if(f IN_LIST alone)
        list(APPEND result "${f}")
      else()
        list(APPEND files_${parent_key} "${f}")
      endif()
    endforeach()
    set(files_${key} "")
  endforeach()
  set(unit_dir "${CMAKE_CURRENT_BINARY_DIR}/unity/${target}")
  foreach(dir IN LISTS dirs)
    string(MD5 key "${dir}")
    set(files ${files_${key}})
    list(SORT files)
    list(LENGTH files n)
    if(n EQUAL 0)
      continue()
    endif()
    # ceil(n / batch) units; each file goes to the unit that gives the highest hash of its
    # name and the unit's number. A file added to the folder joins one unit and moves no
    # other file, except when it makes one unit more: then about one file in that many moves
    # to the new unit. ALONE files count in n, so naming one moves nothing.
    math(EXPR units "(${n} + ${QW_UNITY_BATCH} - 1) / ${QW_UNITY_BATCH}")
    math(EXPR last "${units} - 1")
    foreach(u RANGE ${last})
      set(unit_${u} "")
    endforeach()
    foreach(f IN LISTS files)
      if(f IN_LIST alone)
        list(APPEND result "${f}")
        continue()
      endif()
      file(RELATIVE_PATH rel "${PROJECT_SOURCE_DIR}" "${f}")
      set(best 0)
      set(best_hash "")
      foreach(u RANGE ${last})
        string(MD5 h "${rel}:${u}")
        if(h STRGREATER best_hash)
          set(best ${u})
          set(best_hash "${h}")
        endif()
      endforeach()
      list(APPEND unit_${best} "${f}")
    endforeach()
    file(RELATIVE_PATH name "${PROJECT_SOURCE_DIR}" "${dir}")
    string(REGEX REPLACE "[^A-Za-z0-9]" "_" name "${name}")
    foreach(u RANGE ${last})
      list(LENGTH unit_${u} m)
      if(m EQUAL 1)
        list(APPEND result ${unit_${u}})
      elseif(m GREATER 1)
        set(content "// Generated by cmake/QwHelpers.cmake: one unity unit of ${target}.\n")
        foreach(f IN LISTS unit_${u})
          file(RELATIVE_PATH rel "${unit_dir}" "${f}")
          string(APPEND content "#include \"${rel}\"\n")
        endforeach()
        set(unit "${unit_dir}/${name}_${u}.cpp")
        file(CONFIGURE OUTPUT "${unit}" CONTENT "${content}")
        list(APPEND result "${unit}")
      endif()
    endforeach()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# Precompiled headers (QW_PCH): the standard library and the JSON library, parsed in nearly
# every unit of the engine, the interface, their tests, the program's tests and the benchmarks,
# are parsed once for those libraries and once, with GoogleTest, for those tests; each of their
# units then loads them instead of parsing them. The other targets parse little of them, and
# loading a precompiled header costs them more than it saves, so they compile as before. Only
# headers from outside the project are precompiled, so that a change to a project header
# rebuilds what it did before. The two precompiled headers are made by the targets qw_pch_lib
# and qw_pch_test, whose compile options match those of the libraries and of the tests.
set(qw_pch_targets quirewell_engine quirewell_interface engine_tests interface_tests app_tests)
set(qw_pch_headers <algorithm> <array> <chrono> <cmath> <cstdint> <cstring> <deque> <expected>
    <filesystem> <functional> <map> <memory> <optional> <set> <span> <sstream> <string>
    <string_view> <unordered_map> <unordered_set> <utility> <variant> <vector> <nlohmann/json.hpp>)

# qw_use_pch(<target> lib|test): <target>, when named above, compiles with the precompiled
# headers of that kind.
function(qw_use_pch target kind)
  if(NOT QW_PCH OR NOT (target IN_LIST qw_pch_targets OR target MATCHES "^bench_"))
    return()
  endif()
  if(NOT TARGET qw_pch_${kind})
    set(src ${PROJECT_BINARY_DIR}/qw_pch_${kind}.cpp)
    file(CONFIGURE OUTPUT ${src} CONTENT "// The precompiled headers' own unit (cmake/QwHelpers.cmake).\n")
    add_library(qw_pch_${kind} STATIC ${src})
    set(headers ${qw_pch_headers})
    if(kind STREQUAL "test")
      list(APPEND headers <gtest/gtest.h> <gmock/gmock.h>)
      target_compile_options(qw_pch_${kind} PRIVATE -Og)
      target_link_libraries(qw_pch_${kind} PRIVATE GTest::gmock GTest::gtest)
    endif()
    target_precompile_headers(qw_pch_${kind} PRIVATE ${headers})
  endif()
  target_precompile_headers(${target} REUSE_FROM qw_pch_${kind})
endfunction()

# qw_library(<name> SOURCES ... [DEPS ...] [PRIVATE_DEPS ...] [ALONE ...])
# Builds the static library quirewell_<name> from libs/<name>; includes are rooted at libs/.
function(qw_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS;PRIVATE_DEPS;ALONE" ${ARGN})
  qw_unity_sources(quirewell_${name} srcs ${A_SOURCES} ALONE ${A_ALONE})
  add_library(quirewell_${name} STATIC ${srcs})
  qw_use_pch(quirewell_${name} lib)
  target_include_directories(quirewell_${name} PUBLIC ${PROJECT_SOURCE_DIR}/libs)
  target_link_libraries(quirewell_${name} PUBLIC ${A_DEPS} PRIVATE ${A_PRIVATE_DEPS})
endfunction()

# qw_tests(<name> SOURCES ... [DEPS ...] [ALONE ...])
# One GoogleTest binary per library; every test case becomes a ctest entry. Test files are
# compiled in unity units like the libraries (see qw_unity_sources).
# Tests find fixtures through quirewell::testing::testdata_dir() and the shared corpus beside
# the checkout (../shared) through shared_dir() (testing/testdata.hpp); their definitions are
# generated here so that no other compile command holds an absolute path.
function(qw_tests name)
  if(NOT QW_TESTS)
    return()
  endif()
  cmake_parse_arguments(A "" "" "SOURCES;DEPS;ALONE" ${ARGN})
  set(testdata_src ${CMAKE_CURRENT_BINARY_DIR}/${name}_testdata_dir.cpp)
  string(CONCAT testdata_def "#include \"testing/testdata.hpp\"\n"
         "const char* quirewell::testing::testdata_dir() { return \"${PROJECT_SOURCE_DIR}/testdata\"; }\n"
         "const char* quirewell::testing::shared_dir() { return \"${PROJECT_SOURCE_DIR}/../shared\"; }\n")
  file(CONFIGURE OUTPUT ${testdata_src} CONTENT "${testdata_def}")
  set(QW_UNITY_BATCH ${QW_TEST_UNITY_BATCH})
  qw_unity_sources(${name}_tests srcs ${A_SOURCES} ALONE ${A_ALONE})
  add_executable(${name}_tests ${srcs} ${testdata_src})
  qw_use_pch(${name}_tests test)
  target_include_directories(${name}_tests PRIVATE ${PROJECT_SOURCE_DIR}/libs)
  target_link_libraries(${name}_tests PRIVATE ${A_DEPS} GTest::gmock GTest::gtest_main)
  # Test code is compiled for debugging (-Og): it is most of the build and runs for seconds; what
  # it drives, the libraries and the program, keeps the release optimisation. -Og compiles a test
  # unit in a fifth to a third less time than -O1 and about as fast as -O0, whose tests run slower.
  target_compile_options(${name}_tests PRIVATE -Og)
  set(env "")
  if(QW_SANITIZE)
    # Programs the tests start inherit it (see cmake/lsan.supp).
    set(env ENVIRONMENT "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/lsan.supp")
  endif()
  gtest_discover_tests(${name}_tests
    DISCOVERY_MODE PRE_TEST
    TEST_PREFIX "${name}."
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    PROPERTIES TIMEOUT 300 ${env})
  # After the tests found above, so that the longest of them start first.
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${PROJECT_SOURCE_DIR}/cmake/test_costs.cmake)
endfunction()

# qw_bench(<name> SOURCES ... [DEPS ...]): a Google Benchmark program under bench/. Benchmarks
# are not part of the default build (the program and its tests): the target `benchmarks` builds
# them all, and `bench_<name>` one.
function(qw_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(bench_${name} EXCLUDE_FROM_ALL ${A_SOURCES})
  add_dependencies(benchmarks bench_${name})
  qw_use_pch(bench_${name} lib)
  target_link_libraries(bench_${name} PRIVATE ${A_DEPS} benchmark::benchmark benchmark::benchmark_main)
endfunction()

# qw_fuzz(<name> SOURCE <file> DEPS ...)
# With QW_FUZZ the target is a libFuzzer program fuzz_<name>. Otherwise the target joins the
# replay program (qw_fuzz_replay), and the test fuzz.<name>.replay replays fuzz/corpus/<name>/
# (seeds and every crash found) through it.
function(qw_fuzz name)
  cmake_parse_arguments(A "" "SOURCE" "DEPS" ${ARGN})
  if(QW_FUZZ)
    add_executable(fuzz_${name} ${A_SOURCE})
    target_link_libraries(fuzz_${name} PRIVATE ${A_DEPS})
    target_compile_options(fuzz_${name} PRIVATE -fsanitize=fuzzer,address)
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer,address)
    # fuzz_all builds every target (scripts/fuzz --build-only).
    if(NOT TARGET fuzz_all)
      add_custom_target(fuzz_all)
    endif()
    add_dependencies(fuzz_all fuzz_${name})
    return()
  endif()
  get_filename_component(src "${A_SOURCE}" ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  set_property(GLOBAL APPEND PROPERTY qw_fuzz_names ${name})
  set_property(GLOBAL APPEND PROPERTY qw_fuzz_sources ${src})
  set_property(GLOBAL APPEND PROPERTY qw_fuzz_deps ${A_DEPS})
endfunction()

# qw_fuzz_replay(<main source>): the program fuzz_replay, which runs every target named by
# qw_fuzz on the files it is given (`fuzz_replay TARGET FILE_OR_FOLDER...`). The targets are
# compiled together in one unit, each with its entry point renamed (every file keeps its code
# in a namespace named fuzz_<name>); compiled one by one, each parsed the headers of the
# libraries it reads again. The unit compiles for debugging like the tests; the readers it
# calls keep the release optimisation.
function(qw_fuzz_replay main)
  if(QW_FUZZ)
    return()
  endif()
  get_property(names GLOBAL PROPERTY qw_fuzz_names)
  get_property(sources GLOBAL PROPERTY qw_fuzz_sources)
  get_property(deps GLOBAL PROPERTY qw_fuzz_deps)
  list(REMOVE_DUPLICATES deps)
  set(unit "${CMAKE_CURRENT_BINARY_DIR}/fuzz_replay_targets.cpp")
  get_filename_component(unit_dir "${unit}" DIRECTORY)
  set(content "// Generated by cmake/QwHelpers.cmake: every fuzz target, for fuzz_replay.\n")
  set(table "")
  foreach(name src IN ZIP_LISTS names sources)
    file(RELATIVE_PATH rel "${unit_dir}" "${src}")
    string(APPEND content "#define LLVMFuzzerTestOneInput qw_fuzz_one_input_${name}\n"
           "#define LLVMFuzzerInitialize qw_fuzz_initialize_${name}\n"
           "#include \"${rel}\"\n#undef LLVMFuzzerTestOneInput\n#undef LLVMFuzzerInitialize\n")
    string(APPEND table "    {\"${name}\", fuzz_${name}::qw_fuzz_one_input_${name}},\n")
  endforeach()
  string(APPEND content "\n#include \"fuzz_replay.hpp\"\n\n"
         "const FuzzTarget kFuzzTargets[] = {\n${table}};\n"
         "const std::size_t kFuzzTargetCount = sizeof kFuzzTargets / sizeof kFuzzTargets[0];\n")
  file(CONFIGURE OUTPUT "${unit}" CONTENT "${content}")
  add_executable(fuzz_replay ${main} ${unit})
  target_include_directories(fuzz_replay PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_compile_options(fuzz_replay PRIVATE -Og)
  target_link_libraries(fuzz_replay PRIVATE ${deps})
  if(QW_TESTS)
    foreach(name IN LISTS names)
      add_test(NAME fuzz.${name}.replay COMMAND fuzz_replay ${name} ${PROJECT_SOURCE_DIR}/fuzz/corpus/${name})
      set_tests_properties(fuzz.${name}.replay PROPERTIES TIMEOUT 600)
    endforeach()
  endif()
endfunction()

# qw_module(<name> [DEPS ...] [PRIVATE_DEPS ...] [TEST_DEPS ...] [ALONE ...] [TEST_ALONE ...])
# A library whose sources are every .cpp under libs/<name>/ (sub-folders included) except
# tests/, and whose test binary is built from libs/<name>/tests/*.cpp. Adding a file needs no
# change here; re-run cmake (the build does so itself) after adding one. ALONE and TEST_ALONE
# name files (relative to libs/<name>/) compiled outside the unity units.
function(qw_module name)
  cmake_parse_arguments(A "" "" "DEPS;PRIVATE_DEPS;TEST_DEPS;ALONE;TEST_ALONE" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER srcs EXCLUDE REGEX "/tests/")
  if(NOT srcs)
    return()
  endif()
  qw_library(${name} SOURCES ${srcs} DEPS ${A_DEPS} PRIVATE_DEPS ${A_PRIVATE_DEPS} ALONE ${A_ALONE})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(tests)
    qw_tests(${name} SOURCES ${tests} DEPS quirewell_${name} ${A_TEST_DEPS} ALONE ${A_TEST_ALONE})
  endif()
endfunction()
