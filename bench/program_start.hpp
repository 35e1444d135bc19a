#pragma once
// The main of a benchmark that stands for the program: it starts the way the program does (the
// heap's thresholds fixed, base/heap_retention.hpp), so that its time and memory are the program's.
#include <benchmark/benchmark.h>

#include <thread>

#include "base/heap_retention.hpp"

#define QW_BENCHMARK_MAIN_AS_THE_PROGRAM()                                          \
    int main(int argc, char** argv) {                                               \
        quirewell::base::bound_heap_retention(std::thread::hardware_concurrency()); \
        benchmark::Initialize(&argc, argv);                                         \
        if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;           \
        benchmark::RunSpecifiedBenchmarks();                                        \
        benchmark::Shutdown();                                                      \
        return 0;                                                                   \
    }
