// Threads started through their entry: named within the kernel's 15 bytes, and an exception
// that escapes their work is reported and told to whoever waits instead of ending the process.
#include "base/thread_entry.hpp"

#include <pthread.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

std::vector<std::string>& reports() {
    static std::vector<std::string> r;
    return r;
}

void keep_report(std::string_view, std::string_view message) { reports().emplace_back(message); }

TEST(ThreadEntry, NamesTheThreadAndReportsWhatItsWorkThrows) {
    quirewell::base::set_panic_hook(keep_report);
    reports().clear();
    struct Case {
        const char* name;
        bool throws;
        const char* kernel_name;
        const char* report;  // nullptr: nothing reported
    };
    const Case cases[] = {
        {"read-aloud", false, "read-aloud", nullptr},
        {"quirewell-recovery", true, "quirewell-recov", "quirewell-recovery thread: disk gone"},
        {"zotero", true, "zotero", "zotero thread: disk gone"},
    };
    for (const Case& c : cases) {
        reports().clear();
        std::string seen_name, log_name;
        bool failed = false;
        std::thread t([&] {
            quirewell::base::thread_entry(
                c.name,
                [&] {
                    char buf[32] = {};
                    pthread_getname_np(pthread_self(), buf, sizeof buf);
                    seen_name = buf;
                    log_name = quirewell::logging::thread_name();
                    if (c.throws) throw std::runtime_error("disk gone");
                },
                [&] { failed = true; });
        });
        t.join();
        EXPECT_EQ(seen_name, c.kernel_name) << c.name;
        EXPECT_LE(seen_name.size(), 15u);
        EXPECT_EQ(log_name, c.name);
        EXPECT_EQ(failed, c.throws) << c.name;
        if (c.report)
            EXPECT_EQ(reports(), std::vector<std::string>{c.report});
        else
            EXPECT_TRUE(reports().empty()) << c.name;
    }
    quirewell::base::set_panic_hook(nullptr);
}

// A helper's exception reaches the computation's own thread after the join; the others finish.
TEST(ThreadEntry, HelpersHandTheirFirstExceptionToTheComputation) {
    quirewell::base::HelperFailure failure;
    int done = 0;
    {
        std::jthread a([&] { failure.run([] { throw std::length_error("too wide"); }); });
        std::jthread b([&] { failure.run([&] { ++done; }); });
    }
    EXPECT_EQ(done, 1);
    EXPECT_THROW(failure.rethrow(), std::length_error);
    EXPECT_NO_THROW(failure.rethrow()) << "given once";
}

}  // namespace
