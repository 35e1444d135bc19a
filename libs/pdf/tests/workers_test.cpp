// The export's stream workers: bodies made later reach their objects in the order they were
// added.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "pdf/writer/later.hpp"

namespace quirewell::pdf {
namespace {

TEST(PdfLater, BodiesReachTheirObjectsInTheOrderAdded) {
    writer::Later later;
    for (int r = 1; r <= 50; ++r) later.add(r, [r] { return std::string(std::size_t(r), char('a' + r % 26)); });
    std::vector<std::pair<int, std::string>> set;
    later.finish([&](int r, std::string body) { set.emplace_back(r, std::move(body)); });
    ASSERT_EQ(set.size(), 50u);
    for (int r = 1; r <= 50; ++r)
        EXPECT_EQ(set[std::size_t(r - 1)], std::make_pair(r, std::string(std::size_t(r), char('a' + r % 26))));
    // A job that throws fails the document's finish.
    later.add(1, [] { return std::string("fine"); });
    later.add(2, []() -> std::string { throw std::runtime_error("no memory"); });
    EXPECT_THROW(later.finish([](int, std::string) {}), std::runtime_error);
}

// Bodies done while more jobs are added move into the adding thread's memory on the way; each
// still reaches its object whole, small, empty or big, and a failure is still thrown at the end.
TEST(PdfLater, BodiesDoneWhileJobsAreAddedReachTheirObjectsWhole) {
    auto body = [](int r) {
        const std::size_t size = r % 17 == 0 ? 70000 + std::size_t(r) : r % 5 == 0 ? 0 : std::size_t(r) * 37;
        std::string b(size, '\0');
        for (std::size_t i = 0; i < size; ++i) b[i] = char('a' + (i * 7 + std::size_t(r)) % 26);
        return b;
    };
    for (bool failing : {false, true}) {
        writer::Later later;
        for (int r = 1; r <= 300; ++r) {
            if (failing && r == 40)
                later.add(r, []() -> std::string { throw std::runtime_error("no memory"); });
            else
                later.add(
                    r, [r, &body] { return body(r); }, r % 17 == 0);
            if (r % 8 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        std::vector<std::pair<int, std::string>> set;
        if (failing) {
            EXPECT_THROW(later.finish([&](int r, std::string b) { set.emplace_back(r, std::move(b)); }),
                         std::runtime_error);
            continue;
        }
        later.finish([&](int r, std::string b) { set.emplace_back(r, std::move(b)); });
        ASSERT_EQ(set.size(), 300u);
        for (int r = 1; r <= 300; ++r) {
            EXPECT_EQ(set[std::size_t(r - 1)].first, r);
            EXPECT_TRUE(set[std::size_t(r - 1)].second == body(r)) << r;
        }
    }
}

// Jobs done go as later jobs are added, rather than wait for the end of the document; the bodies
// the keeper left come to their objects at the end, in order with those of the jobs still held.
TEST(PdfLater, JobsDoneGoAndTheBodiesLeftComeInOrder) {
    if (std::thread::hardware_concurrency() <= 2) GTEST_SKIP() << "no workers do jobs before the end";
    writer::Later later;
    std::vector<int> kept;
    later.keep_with([&](int r, std::string& body) {
        if (r % 10 == 0) return false;
        kept.push_back(r);
        body.clear();
        return true;
    });
    std::atomic<int> made = 0;
    for (int r = 1; r <= 300; ++r) {
        later.add(r, [r, &made] {
            ++made;
            return std::string(std::size_t(r), 'x');
        });
        if (r % 8 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The workers finish what waits: until they have made nothing for 100 ms (a busy machine may
    // keep them from it for longer than that once).
    for (int last = -1, i = 0; i < 100 && made.load() != last; ++i) {
        last = made.load();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    later.add(301, [] { return std::string("last"); });
    EXPECT_LE(later.held(), 4u) << "the one added, and those the workers took with it";
    EXPECT_GT(kept.size(), 250u);
    std::vector<std::pair<int, std::string>> set;
    later.finish([&](int r, std::string body) { set.emplace_back(r, std::move(body)); });
    // Every body comes once: the keeper's in order, the rest at the end in order — those it left,
    // and the last few jobs added when an idle worker was not woken for so few (they are done
    // at the end).
    EXPECT_TRUE(std::is_sorted(kept.begin(), kept.end()) && std::adjacent_find(kept.begin(), kept.end()) == kept.end());
    std::vector<std::pair<int, std::string>> want;
    for (int r = 1; r <= 301; ++r)
        if (r == 301)
            want.emplace_back(r, "last");
        else if (!std::binary_search(kept.begin(), kept.end(), r))
            want.emplace_back(r, std::string(std::size_t(r), 'x'));
    EXPECT_EQ(set, want);
    EXPECT_EQ(later.held(), 0u);
}

}  // namespace
}  // namespace quirewell::pdf
