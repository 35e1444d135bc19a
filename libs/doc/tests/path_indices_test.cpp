// A path's indices behave as a vector of them, and the paths of body blocks and of the blocks of
// a table's cells (up to four indices) are kept in the record itself.
#include <compare>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "doc/model/position.hpp"

namespace quirewell::doc {
namespace {

// Whether the indices lie in the record itself, not in an allocation of their own.
bool in_record(const PathIndices& p) {
    const auto* at = reinterpret_cast<const char*>(p.data());
    return at >= reinterpret_cast<const char*>(&p) && at < reinterpret_cast<const char*>(&p + 1);
}

void expect_same(const PathIndices& got, const std::vector<std::uint32_t>& want) {
    ASSERT_EQ(got.size(), want.size());
    ASSERT_EQ(got.empty(), want.empty());
    ASSERT_EQ(std::vector<std::uint32_t>(got), want);
    ASSERT_TRUE(std::equal(got.begin(), got.end(), want.begin(), want.end()));
    ASSERT_EQ(std::span<const std::uint32_t>(got).size(), want.size());
    ASSERT_GE(got.capacity(), got.size());
}

// A seeded run of every operation the program uses on a path, on the indices and on a vector,
// growing past the room in the record and shrinking below it, ranges of the list itself inserted
// into it, copies written to apart from their original: the two compare equal after each step.
TEST(PathIndices, BehaveAsAVectorOfIndices) {
    std::uint32_t seed = 11;
    const auto next = [&](std::uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    PathIndices p;
    std::vector<std::uint32_t> v;
    for (int round = 0; round < 4000; ++round) {
        SCOPED_TRACE(round);
        const std::uint32_t x = next(1000);
        const std::size_t at = next(std::uint32_t(v.size() + 1));
        switch (next(12)) {
        case 0:
        case 1:
            p.push_back(x), v.push_back(x);
            break;
        case 2:
            if (!v.empty()) p.pop_back(), v.pop_back();
            break;
        case 3:
            p.insert(p.begin() + at, x), v.insert(v.begin() + std::ptrdiff_t(at), x);
            break;
        case 4: {  // a piece of itself, inserted into itself
            const std::size_t a = next(std::uint32_t(v.size() + 1)), b = a + next(std::uint32_t(v.size() - a + 1));
            p.insert(p.begin() + at, p.begin() + a, p.begin() + b);
            const std::vector<std::uint32_t> piece(v.begin() + std::ptrdiff_t(a), v.begin() + std::ptrdiff_t(b));
            v.insert(v.begin() + std::ptrdiff_t(at), piece.begin(), piece.end());
            break;
        }
        case 5: {
            const std::size_t b = at + next(std::uint32_t(v.size() - at + 1));
            p.erase(p.begin() + at, p.begin() + b);
            v.erase(v.begin() + std::ptrdiff_t(at), v.begin() + std::ptrdiff_t(b));
            break;
        }
        case 6: {
            const std::size_t n = next(12);
            p.resize(n, x), v.resize(n, x);
            break;
        }
        case 7:
            if (!v.empty()) p.back() = x, v.back() = x, p[at % v.size()] += 1, v[at % v.size()] += 1;
            break;
        case 8: {  // copied and moved; the copy written to apart
            PathIndices copy = p;
            expect_same(copy, v);
            if (!copy.empty()) copy.front() += 7;
            PathIndices moved = std::move(p);
            p = PathIndices();
            p = std::move(moved);
            break;
        }
        case 9: {
            std::vector<std::uint32_t> fresh(next(9), x);
            p = PathIndices(fresh), v = fresh;
            break;
        }
        case 10:
            if (next(6) == 0) p.clear(), v.clear();
            break;
        default:
            p.assign(v.begin(), v.end());  // assigned its own value
        }
        expect_same(p, v);
        if (HasFatalFailure()) return;
        if (v.size() <= PathIndices::kInline && next(2) == 0) {
            p = PathIndices(v);
            EXPECT_TRUE(in_record(p));
        }
    }
}

// A body block's path and a path into a table's cell hold no allocation; a deeper one does, and
// paths of every length order and compare as their vectors of indices do.
TEST(PathIndices, ShortPathsAreKeptInTheRecordAndEveryPathOrdersAsItsIndices) {
    EXPECT_TRUE(in_record(Path{7}.ix));
    EXPECT_TRUE(in_record(Path{2, 1, 0, 3}.ix));
    Path grown = Path::top(4);
    for (std::uint32_t i : {1u, 2u, 0u}) grown.ix.push_back(i);
    EXPECT_TRUE(in_record(grown.ix));
    grown.ix.push_back(5);
    EXPECT_FALSE(in_record(grown.ix));
    EXPECT_EQ(grown, (Path{4, 1, 2, 0, 5}));
    const std::vector<std::vector<std::uint32_t>> paths = {
        {}, {0}, {0, 0, 0, 0}, {0, 0, 0, 1}, {1}, {1, 0, 0, 0, 2, 1, 3}, {1, 0, 0, 0, 2, 1, 4}, {1, 2}, {4294967295u},
    };
    for (const auto& a : paths)
        for (const auto& b : paths) {
            SCOPED_TRACE(Path(a).text() + " against " + Path(b).text());
            EXPECT_EQ(Path(a) <=> Path(b), a <=> b);
            EXPECT_EQ(Path(a) == Path(b), a == b);
        }
}

}  // namespace
}  // namespace quirewell::doc
