// Print jobs run on their own threads, answer on their channels, and quitting waits for them.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "base/log.hpp"
#include "platform/print_jobs.hpp"

// The job record a submission hands the spooler, which the spooler alone would not show.
namespace quirewell::host::print {
using Sender = std::function<Outcome(std::string_view pdf, const tolvane::print::Job& job)>;
using Lister = std::function<tolvane::ui::printing::PrinterList()>;
namespace detail {
tolvane::print::Job job_for(const Settings& settings, bool collate);
// The callbacks over a stand-in spooler.
SubmitCallback submit_with(Sender send);
DiscoverCallback discover_with(Lister list);
}  // namespace detail
}  // namespace quirewell::host::print

using namespace quirewell::host;
namespace fs = std::filesystem;

namespace print_jobs_test {

TEST(PrintJobs, JobRecordOfTheSettings) {
    print::Settings s;
    s.copies = 0;
    EXPECT_EQ(print::detail::job_for(s, true).copies, 1u);
    s.copies = 5000;
    s.printer = "office";
    s.grayscale = true;
    s.duplex = tolvane::ui::printing::Duplex::LongEdge;
    auto job = print::detail::job_for(s, false);
    EXPECT_EQ(job.copies, 999u);
    EXPECT_EQ(job.title, "Velmarrow Dore document");
    EXPECT_EQ(job.destination, "office");
    EXPECT_FALSE(job.collate);
    EXPECT_TRUE(job.fit);
    EXPECT_TRUE(job.monochrome);
    EXPECT_EQ(job.sides, tolvane::print::Sides::long_edge);
    s.printer.clear();
    EXPECT_FALSE(print::detail::job_for(s, false).destination) << "no printer named: the system's default destination";
}

TEST(PrintJobs, JobsRunBesideEachOtherAndQuittingWaitsForThem) {
    std::string t = (fs::temp_directory_path() / "qw_jobs_XXXXXX").string();
    fs::path dir = ::mkdtemp(t.data());
    fs::path lp = dir / "lp";
    // Each stand-in spooler marks that it started, then waits until two have started and the
    // test says go: run one after the other, the first would never see the second.
    std::ofstream(lp) << "#!/bin/sh\ncat > /dev/null\nd='" << dir.string()
                      << "'\ntouch \"$d/started.$$\"\nn=0\n"
                         "while [ $(ls \"$d\" | grep -c '^started') -lt 2 ] || [ ! -e \"$d/go\" ]; do\n"
                         "  n=$((n+1)); [ $n -gt 600 ] && { echo 'request id is alone'; exit 0; }\n"
                         "  sleep 0.05\ndone\necho \"request id is $6\"\n";
    ::chmod(lp.c_str(), 0755);
    // The spooler's program is found on PATH: the stand-in's folder goes in front.
    const std::string path = ::getenv("PATH") ? ::getenv("PATH") : "";
    ::setenv("PATH", (dir.string() + ":" + path).c_str(), 1);
    const print::SubmitCallback submit = print::submit();
    print::Settings s;
    s.printer = "first";
    auto a = submit("%PDF-a", s, true);
    s.printer = "second";
    auto b = submit("%PDF-b", s, true);
    // Submitting never waits for the spooler: both are still held.
    EXPECT_FALSE(a->try_recv());
    EXPECT_FALSE(b->try_recv());
    auto started = [&] {
        int n = 0;
        for (const auto& e : fs::directory_iterator(dir)) n += e.path().filename().string().starts_with("started");
        return n;
    };
    for (int i = 0; i < 600 && started() < 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(started(), 2) << "both jobs run at once";
    std::ofstream(dir / "go");
    print::finish_pending_jobs();
    auto ra = a->try_recv();
    auto rb = b->try_recv();
    ASSERT_TRUE(ra && rb);
    ASSERT_TRUE(ra->has_value()) << ra->error().message();
    EXPECT_EQ(**ra, "request id is Velmarrow Dore document");
    ASSERT_TRUE(rb->has_value()) << rb->error().message();
    EXPECT_EQ(**rb, "request id is Velmarrow Dore document");
    EXPECT_FALSE(a->try_recv()) << "one message, then the channel is closed";
    print::finish_pending_jobs();  // a second call finds nothing to wait for
    ::setenv("PATH", path.c_str(), 1);
    fs::remove_all(dir);
}

// Error records of the print workers, kept for the test.
class PrintErrors : public quirewell::logging::Logger {
public:
    bool enabled(quirewell::logging::Level level, std::string_view target) const override {
        return level == quirewell::logging::Level::error && target == "quirewell::print";
    }
    void log(const quirewell::logging::Record& r) override {
        std::lock_guard lock(mutex_);
        lines_.emplace_back(r.message);
    }
    void flush() override {}
    std::vector<std::string> take() {
        std::lock_guard lock(mutex_);
        return std::exchange(lines_, {});
    }

private:
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

TEST(PrintJobs, AWorkerThatThrowsClosesItsChannelAndIsLoggedAtQuit) {
    static PrintErrors errors;  // a process logger lives until the end
    const bool ours = quirewell::logging::set_logger(&errors) || quirewell::logging::logger() == &errors;
    const auto level = quirewell::logging::g_max_level.load();
    quirewell::logging::set_max_level(quirewell::logging::Level::error);
    auto throwing = [](std::string_view, const tolvane::print::Job&) -> print::Outcome {
        throw std::runtime_error("spooler library failed");
    };
    auto fine = [](std::string_view pdf, const tolvane::print::Job& job) -> print::Outcome {
        return std::string(pdf) + " for " + job.title;
    };

    // A throwing job that a later submit prunes from the list is not reported at quit.
    auto pruned = print::detail::submit_with(throwing)("%PDF-1", {}, true);
    EXPECT_FALSE(pruned->recv()) << "closed without a message; the program goes on";
    auto ok = print::detail::submit_with(fine)("%PDF-2", {}, true);
    {
        std::lock_guard lock(print::JOBS.lock);
        EXPECT_EQ(print::JOBS.list.size(), 1u) << "the finished job left the list at the next submit";
    }
    auto answer = ok->recv();
    ASSERT_TRUE(answer && answer->has_value());
    EXPECT_EQ(**answer, "%PDF-2 for Velmarrow Dore document");
    print::finish_pending_jobs();
    if (ours) {
        EXPECT_TRUE(errors.take().empty());
    }

    // One still listed at quit is.
    auto last = print::detail::submit_with(throwing)("%PDF-3", {}, true);
    EXPECT_FALSE(last->recv());
    print::finish_pending_jobs();
    if (ours) {
        EXPECT_EQ(errors.take(), std::vector<std::string>{"the print worker stopped unexpectedly during shutdown"});
    }
    quirewell::logging::g_max_level.store(level);
}

// Quitting never waits for a printer discovery: a spooler whose status command hangs does not
// hold the program open, and the list that comes later still arrives on its channel.
TEST(PrintJobs, QuittingDoesNotWaitForADiscovery) {
    struct Gate {
        std::mutex m;
        std::condition_variable cv;
        bool open = false;
        std::atomic<bool> asking{false}, answered{false};
    };
    auto gate = std::make_shared<Gate>();
    auto found = print::detail::discover_with([gate] {
        gate->asking = true;
        std::unique_lock lock(gate->m);
        gate->cv.wait(lock, [&] { return gate->open; });
        gate->answered = true;
        return tolvane::ui::printing::PrinterList{{"office", true}, {"lab", false}};
    })();
    for (int i = 0; i < 600 && !gate->asking; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(gate->asking) << "the discovery thread started";
    // Quitting returns while the spooler is still being asked. Should it wait, the gate opens
    // after a while so that the test fails instead of hanging.
    auto quit = std::async(std::launch::async, [] { print::finish_pending_jobs(); });
    const bool returned = quit.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    EXPECT_TRUE(returned) << "quitting waited for the discovery";
    EXPECT_FALSE(gate->answered) << "quitting waited for the discovery";
    EXPECT_FALSE(found->try_recv()) << "nothing is sent before the spooler answers";
    {
        std::lock_guard lock(gate->m);
        gate->open = true;
    }
    gate->cv.notify_all();
    quit.get();
    auto list = found->recv();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 2u);
    EXPECT_EQ((*list)[0].name, "office");
    EXPECT_TRUE((*list)[0].is_default);
    EXPECT_FALSE(found->recv()) << "one list, then the channel is closed";

    // A discovery that throws closes its channel without a list.
    auto failed = print::detail::discover_with(
        []() -> tolvane::ui::printing::PrinterList { throw std::runtime_error("lpstat"); })();
    EXPECT_FALSE(failed->recv());
}

}  // namespace print_jobs_test
