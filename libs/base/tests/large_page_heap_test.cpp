// The program's start with its heap in large pages: it runs itself again once with glibc's
// setting added, gives the environment back as it started, leaves the user's own setting and the
// off switch alone, and runs on as it is when its program file cannot be run. Each case starts
// large_page_heap_probe with an environment of its own and reads what it reports. Then the heap's
// fixed thresholds: buffers made and dropped go back to the system, which glibc's own settings keep.
#include "base/large_page_heap.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/process.hpp"

namespace {

namespace fs = std::filesystem;
using quirewell::base::HeapStart;

std::string read_all(const fs::path& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// The kernel's transparent large pages setting: "always", "madvise", "never" or "" (none); ""
// too where the heap is a sanitizer's.
std::string system_setting() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return {};
#endif
    const std::string text = read_all("/sys/kernel/mm/transparent_hugepage/enabled");
    const size_t open = text.find('['), close = text.find(']');
    return open < close && close != std::string::npos ? text.substr(open + 1, close - open - 1) : std::string();
}

// Whether fresh memory comes from glibc's heap, which fills it from the perturb setting (a
// sanitizer's heap fills it with a byte of its own).
constexpr bool kGlibcHeap =
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    false;
#else
    true;
#endif

struct Report {
    int starts = 0;
    std::map<std::string, std::string> lines;
};

// Runs the probe with only `env` (and PATH) in its environment.
Report run_probe(const std::vector<std::string>& env, const std::string& self = {}) {
    const fs::path starts = fs::path(::testing::TempDir()) / ("heap-starts-" + std::to_string(::getpid()));
    fs::remove(starts);
    std::vector<std::string> argv{"env", "-i", "PATH=/usr/bin:/bin"};
    argv.insert(argv.end(), env.begin(), env.end());
    argv.push_back(QW_HEAP_PROBE);
    argv.push_back(starts.string());
    if (!self.empty()) argv.push_back(self);
    const auto ran = quirewell::base::run_program(argv, "");
    Report r;
    if (!ran) {
        ADD_FAILURE() << "the probe did not run: " << ran.error().message();
        return r;
    }
    EXPECT_EQ(ran->status, 0) << ran->err;
    std::istringstream in(read_all(starts));
    for (std::string line; std::getline(in, line);) r.starts += line == "start";
    std::istringstream out(ran->out);
    for (std::string line; std::getline(out, line);)
        if (const size_t eq = line.find('='); eq != std::string::npos)
            r.lines[line.substr(0, eq)] = line.substr(eq + 1);
    fs::remove(starts);
    return r;
}

TEST(LargePageHeap, StartsAgainOnceAndGivesTheEnvironmentBack) {
    const std::string setting = system_setting();
    if (setting != "always" && setting != "madvise") GTEST_SKIP() << "no large pages here: '" << setting << "'";
    struct Case {
        const char* name;
        std::vector<std::string> env;
        const char* given_back;  // GLIBC_TUNABLES afterwards, and for programs started from it
    } cases[] = {
        {"unset", {}, "unset"},
        {"empty", {"GLIBC_TUNABLES="}, "[]"},
        {"others kept", {"GLIBC_TUNABLES=glibc.malloc.perturb=170"}, "[glibc.malloc.perturb=170]"},
        {"others kept, a longer name is another setting",
         {"GLIBC_TUNABLES=glibc.malloc.hugetlbx=0:glibc.malloc.perturb=170"},
         "[glibc.malloc.hugetlbx=0:glibc.malloc.perturb=170]"},
        {"other switches", {"QUIREWELL_NO_PREFS=1"}, "unset"},
        {"a mark this code did not set",
         {"QUIREWELL_HEAP_RESTART=1", "GLIBC_TUNABLES=glibc.malloc.perturb=170"},
         "[glibc.malloc.perturb=170]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Report r = run_probe(c.env);
        EXPECT_EQ(r.starts, 2);
        EXPECT_EQ(r.lines.at("start"), std::to_string(static_cast<int>(HeapStart::large_pages)));
        EXPECT_EQ(r.lines.at("tunables"), c.given_back);
        EXPECT_EQ(r.lines.at("child_tunables"), c.given_back);
        EXPECT_EQ(r.lines.at("mark"), "unset");
        EXPECT_EQ(r.lines.at("child_mark"), "unset");
        // glibc asks the kernel for large pages where the kernel waits to be asked.
        if (setting == "madvise") {
            EXPECT_EQ(r.lines.at("heap_advised"), "1");
        }
        // From its first large-page boundary on, the heap grows in large pages each asked for, not
        // partly in a growth glibc did not ask for.
        EXPECT_EQ(r.lines.at("heap_advised_past_first_boundary"), "1");
        // Room the allocator maps for a large block is asked for large pages before it is written.
        EXPECT_EQ(r.lines.at("allocator_asks"), "1");
        // What the program allocates once started goes past that boundary, in large pages: the
        // small pages below it that were free are left as they were, but for a few.
        const long free_below = std::stol(r.lines.at("below_boundary_free"));
        const long taken_below = std::stol(r.lines.at("below_boundary_taken"));
        EXPECT_GE(taken_below, 0);
        if (free_below >= 64) {
            EXPECT_LE(taken_below, 8) << "of " << free_below << " small pages free below the boundary";
        }
        // The user's other settings reached the second start: glibc fills fresh memory with the
        // complement of the perturb byte.
        if (kGlibcHeap && std::string(c.given_back).find("perturb=170") != std::string::npos) {
            EXPECT_EQ(r.lines.at("fresh_byte"), std::to_string(170 ^ 0xff));
        }
    }
}

TEST(LargePageHeap, RunsOnAsItStartedWhereItMustNotOrCannotStartAgain) {
    const std::string setting = system_setting();
    const bool available = setting == "always" || setting == "madvise";
    struct Case {
        const char* name;
        std::vector<std::string> env;
        std::string self;
        HeapStart start;
        const char* tunables;
        bool asks = false;  // the allocator asks for large pages itself (the user's setting)
    } cases[] = {
        {"switched off", {"QUIREWELL_NO_LARGE_PAGES=1"}, {}, HeapStart::switched_off, "unset"},
        {"switched off, tunables kept",
         {"QUIREWELL_NO_LARGE_PAGES=", "GLIBC_TUNABLES=glibc.malloc.perturb=170"},
         {},
         HeapStart::switched_off,
         "[glibc.malloc.perturb=170]"},
        {"the user's setting",
         {"GLIBC_TUNABLES=glibc.malloc.hugetlb=0"},
         {},
         HeapStart::user_setting,
         "[glibc.malloc.hugetlb=0]"},
        {"the user's setting among others",
         {"GLIBC_TUNABLES=glibc.malloc.perturb=170:glibc.malloc.hugetlb=0"},
         {},
         HeapStart::user_setting,
         "[glibc.malloc.perturb=170:glibc.malloc.hugetlb=0]"},
        {"the user's setting of large pages",
         {"GLIBC_TUNABLES=glibc.malloc.hugetlb=1"},
         {},
         HeapStart::user_setting,
         "[glibc.malloc.hugetlb=1]",
         kGlibcHeap},
        {"the user's last setting counts",
         {"GLIBC_TUNABLES=glibc.malloc.hugetlb=1:glibc.malloc.hugetlb=0"},
         {},
         HeapStart::user_setting,
         "[glibc.malloc.hugetlb=1:glibc.malloc.hugetlb=0]"},
        {"no program file",
         {"GLIBC_TUNABLES=glibc.malloc.perturb=170"},
         "/nonexistent/quirewell",
         available ? HeapStart::restart_failed : HeapStart::not_available,
         "[glibc.malloc.perturb=170]"},
        {"a directory for the program file",
         {},
         "/",
         available ? HeapStart::restart_failed : HeapStart::not_available,
         "unset"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Report r = run_probe(c.env, c.self);
        EXPECT_EQ(r.starts, 1);
        EXPECT_EQ(r.lines.at("start"), std::to_string(static_cast<int>(c.start)));
        EXPECT_EQ(r.lines.at("tunables"), c.tunables);
        EXPECT_EQ(r.lines.at("child_tunables"), c.tunables);
        EXPECT_EQ(r.lines.at("mark"), "unset");
        EXPECT_EQ(r.lines.at("child_mark"), "unset");
        if (setting == "madvise") {
            EXPECT_EQ(r.lines.at("heap_advised"), c.asks ? "1" : "0");
        }
        EXPECT_EQ(r.lines.at("allocator_asks"), c.asks ? "1" : "0");
        if (kGlibcHeap && std::string(c.tunables).find("perturb=170") != std::string::npos) {
            EXPECT_EQ(r.lines.at("fresh_byte"), std::to_string(170 ^ 0xff));
        }
    }
}

}  // namespace

namespace {

// The exit status of the probe run with `mode` and, when given, `arg` (a process of its own, whose
// heap nothing else has used); -1 when it failed or answered 255.
int probe_status(const char* mode, const char* arg) {
    const pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) {
        const char* probe = QW_HEAP_PROBE;
        ::execl(probe, probe, mode, arg, static_cast<char*>(nullptr));
        ::_exit(255);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) == 255) return -1;
    return WEXITSTATUS(status);
}

// The MiB the heap keeps free after the probe's run of dropped buffers, with the program's
// settings or glibc's own; -1 when the probe failed.
long kept_free_mib(bool bounded) { return probe_status("--kept-free", bounded ? "bounded" : nullptr); }

}  // namespace

