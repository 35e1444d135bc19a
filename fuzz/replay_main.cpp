// Replays every file of the given folders (or single files) through one fuzz target once:
//   fuzz_replay TARGET FILE_OR_FOLDER...
// Without libFuzzer this turns each target's seeds and found crashes into a regression test.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz_replay.hpp"

namespace {
// Looks the target up by its exact name, then reads each file whole into memory and hands it to
// the target's entry function. Folders are walked with their subfolders. The target's return value
// is not used: a broken check ends the process at that input, so the closing total is printed only
// when every input has returned. An unknown target or path gives exit code 2.
void run_file(const FuzzTarget& target, const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    target.one_input(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

const FuzzTarget* find_target(const char* name) {
    for (std::size_t i = 0; i < kFuzzTargetCount; ++i)
        if (std::strcmp(kFuzzTargets[i].name, name) == 0) return &kFuzzTargets[i];
    return nullptr;
}
}  // namespace

int main(int argc, char** argv) {
    const FuzzTarget* target = argc > 1 ? find_target(argv[1]) : nullptr;
    if (!target) {
        std::fprintf(stderr, "usage: fuzz_replay TARGET FILE_OR_FOLDER...\ntargets:");
        for (std::size_t i = 0; i < kFuzzTargetCount; ++i) std::fprintf(stderr, " %s", kFuzzTargets[i].name);
        std::fprintf(stderr, "\n");
        return 2;
    }
    size_t count = 0;
    for (int i = 2; i < argc; ++i) {
        std::filesystem::path arg(argv[i]);
        if (std::filesystem::is_directory(arg)) {
            std::vector<std::filesystem::path> files;
            for (const auto& e : std::filesystem::recursive_directory_iterator(arg))
                if (e.is_regular_file()) files.push_back(e.path());
            // Directory iteration has no specified order; sorting by path keeps the run order the
            // same from one replay to the next.
            std::sort(files.begin(), files.end());
            for (const auto& f : files) run_file(*target, f), ++count;
        } else if (std::filesystem::is_regular_file(arg)) {
            run_file(*target, arg), ++count;
        } else {
            std::fprintf(stderr, "fuzz_replay: no such file or folder: %s\n", argv[i]);
            return 2;
        }
    }
    std::printf("replayed %zu inputs\n", count);
    return 0;
}
