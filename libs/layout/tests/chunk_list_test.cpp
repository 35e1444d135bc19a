// The chunked lists of a paragraph layout's clusters and glyphs: every record reads back as it
// was stored, whatever form its chunk keeps it in, and edits of a list (splices, writes) leave
// every other version of it as it was, while sharing the chunks they did not touch.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "chunk_testing.hpp"
#include "layout/para/cluster.hpp"
#include "layout/para/short_list.hpp"

namespace quirewell::layout::para {
namespace {

bool same_bits(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }

bool same(const Cluster& a, const Cluster& b) {
    return a.start == b.start && a.end == b.end && same_bits(a.adv, b.adv) && a.style == b.style && a.g0 == b.g0 &&
           a.g1 == b.g1 && same_bits(a.obj_h, b.obj_h) && same_bits(a.obj_d, b.obj_d) && a.kind.tag == b.kind.tag &&
           a.kind.object == b.kind.object && a.break_after == b.break_after && a.dot == b.dot;
}

bool same(const Glyph& a, const Glyph& b) { return a.gid == b.gid && same_bits(a.dx, b.dx) && same_bits(a.dy, b.dy); }

template <class List, class T>
void expect_list(const List& l, const std::vector<T>& want) {
    ASSERT_EQ(l.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) ASSERT_TRUE(same(l[i], want[i])) << "record " << i;
    std::size_t i = 0;
    for (const T& v : l) ASSERT_TRUE(same(v, want[i++])) << "walking, record " << i - 1;
    if constexpr (std::is_same_v<List, GlyphList> || std::is_same_v<List, ClusterList>) {
        // Read in blocks: the whole list, the first record, one across the first chunk's end,
        // and the last records.
        const std::size_t n = want.size();
        const std::pair<std::size_t, std::size_t> blocks[] = {{0, n},
                                                              {0, std::min<std::size_t>(n, 1)},
                                                              {n > 4100 ? 4000 : 0, n > 4100 ? 4100 : n},
                                                              {n - std::min<std::size_t>(n, 7), n}};
        for (auto [a, b] : blocks) {
            std::vector<T> got(b - a);
            l.read_into(a, b, got.data());
            for (std::size_t k = a; k < b; ++k) ASSERT_TRUE(same(got[k - a], want[k])) << "in a block, record " << k;
        }
    }
}

Cluster cluster(std::uint32_t i) {
    Cluster c;
    c.start = 3 * i;
    c.end = 3 * i + 1 + i % 3;
    c.adv = 0.5f * float(i % 17);
    c.style = i % 5;
    c.g0 = 2 * i;
    c.g1 = 2 * i + i % 3;
    c.kind = ClKind::Tag(i % 8);
    c.break_after = i % 2 == 0;
    c.dot = i % 7 == 0;
    return c;
}

// A chunk's tables keep every value up to 65,535 of them, made at once, pushed or inserted one by
// one, copied and moved; one more is refused with the list left as it was, and room asked past
// the limit gives the limit.
TEST(ShortList, KeepsEveryValueUpToItsLimit) {
    struct Case {
        const char* name;
        std::size_t n;
    };
    for (const Case& c : std::initializer_list<Case>{{"none", 0},
                                                     {"one", 1},
                                                     {"past a byte", 256},
                                                     {"a chunk's records", 4096},
                                                     {"past 15 bits", 32769},
                                                     {"the most", 65535}}) {
        SCOPED_TRACE(c.name);
        auto value = [](std::size_t i) { return std::uint16_t(i * 40503u + 7); };
        ShortList<std::uint16_t> pushed, inserted;
        std::vector<std::uint16_t> want;
        for (std::size_t i = 0; i < c.n; ++i) {
            pushed.push_back(value(i));
            want.push_back(value(i));
        }
        // Inserted in the middle, at the front and at the end in turn, into the same order.
        std::vector<std::uint16_t> order;
        for (std::size_t i = 0; i < c.n; ++i) {
            const std::size_t at = i % 3 == 0 ? 0 : i % 3 == 1 ? inserted.size() : inserted.size() / 2;
            inserted.insert(at, value(i));
            order.insert(order.begin() + std::ptrdiff_t(at), value(i));
        }
        const ShortList<std::uint16_t> made(want.data(), want.data() + want.size());
        ShortList<std::uint16_t> zeros(c.n);
        ShortList<std::uint16_t> copy = pushed, moved = ShortList<std::uint16_t>(made);
        for (const ShortList<std::uint16_t>* l :
             std::initializer_list<const ShortList<std::uint16_t>*>{&pushed, &made, &copy, &moved}) {
            ASSERT_EQ(l->size(), c.n);
            ASSERT_TRUE(std::equal(l->begin(), l->end(), want.begin(), want.end()));
        }
        EXPECT_EQ(made.capacity(), c.n) << "made at once: allocated at its size";
        ASSERT_EQ(inserted.size(), c.n);
        EXPECT_TRUE(std::equal(inserted.begin(), inserted.end(), order.begin(), order.end()));
        EXPECT_EQ(zeros.size(), c.n);
        EXPECT_TRUE(std::all_of(zeros.begin(), zeros.end(), [](std::uint16_t v) { return v == 0; }));
        if (c.n == ShortList<std::uint16_t>::kMax) {
            EXPECT_THROW(pushed.push_back(1), std::length_error);
            EXPECT_THROW(inserted.insert(0, 1), std::length_error);
            EXPECT_THROW(ShortList<std::uint16_t>(order.data(), order.data() + order.size() + 1), std::length_error);
            ASSERT_EQ(pushed.size(), c.n);
            EXPECT_TRUE(std::equal(pushed.begin(), pushed.end(), want.begin(), want.end()));
            EXPECT_EQ(pushed.back(), value(c.n - 1));
        }
        ShortList<std::uint16_t> roomy;
        roomy.reserve(100000);
        EXPECT_EQ(roomy.capacity(), ShortList<std::uint16_t>::kMax);
    }
}

// Records that fit the compact form and records that do not, side by side.
TEST(ChunkList, ClustersOfEveryShapeReadBackAsStored) {
    std::vector<Cluster> want;
    for (std::uint32_t i = 0; i < 40; ++i) want.push_back(cluster(i));
    Cluster c = cluster(40);
    c.end = c.start + 300;  // a long cluster
    want.push_back(c);
    c = cluster(41);
    c.g1 = c.g0 + 256;  // many glyphs
    want.push_back(c);
    c = cluster(42);
    c.style = 256;
    want.push_back(c);
    c = cluster(43);
    c.kind = ClKind::object_(7);
    c.obj_h = 12.5f;
    c.obj_d = -3;
    want.push_back(c);
    c = cluster(44);
    c.obj_h = -0.0f;  // kept to the bit
    want.push_back(c);
    c = cluster(45);
    c.end = c.start - 1;  // inconsistent input stays what it was
    c.adv = std::numeric_limits<float>::quiet_NaN();
    want.push_back(c);
    c = cluster(46);
    c.start = 0xFFFFFF00u;
    c.end = 0xFFFFFFF0u;
    want.push_back(c);
    for (Cluster& x : want) x.start += 5, x.end += 5;  // the first cluster starts at 5
    c = cluster(47);
    c.start = 1;  // before it
    c.end = 2;
    want.push_back(c);
    c = cluster(48);
    c.start = 70000;  // further from it than the compact form counts
    c.end = 70001;
    c.g0 = c.g1 = 70000;
    want.push_back(c);
    ClusterList l(want);
    expect_list(l, want);

    // Writes turn records from one form into the other and back.
    Cluster wide = want[3];
    wide.kind = ClKind::object_(2);
    l.set(3, wide);
    want[3] = wide;
    l.set(40, cluster(40));
    want[40] = cluster(40);
    l.update(43, [](Cluster& x) { x.obj_d = 4; });
    want[43].obj_d = 4;
    expect_list(l, want);
}

// A chunk keeps its clusters in 8 bytes while they have at most 256 distinct advances, a style
// below 128 and at most 15 glyphs each; past that in 12 bytes, pushed one by one or all at once.
TEST(ChunkList, ClustersPastTheSmallFormReadBackAsStored) {
    struct Case {
        const char* what;
        int at;  // the record that leaves the small form
        void (*change)(Cluster&);
    };
    const Case cases[] = {
        {"the 257th advance", 256, [](Cluster& c) { c.adv = 1000.25f; }},
        {"style 128", 100, [](Cluster& c) { c.style = 128; }},
        {"16 glyphs", 100, [](Cluster& c) { c.g1 = c.g0 + 16; }},
        {"an object", 3, [](Cluster& c) { c.kind = ClKind::object_(1); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        std::vector<Cluster> want;
        for (std::uint32_t i = 0; i < 600; ++i) {
            Cluster c = cluster(i);
            c.adv = float(i % 256) * 0.125f;  // 256 distinct advances
            if (int(i) == k.at) k.change(c);
            want.push_back(c);
        }
        expect_list(ClusterList(want), want);
        ClusterList one;
        for (const Cluster& c : want) one.push_back(c);
        expect_list(one, want);
        // A write that leaves the small form, into a list still in it.
        std::vector<Cluster> fit(want.begin(), want.begin() + k.at);
        ClusterList l(fit);
        fit[0] = want[std::size_t(k.at)];
        fit[0].start = 0;
        fit[0].g0 = 0;
        fit[0].g1 = want[std::size_t(k.at)].g1 - want[std::size_t(k.at)].g0;
        l.set(0, fit[0]);
        expect_list(l, fit);
    }
}

// Clusters that follow one another in the text and the glyphs, as shaping text makes them.
std::vector<Cluster> run_of(std::uint32_t n, std::uint32_t start = 7, std::uint32_t g0 = 3) {
    std::vector<Cluster> out;
    for (std::uint32_t i = 0; i < n; ++i) {
        Cluster c;
        c.start = start;
        c.end = start + 1 + i % 4;
        c.g0 = g0;
        c.g1 = g0 + (i % 9 == 0 ? 0 : 1 + i % 3);
        c.adv = 0.25f * float(i % 40);
        c.style = i % 11 == 0 ? 0x7FF : i % 6;
        c.kind = i % 8 == ClKind::Object ? ClKind::Text : ClKind::Tag(i % 8);
        c.break_after = i % 3 == 0;
        c.dot = i % 5 == 0;
        out.push_back(c);
        start = c.end;
        g0 = c.g1;
    }
    return out;
}

// Clusters that follow one another take under 5 bytes each (pushed one by one, under 8 with
// the room their lists grew), every field read back; one that does
// not fit that form (not where the one before ends, longer than 15 bytes or glyphs, style 2048)
// or a write that moves where one ends turns the chunk to another form, the values unchanged.
TEST(ChunkList, ClustersThatFollowOneAnotherReadBackFromTheirRuns) {
    const std::vector<Cluster> want = run_of(3000);
    ClusterList l(want);
    expect_list(l, want);
    EXPECT_LT(l.bytes(), want.size() * 5);
    ClusterList one;
    for (const Cluster& c : want) one.push_back(c);
    expect_list(one, want);
    EXPECT_LT(one.bytes(), want.size() * 8) << "the 8-byte form, with the room a growing list keeps";
    // A write that keeps where the cluster starts and ends stays in the form.
    std::vector<Cluster> w = want;
    w[100].adv = 0.5f;
    w[100].style = 3;
    w[100].kind = ClKind::Space;
    l.set(100, w[100]);
    expect_list(l, w);
    EXPECT_LT(l.bytes(), want.size() * 5);

    struct Case {
        const char* what;
        void (*change)(Cluster&);
    };
    const Case cases[] = {
        {"a gap in the text", [](Cluster& c) { c.start += 1, c.end += 1; }},
        {"a gap in the glyphs", [](Cluster& c) { c.g0 += 1, c.g1 += 1; }},
        {"16 bytes", [](Cluster& c) { c.end = c.start + 16; }},
        {"16 glyphs", [](Cluster& c) { c.g1 = c.g0 + 16; }},
        {"style 2048", [](Cluster& c) { c.style = 0x800; }},
        {"an object", [](Cluster& c) { c.kind = ClKind::object_(1); }},
    };
    for (const Case& k : cases)
        for (std::size_t at : {0u, 1u, 16u, 17u, 999u}) {
            SCOPED_TRACE(std::string(k.what) + " at " + std::to_string(at));
            std::vector<Cluster> v = run_of(1000);
            k.change(v[at]);
            expect_list(ClusterList(v), v);
            ClusterList pushed;
            for (const Cluster& c : v) pushed.push_back(c);
            expect_list(pushed, v);
            ClusterList written(run_of(1000));
            written.set(at, v[at]);
            expect_list(written, v);
        }
}

// Clusters of text as shaping plain Latin text makes them: one byte and one glyph each, each
// following the one before, in a few styles.
std::vector<Cluster> letters(std::uint32_t n, std::uint32_t start = 11, std::uint32_t g0 = 4) {
    std::vector<Cluster> out;
    for (std::uint32_t i = 0; i < n; ++i) {
        Cluster c;
        c.start = start + i;
        c.end = c.start + 1;
        c.g0 = g0 + i;
        c.g1 = c.g0 + 1;
        c.adv = 0.5f * float(i % 53);
        c.style = i / 50 % 4;
        c.kind = i % 6 == 5 ? ClKind::Space : ClKind::Text;
        c.break_after = i % 6 == 5;
        c.dot = i % 13 == 0;
        out.push_back(c);
    }
    return out;
}

// Such clusters take about 2 bytes each; a cluster of another length or glyph count (a
// ligature, a letter of two bytes, one of no glyph), a gap where a group of 16 starts or a
// style past 7 keeps the values, wherever it comes, made at once, pushed one by one or written
// into a list of letters, and the chunk stays below the 4.5 bytes a cluster of the groups.
TEST(ChunkList, ClustersOfOneByteAndOneGlyphTakeAboutTwoBytesEach) {
    const std::vector<Cluster> want = letters(3000);
    ClusterList l(want);
    expect_list(l, want);
    EXPECT_LT(l.bytes(), want.size() * 22 / 10);
    ClusterList one;
    for (const Cluster& c : want) one.push_back(c);
    expect_list(one, want);

    struct Case {
        const char* what;
        std::size_t more_bytes;  // at most, beyond 2 a cluster, in a list made at once
        void (*change)(std::vector<Cluster>&, std::size_t);
    };
    const Case cases[] = {
        {"a ligature of three letters", 5000,
         [](std::vector<Cluster>& v, std::size_t at) {
             v[at].end += 2;
             for (std::size_t k = at + 1; k < v.size(); ++k) v[k].start += 2, v[k].end += 2;
         }},
        {"a letter of two bytes", 5000,
         [](std::vector<Cluster>& v, std::size_t at) {
             v[at].end += 1;
             for (std::size_t k = at + 1; k < v.size(); ++k) v[k].start += 1, v[k].end += 1;
         }},
        {"a letter of three glyphs", 5000,
         [](std::vector<Cluster>& v, std::size_t at) {
             v[at].g1 += 2;
             for (std::size_t k = at + 1; k < v.size(); ++k) v[k].g0 += 2, v[k].g1 += 2;
         }},
        {"a cluster of no glyph", 5000,
         [](std::vector<Cluster>& v, std::size_t at) {
             v[at].g1 = v[at].g0;
             for (std::size_t k = at + 1; k < v.size(); ++k) v[k].g0 -= 1, v[k].g1 -= 1;
         }},
        {"a gap in the text", 5000,
         [](std::vector<Cluster>& v, std::size_t at) {
             for (std::size_t k = at; k < v.size(); ++k) v[k].start += 3, v[k].end += 3;
         }},
        {"style 8", 3700, [](std::vector<Cluster>& v, std::size_t at) { v[at].style = 8; }},
        {"style 2047", 3700, [](std::vector<Cluster>& v, std::size_t at) { v[at].style = 0x7FF; }},
    };
    for (const Case& k : cases)
        for (std::size_t at : {0u, 1u, 15u, 16u, 17u, 999u, 2999u}) {
            SCOPED_TRACE(std::string(k.what) + " at " + std::to_string(at));
            std::vector<Cluster> v = letters(3000);
            k.change(v, at);
            const ClusterList made(v);
            expect_list(made, v);
            if (std::string(k.what) != "a gap in the text" || at % 16 == 0) {
                EXPECT_LT(made.bytes(), v.size() * 2 + k.more_bytes);
            }
            ClusterList pushed;
            for (const Cluster& c : v) pushed.push_back(c);
            expect_list(pushed, v);
            // A write that keeps where the cluster starts and ends, in place.
            if (v[at].end - v[at].start == 1 && v[at].g1 - v[at].g0 == 1 && v[at].start == want[at].start &&
                v[at].g0 == want[at].g0) {
                ClusterList written(want);
                written.set(at, v[at]);
                std::vector<Cluster> w = want;
                w[at] = v[at];
                expect_list(written, w);
            }
        }
}

// Letters of a paragraph in three styles, as `letters` makes them but with `advances` distinct
// advances.
std::vector<Cluster> words(std::uint32_t n, std::uint32_t advances = 20) {
    std::vector<Cluster> out = letters(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        out[i].adv = 0.5f * float(i % advances);
        out[i].style = i / 40 % 3;
        out[i].dot = false;
    }
    return out;
}

// A chunk made at once of clusters of few distinct codes keeps each cluster's place among them in
// as few bits as their number needs (7 for 80 or 120, 6 for 36, 4 for 9, 3 for 6); one of more than 256
// codes, or too few clusters for it to pay, keeps 2 bytes. Every cluster reads back as it was, and
// a write, an added cluster or a splice gives the same list as one made of the changed clusters.
TEST(ChunkList, ClustersOfFewDistinctCodesTakeAByteEach) {
    struct Case {
        std::uint32_t n, advances;
        double most;  // bytes a cluster, at most
    };
    // 80, 120, 318, 1,125, 36, 9 and 6 distinct codes.
    for (const Case k : {Case{3000, 20, 0.9}, Case{4096, 40, 0.9}, Case{3000, 53, 2.1}, Case{4096, 250, 2.1},
                         Case{40, 20, 8}, Case{4096, 8, 0.8}, Case{4096, 2, 0.55}, Case{4096, 1, 0.42}}) {
        SCOPED_TRACE(std::to_string(k.n) + " clusters of " + std::to_string(k.advances) + " advances");
        const std::vector<Cluster> want = words(k.n, k.advances);
        const ClusterList l(want);
        expect_list(l, want);
        EXPECT_LT(double(l.bytes()), double(want.size()) * k.most + 4 * k.advances + 400);
        for (std::size_t at : {std::size_t(0), std::size_t(17), std::size_t(k.n - 1)}) {
            std::vector<Cluster> w = want;
            w[at].adv = 99.25f;  // a code the chunk does not hold
            w[at].style = 2;
            ClusterList written = l;
            written.set(at, w[at]);
            expect_list(written, w);
            expect_list(l, want);
        }
        ClusterList longer = l;
        Cluster more = want.back();
        more.start = more.end;
        more.end = more.start + 1;
        more.g0 = more.g1;
        more.g1 = more.g0 + 1;
        longer.push_back(more);
        std::vector<Cluster> w = want;
        w.push_back(more);
        expect_list(longer, w);
        const std::vector<Cluster> mid(want.begin() + 5, want.begin() + 9);
        const ClusterList spliced = l.spliced(20, 24, mid, {});
        w = want;
        std::copy(mid.begin(), mid.end(), w.begin() + 20);
        expect_list(spliced, w);
    }
}

// The chunks of clusters made at once on a thread share the advances they index from one palette
// of the thread's instead of a list each, in whatever order their clusters meet them; a palette
// full, a chunk keeps a list of its own until a new palette is begun. Every cluster reads back as
// it was, on the thread and after it ended; a write with a new advance, an added cluster or a
// list added to one chunk leaves the others, and a copy, as they were.
TEST(ChunkList, ChunksMadeAtOnceShareTheirThreadsAdvances) {
    struct Case {
        const char* name;
        std::uint32_t chunks, clusters, distinct;
        std::uint32_t step;  // how far each chunk's advances lie from the one before's
        bool order;          // whether each chunk meets them in another order
    };
    const Case cases[] = {
        {"the same advances", 20, 40, 30, 0, false},
        {"the same advances in other orders", 20, 40, 30, 0, true},
        {"a few new ones a chunk", 40, 50, 30, 3, true},
        {"new ones past a palette, again and again", 60, 40, 40, 40, false},
        {"chunks long enough to narrow", 10, 300, 30, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto made = [&](std::uint32_t k) {
            std::vector<Cluster> v = words(c.clusters, c.distinct);
            for (std::uint32_t i = 0; i < c.clusters; ++i) {
                const std::uint32_t at = c.order ? (i * 7 + k * 3) % c.distinct : i % c.distinct;
                v[i].adv = 0.25f + 0.5f * float(at + k * c.step);
            }
            return v;
        };
        std::vector<ClusterList> lists;
        std::vector<std::vector<Cluster>> want;
        std::size_t own_bytes_seen = 0;
        std::thread maker([&] {
            for (std::uint32_t k = 0; k < c.chunks; ++k) {
                want.push_back(made(k));
                lists.emplace_back(std::span<const Cluster>(want.back()));
            }
            for (std::uint32_t k = 0; k < c.chunks; ++k) expect_list(lists[k], want[k]);
            if (c.step == 0 && c.clusters < 64) {
                // A chunk that shares keeps none of its advances; written to, it keeps those it uses.
                ClusterList own = lists[5];
                own.set(0, own[0]);
                expect_list(own, want[5]);
                own_bytes_seen = own.bytes() - lists[5].bytes();
            }
            // Edits with advances no chunk had, each against a plain list edited alike.
            Cluster odd = want[1][3];
            odd.adv = 1234.5f;
            lists[1].set(3, odd);
            want[1][3] = odd;
            Cluster more = want[2].back();
            more.start = more.end;
            more.end = more.start + 1;
            more.g0 = more.g1;
            more.g1 = more.g0 + 1;
            more.adv = 4321.25f;
            lists[2].push_back(more);
            want[2].push_back(more);
            std::vector<Cluster> tail;
            for (std::uint32_t i = 0; i < 5; ++i) {
                more.start = more.end;
                more.end = more.start + 1;
                more.g0 = more.g1;
                more.g1 = more.g0 + 1;
                more.adv = 99.0f + float(i);
                tail.push_back(more);
            }
            lists[3].append(tail);
            want[3].insert(want[3].end(), tail.begin(), tail.end());
            ClusterList copy = lists[4];
            copy.set(0, odd);
            std::vector<Cluster> copied = want[4];
            copied[0] = odd;
            expect_list(copy, copied);
            for (std::uint32_t k = 0; k < c.chunks; ++k) expect_list(lists[k], want[k]);
        });
        maker.join();
        for (std::uint32_t k = 0; k < c.chunks; ++k) {
            SCOPED_TRACE(k);
            expect_list(lists[k], want[k]);
        }
        if (c.step == 0 && c.clusters < 64) {
            EXPECT_EQ(own_bytes_seen, c.distinct * sizeof(float));
        }
    }
}

// Chunks that share a palette are read, copied, written to and let go on other threads while
// the thread that made them goes on filling it and beginning new ones: each reads back the
// advances it was made with, however far its palette grew after it.
TEST(ChunkList, ChunksAreReadOnOtherThreadsWhileTheirPaletteGrows) {
    constexpr std::uint32_t kChunks = 600, kClusters = 48;
    // Each chunk meets 24 advances, 4 of them new: a palette fills in about 60 chunks.
    auto made = [](std::uint32_t k) {
        std::vector<Cluster> v = words(kClusters, 24);
        for (std::uint32_t i = 0; i < kClusters; ++i) v[i].adv = 0.125f * float((i * 5 + k) % 24 + 4 * k);
        return v;
    };
    std::mutex m;
    std::vector<std::shared_ptr<const ClusterList>> lists;  // guarded by m
    std::vector<std::vector<Cluster>> want(kChunks);
    for (std::uint32_t k = 0; k < kChunks; ++k) want[k] = made(k);
    std::atomic<bool> done{false};
    std::atomic<std::uint32_t> wrong{0}, reads{0};
    std::thread maker([&] {
        for (std::uint32_t k = 0; k < kChunks; ++k) {
            auto l = std::make_shared<const ClusterList>(std::span<const Cluster>(want[k]));
            {
                const std::lock_guard<std::mutex> lock(m);
                lists.push_back(std::move(l));
            }
            // On once the readers read a few more chunks, so that they read while it fills (the
            // count relaxed, to order nothing the readers read before what this thread writes).
            const std::uint32_t then = reads.load(std::memory_order_relaxed);
            while (reads.load(std::memory_order_relaxed) < then + 4) std::this_thread::yield();
        }
        done = true;
    });
    auto reader = [&](std::uint32_t seed) {
        std::vector<ClusterList> kept;
        std::vector<char> copied(kChunks);
        for (bool last = false; !last;) {
            last = done;
            std::vector<std::shared_ptr<const ClusterList>> seen;
            {
                const std::lock_guard<std::mutex> lock(m);
                seen = lists;
            }
            // The newest first: their palette is the one being filled.
            for (std::size_t j = seen.size(); j-- > 0;) {
                const ClusterList& l = *seen[j];
                for (std::size_t i = 0; i < kClusters; ++i) wrong += !same(l[i], want[j][i]);
                reads.fetch_add(1, std::memory_order_relaxed);
                if ((j + seed) % 7 == 0 && !copied[j]) {
                    copied[j] = 1;
                    // A copy written to on this thread takes a list of its own from the palette.
                    ClusterList copy = l;
                    copy.set(j % kClusters, want[j][(j + 1) % kClusters]);
                    wrong += !same(copy[j % kClusters], want[j][(j + 1) % kClusters]);
                    kept.push_back(std::move(copy));
                }
                if (j + 8 < seen.size()) break;
            }
        }
        kept.clear();  // let go here, while or after the maker's thread lets its palette go
    };
    std::thread a(reader, 0), b(reader, 3);
    maker.join();
    a.join();
    b.join();
    EXPECT_EQ(wrong.load(), 0u);
    EXPECT_GT(reads.load(), kChunks);
    ASSERT_EQ(lists.size(), kChunks);
    for (std::uint32_t k = 0; k < kChunks; ++k) {
        SCOPED_TRACE(k);
        expect_list(*lists[k], want[k]);
    }
}

// A chunk of a few hundred distinct glyphs keeps a byte a glyph, and one made at once of at most
// 128 keeps each glyph's place among them in as few bits as their number needs; the 257th distinct
// one, a glyph with offsets or a long id turns it to a wider form with every glyph as it was.
TEST(ChunkList, GlyphsOfFewDistinctIdsTakeAByteEach) {
    std::vector<Glyph> want;
    for (std::uint32_t i = 0; i < 5000; ++i) want.push_back({3 + (i * 7) % 61 * 97, 0, 0});
    GlyphList l(want);
    expect_list(l, want);
    EXPECT_LT(l.bytes(), want.size() * 3 / 4 + 800) << "two chunks of 6 bits a glyph, each with its table of ids";
    GlyphList one;
    for (const Glyph& g : want) one.push_back(g);
    expect_list(one, want);

    // Chunks made at once of 1 to 256 distinct ids: every width of the packed places and the
    // byte a glyph past 128 ids; a write of a known id, of a new one, and an added glyph read
    // back as they were, the list written from left as it was.
    for (const std::uint32_t ids : {1u, 2u, 3u, 5u, 17u, 64u, 65u, 128u, 129u, 256u}) {
        SCOPED_TRACE(std::to_string(ids) + " distinct ids");
        std::vector<Glyph> v;
        for (std::uint32_t i = 0; i < 4096; ++i) v.push_back({7 + (i * 13) % ids * 3, 0, 0});
        const GlyphList made(v);
        expect_list(made, v);
        const std::size_t bits = ids > 128 ? 8 : std::max<std::size_t>(1, std::bit_width(ids - 1));
        EXPECT_LT(made.bytes(), v.size() * bits / 8 + 2 * ids + 120);
        for (std::size_t at : {std::size_t(0), std::size_t(9), std::size_t(4095)}) {
            for (const std::uint32_t gid : {v[(at + 1) % v.size()].gid, 60000u}) {
                std::vector<Glyph> w = v;
                w[at].gid = gid;
                GlyphList written = made;
                written.set(at, w[at]);
                expect_list(written, w);
            }
        }
        std::vector<Glyph> w = v;
        w.push_back({5, 0, 0});
        GlyphList longer = made;
        longer.push_back(w.back());
        expect_list(longer, w);
        w.pop_back();
        w.push_back(v[3]);
        GlyphList again = made;
        again.push_back(w.back());
        expect_list(again, w);
        expect_list(made, v);
    }

    struct Case {
        const char* what;
        Glyph glyph;
    };
    const Case cases[] = {
        {"the 257th id", {0xFFFF, 0, 0}},
        {"offsets", {3, 0.5f, -1}},
        {"a long id", {0x10000, 0, 0}},
    };
    for (const Case& k : cases)
        for (std::size_t at : {0u, 255u, 256u, 4999u}) {
            SCOPED_TRACE(std::string(k.what) + " at " + std::to_string(at));
            // 256 distinct ids before the change, so that one more does not fit.
            std::vector<Glyph> v;
            for (std::uint32_t i = 0; i < 5000; ++i) v.push_back({i % 256, 0, 0});
            std::vector<Glyph> before = v;
            v[at] = k.glyph;
            expect_list(GlyphList(v), v);
            GlyphList pushed;
            for (const Glyph& g : v) pushed.push_back(g);
            expect_list(pushed, v);
            GlyphList written(before);
            written.set(at, k.glyph);
            expect_list(written, v);
        }
}

TEST(ChunkList, GlyphsOfEveryShapeReadBackAsStored) {
    std::vector<Glyph> want;
    for (std::uint32_t i = 0; i < 5000; ++i)
        want.push_back({i % 900, i % 3 == 0 ? 0.0f : float(i % 11) * 0.25f, i % 5 == 0 ? -0.0f : 0.0f});
    GlyphList l(want);
    expect_list(l, want);
    // A glyph id past 16 bits in the middle of a chunk.
    want[4500].gid = 0x12345;
    l.set(4500, want[4500]);
    want.push_back({0x10000, 1, 2});
    l.push_back(want.back());
    expect_list(l, want);
    want[10].dx = std::numeric_limits<float>::infinity();
    l.update(10, [](Glyph& g) { g.dx = std::numeric_limits<float>::infinity(); });
    expect_list(l, want);

    // Bare ids, then a glyph with offsets in a chunk of them, then one of a long id.
    std::vector<Glyph> bare;
    for (std::uint32_t i = 0; i < 300; ++i) bare.push_back({i * 200, 0, 0});
    GlyphList b(bare);
    expect_list(b, bare);
    bare[7] = {3, 0.5f, 0};
    b.set(7, bare[7]);
    bare.push_back({4, 0, -0.0f});
    b.push_back(bare.back());
    expect_list(b, bare);
    bare[8].gid = 0x10001;
    b.set(8, bare[8]);
    expect_list(b, bare);
}

// Splices at random places (inside chunks, at their edges, over several of them, at the ends),
// each from the version before, against a plain list edited the same way; every earlier version
// is checked again at the end, and a write to a version leaves the others alone.
TEST(ChunkList, SplicesAndWritesLeaveEveryOtherVersionAlone) {
    std::uint64_t seed = 99;
    auto next = [&](std::uint64_t n) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return n == 0 ? 0 : (seed >> 33) % n;
    };
    std::vector<Cluster> model;
    for (std::uint32_t i = 0; i < 30000; ++i) model.push_back(cluster(i));
    std::vector<ClusterList> versions{ClusterList(model)};
    std::vector<std::vector<Cluster>> models{model};
    const std::size_t kChunk = ClusterStore::kSize;
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        const ClusterList& last = versions.back();
        const std::size_t n = model.size();
        std::size_t a = 0, len = 0, add = next(4) == 0 ? next(3 * kChunk) : next(40);
        switch (next(5)) {
        case 0:  // at a chunk's edge
            a = std::min(n, kChunk * next(n / kChunk + 1));
            break;
        case 1:  // at an end
            a = next(2) ? n : 0;
            break;
        default:
            a = next(n + 1);
        }
        len = next(3) == 0 ? next(2 * kChunk) : next(30);
        len = std::min(len, n - a);
        const std::int64_t dtext = std::int64_t(next(100)) - 50, dglyph = std::int64_t(next(100)) - 50;
        std::vector<Cluster> mid;
        for (std::size_t i = 0; i < add; ++i) mid.push_back(cluster(std::uint32_t(next(1000))));
        ClusterList now = last.spliced(a, a + len, mid, {dtext, dglyph});
        std::vector<Cluster> edited(model.begin(), model.begin() + std::ptrdiff_t(a));
        edited.insert(edited.end(), mid.begin(), mid.end());
        for (std::size_t k = a + len; k < n; ++k) {
            Cluster c = model[k];
            c.start = std::uint32_t(c.start + dtext);
            c.end = std::uint32_t(c.end + dtext);
            c.g0 = std::uint32_t(c.g0 + dglyph);
            c.g1 = std::uint32_t(c.g1 + dglyph);
            edited.push_back(c);
        }
        if (next(3) == 0 && !edited.empty()) {  // a write into the new version
            const std::size_t k = next(edited.size());
            edited[k].adv += 1;
            now.update(k, [](Cluster& c) { c.adv += 1; });
        }
        expect_list(now, edited);
        if (HasFatalFailure()) return;
        model = std::move(edited);
        versions.push_back(std::move(now));
        models.push_back(model);
    }
    for (std::size_t v = 0; v < versions.size(); ++v) {
        SCOPED_TRACE(v);
        expect_list(versions[v], models[v]);
        if (HasFatalFailure()) return;
    }
    // The chunks stay about their size however the list was edited, so that a list that was
    // edited often is looked up and copied as fast as a fresh one.
    EXPECT_LT(versions.back().bytes(), 2 * ClusterList(models.back()).bytes());
}

// A list's chunks are moved by deltas kept modulo 2^32: clusters at the far end of the 32-bit
// range, moved back by nearly all of it and forth again over several edits (the chunks behind
// each edit adding up its move to theirs), read where the sum of their moves puts them, read
// along, written to (a moved chunk copied out) and spliced again.
TEST(ChunkList, ClustersMovedFarBackAndForthReadWhereTheirMovesPutThem) {
    constexpr std::size_t kN = 3 * ClusterStore::kSize + 100;
    constexpr std::int64_t kTextTop = 0xFFFF'FFFFll - 3 * std::int64_t(kN) - 3;  // the last ends at 2^32 - 1
    constexpr std::int64_t kGlyphTop = 0xFFFF'FFFFll - 2 * std::int64_t(kN) - 3;
    const auto far = [&](std::uint32_t i, std::int64_t text, std::int64_t glyph) {
        Cluster c = cluster(i);
        c.start = std::uint32_t(c.start + text);
        c.end = std::uint32_t(c.end + text);
        c.g0 = std::uint32_t(c.g0 + glyph);
        c.g1 = std::uint32_t(c.g1 + glyph);
        return c;
    };
    std::vector<Cluster> model;
    for (std::uint32_t i = 0; i < kN; ++i) model.push_back(far(i, kTextTop, kGlyphTop));
    ClusterList list(model);
    expect_list(list, model);
    // (where, text move, glyph move): each edit replaces one cluster and moves those after it.
    struct Move {
        std::size_t at;
        std::int64_t text, glyph;
    };
    const Move moves[] = {
        {5, -kTextTop, -kGlyphTop},                           // all but the first few to the start
        {ClusterStore::kSize + 3, 3'000'000'000, 1'000'000},  // the later chunks far along again
        {2 * ClusterStore::kSize + 9, kTextTop - 3'000'000'000, kGlyphTop - 1'000'000},
        {17, 1, 2},
        {3 * ClusterStore::kSize + 50, -1, -2},
    };
    std::int64_t text = 0, glyph = 0;  // the true move of the clusters after the last edit
    for (const Move& m : moves) {
        SCOPED_TRACE(m.at);
        const Cluster fresh = model[m.at];
        ClusterList now = list.spliced(m.at, m.at + 1, std::vector<Cluster>{fresh}, {m.text, m.glyph});
        for (std::size_t k = m.at + 1; k < kN; ++k) {
            Cluster& c = model[k];
            const std::int64_t start = std::int64_t(c.start) + m.text, g0 = std::int64_t(c.g0) + m.glyph;
            ASSERT_TRUE(start >= 0 && start + 3 <= 0xFFFF'FFFFll && g0 >= 0 && g0 + 2 <= 0xFFFF'FFFFll);
            c = far(std::uint32_t(k), start - 3 * std::int64_t(k), g0 - 2 * std::int64_t(k));
        }
        text += m.text;
        glyph += m.glyph;
        expect_list(now, model);
        if (HasFatalFailure()) return;
        list = std::move(now);
    }
    EXPECT_EQ(text, 0);  // the last clusters are back where they started
    EXPECT_GT(model.back().end, 0xFFFF'FFF0u);
    // A write into a moved chunk takes it with its records moved.
    list.update(kN - 7, [](Cluster& c) { c.adv += 1; });
    model[kN - 7].adv += 1;
    expect_list(list, model);
}

// What a copy costs: the list of chunks, not the records.
TEST(ChunkList, AnEditSharesTheChunksItDidNotTouch) {
    std::vector<Glyph> model(100000, Glyph{7, 0, 0});
    const GlyphList whole(model);
    const GlyphList edited = whole.spliced(50000, 50001, std::vector<Glyph>{{8, 0, 0}, {9, 0, 0}}, {});
    EXPECT_EQ(edited.size(), 100001u);
    EXPECT_EQ(edited[50000].gid, 8u);
    EXPECT_EQ(edited[50002].gid, 7u);
    EXPECT_GT(Testing::shared_with(edited, whole), 100000u - 3 * GlyphStore::kSize);
    // A write copies the one chunk it changes.
    GlyphList copy = edited;
    EXPECT_EQ(Testing::shared_with(copy, edited), edited.size());
    copy.set(10, Glyph{1, 0, 0});
    EXPECT_EQ(edited[10].gid, 7u);
    EXPECT_EQ(copy[10].gid, 1u);
    EXPECT_GE(Testing::shared_with(copy, edited), edited.size() - GlyphStore::kSize);
}

}  // namespace
}  // namespace quirewell::layout::para
