// The export's worker threads: values made ahead of the writer come to it in order, with what
// their making threw, however many workers there are; bodies made later reach their objects in
// the order they were added.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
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

}  // namespace
}  // namespace quirewell::pdf
