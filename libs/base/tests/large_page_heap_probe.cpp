// A program that starts the way the word processor does (base::large_page_heap first) and then
// tells what it found, for large_page_heap_test: it adds a line to the file named by its first
// argument at each start, takes its program file from the second argument when one is given,
// grows its heap by several large pages in small pieces, and prints one `name=value` line each for
// the outcome, its environment, the first byte of a fresh allocation (glibc fills it from the
// setting glibc.malloc.perturb, so it shows whether the second start got the user's settings),
// whether its heap was marked for large pages (and all of it past its first large-page boundary),
// and the environment a program it starts gets.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "base/large_page_heap.hpp"
#include "base/process.hpp"

namespace {

std::string shown(const char* value) { return value ? "[" + std::string(value) + "]" : "unset"; }

// NAME's value among NUL- or newline-separated NAME=value entries.
std::string entry(const std::string& entries, char separator, const std::string& name) {
    std::istringstream in(entries);
    for (std::string line; std::getline(in, line, separator);)
        if (line.rfind(name + "=", 0) == 0) return "[" + line.substr(name.size() + 1) + "]";
    return "unset";
}

// Whether a mapping of the heap carries the kernel's "hg" flag (asked to be in large pages).
bool heap_advised() {
    std::ifstream f("/proc/self/smaps");
    bool in_heap = false;
    for (std::string line; std::getline(f, line);) {
        if (line.rfind("VmFlags:", 0) == 0) {
            if (in_heap && (line + " ").find(" hg ") != std::string::npos) return true;
        } else if (line.find('-') < line.find(' ') && line.find(':') > line.find(' ')) {
            in_heap = line.size() >= 6 && line.compare(line.size() - 6, 6, "[heap]") == 0;
        }
    }
    return false;
}

// Whether every mapping of the heap that reaches past the heap's first large-page boundary asked
// for large pages (the "hg" flag): none of the heap beyond that boundary comes a small page at a
// time for want of asking.
bool heap_advised_past_first_boundary() {
    struct Mapping {
        unsigned long from, to;
        bool advised;
    };
    std::vector<Mapping> heap;
    std::ifstream f("/proc/self/smaps");
    bool in_heap = false;
    for (std::string line; std::getline(f, line);) {
        if (line.rfind("VmFlags:", 0) == 0) {
            if (in_heap) heap.back().advised = (line + " ").find(" hg ") != std::string::npos;
        } else if (line.find('-') < line.find(' ') && line.find(':') > line.find(' ')) {
            in_heap = line.size() >= 6 && line.compare(line.size() - 6, 6, "[heap]") == 0;
            if (in_heap)
                heap.push_back({std::stoul(line.substr(0, line.find('-')), nullptr, 16),
                                std::stoul(line.substr(line.find('-') + 1), nullptr, 16), false});
        }
    }
    if (heap.empty()) return false;
    constexpr unsigned long kLargePage = 2ul << 20;
    const unsigned long boundary = (heap.front().from + kLargePage - 1) / kLargePage * kLargePage;
    for (const Mapping& m : heap)
        if (m.to > boundary && !m.advised) return false;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    { std::ofstream(argv[1], std::ios::app) << "start\n"; }
    const auto start = quirewell::base::large_page_heap(argv, argc > 2 ? argv[2] : "/proc/self/exe");

    std::vector<std::string> texts;
    for (int i = 0; i < 100000; ++i) texts.emplace_back(100, 'x');

    auto* fresh = static_cast<volatile unsigned char*>(std::malloc(200));
    const int first_byte = fresh[0];
    std::free(const_cast<unsigned char*>(fresh));
    const auto child = quirewell::base::run_program({"env"}, "");
    const std::string child_env = child ? child->out : std::string();
    std::cout << "start=" << static_cast<int>(start) << "\n"
              << "tunables=" << shown(std::getenv("GLIBC_TUNABLES")) << "\n"
              << "mark=" << shown(std::getenv("QUIREWELL_HEAP_RESTART")) << "\n"
              << "fresh_byte=" << first_byte << "\n"
              << "heap_advised=" << heap_advised() << "\n"
              << "heap_advised_past_first_boundary=" << heap_advised_past_first_boundary() << "\n"
              << "child_tunables=" << entry(child_env, '\n', "GLIBC_TUNABLES") << "\n"
              << "child_mark=" << entry(child_env, '\n', "QUIREWELL_HEAP_RESTART") << "\n";
    return 0;
}