// Buffers made and dropped one after another are given back to the system when they go, however
// large a block was given back before them; glibc's own settings keep them in the heap.
TEST(HeapRetention, DroppedBuffersAreGivenBack) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the heap is the sanitizer's";
#endif
    EXPECT_GE(kept_free_mib(false), 12) << "glibc's own settings, for comparison";
    const long kept = kept_free_mib(true);
    ASSERT_GE(kept, 0);
    EXPECT_LE(kept, 2);
}

namespace {

// How much of the 3 MiB a thread of the probe freed at its arena's top is still in memory, in
// 64 KiB (see the probe's thread_top_resident for `mode`); -1 when the probe failed.
int thread_top_units(const char* mode) { return probe_status("--thread-top", mode); }

}  // namespace

// What a thread freed at the top of its arena, below the size at which the heap trims it, stays in
// memory until the thread gives it back; then no more than glibc's pad of it does, also when the
// arena's free chunks below hold more than the give-back takes.
TEST(HeapRetention, AThreadGivesBackItsArenasFreeTop) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the heap is the sanitizer's";
#endif
    EXPECT_GE(thread_top_units("keep"), 40) << "left alone, the 3 MiB stay in memory";
    for (const char* mode : {"top", "below"}) {
        SCOPED_TRACE(mode);
        const int kept = thread_top_units(mode);
        ASSERT_GE(kept, 0);
        EXPECT_LE(kept, 4);
    }
}

// Once the main heap's top was given back, the window's thread has it grown again and in memory
// between frames, so that the next frame takes what it allocates from memory the system already
// gave: at least kReadyTop of it, and less than the heap gives back at the next free. Where the heap
// is in small pages nothing is done.
TEST(HeapRetention, TheMainHeapsTopIsMadeReadyInMemory) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the heap is the sanitizer's";
#endif
    const std::string setting = system_setting();
    if (setting != "always" && setting != "madvise") GTEST_SKIP() << "no large pages here: '" << setting << "'";
    constexpr int kUnit = 64 << 10;
    const int ready = probe_status("--ready-top", "");
    EXPECT_NE(ready, 251) << "the top grew past what the heap keeps";
    EXPECT_NE(ready, 252) << "the top was in memory before it was made ready";
    ASSERT_GE(ready, 0);
    EXPECT_GE(ready, int(quirewell::base::kReadyTop / kUnit));
    const int off = probe_status("--ready-top", "off");
    ASSERT_GE(off, 0);
    EXPECT_NE(off, 252);
    EXPECT_LT(off, int(quirewell::base::kReadyTop / kUnit)) << "small pages: the top is left as it is";
}
