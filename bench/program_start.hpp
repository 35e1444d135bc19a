#pragma once
// The main of a benchmark that stands for the program: it starts the way the program does (its
// heap in large pages where the system gives them, base/large_page_heap.hpp; QUIREWELL_NO_LARGE_PAGES
// switches that off as it does for the program), so that its time and memory are the program's.
#include <benchmark/benchmark.h>

#include "base/large_page_heap.hpp"

#define QW_BENCHMARK_MAIN_AS_THE_PROGRAM()                                \
    int main(int argc, char** argv) {                                     \
        quirewell::base::large_page_heap(argv);                           \
        benchmark::Initialize(&argc, argv);                               \
        if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1; \
        benchmark::RunSpecifiedBenchmarks();                              \
        benchmark::Shutdown();                                            \
        return 0;                                                         \
    }
