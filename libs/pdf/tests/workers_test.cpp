// The export's worker threads: values made ahead of the writer come to it in order, with what
// their making threw, however many workers there are; bodies made later reach their objects in
// the order they were added.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "pdf/ahead.hpp"
#include "pdf/writer/later.hpp"

namespace quirewell::pdf {
namespace {

TEST(PdfAhead, ItemsComeInOrderWithWhatTheirMakingThrew) {
    for (unsigned workers : {0u, 1u, 3u}) {
        for (std::size_t window : {1u, 2u, 16u}) {
            std::atomic<int> made{0};
            Ahead<std::vector<int>> ahead(40, workers, window, [&](std::size_t i) {
                ++made;
                if (i == 7) throw std::runtime_error("item 7");
                return std::vector<int>(i % 5, int(i));
            });
            for (std::size_t i = 0; i < 40; ++i) {
                if (i == 7) {
                    EXPECT_THROW(ahead.use(i, [](const std::vector<int>&) {}), std::runtime_error);
                    continue;
                }
                ahead.use(i, [&](const std::vector<int>& v) {
                    EXPECT_EQ(v, std::vector<int>(i % 5, int(i))) << workers << " workers, item " << i;
                });
            }
            EXPECT_EQ(made.load(), 40) << "each item is made once";
        }
    }
}

TEST(PdfAhead, WorkersStayWithinTheWindowAndStopWithItemsLeft) {
    std::atomic<std::size_t> highest{0};
    {
        Ahead<int> ahead(1000, 3, 4, [&](std::size_t i) {
            std::size_t seen = highest.load();
            while (i > seen && !highest.compare_exchange_weak(seen, i)) {}
            return int(i);
        });
        ahead.use(0, [](int v) { EXPECT_EQ(v, 0); });
        ahead.use(1, [](int v) { EXPECT_EQ(v, 1); });
    }  // most items were never taken: the workers stop all the same
    EXPECT_LE(highest.load(), 2u + 4u);
}

// The items are held in a ring as long as the window: an item left out, whose place a later
// one takes, is never given for another.
TEST(PdfAhead, ItemsLeftOutAreNotTakenForLaterOnes) {
    for (unsigned workers : {0u, 3u}) {
        Ahead<std::size_t> ahead(200, workers, 4, [](std::size_t i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            return i;
        });
        std::size_t last = 0;
        for (std::size_t i : {0u, 1u, 3u, 4u, 9u, 10u, 11u, 17u, 18u, 40u, 41u, 120u, 121u, 199u}) {
            // Before a jump the workers fill the window; the item after it is taken as they make
            // the next, their places held by items left out.
            if (i != last + 1) std::this_thread::sleep_for(std::chrono::milliseconds(20));
            ahead.use(i, [&](std::size_t v) { EXPECT_EQ(v, i) << workers << " workers"; });
            last = i;
        }
    }
}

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
