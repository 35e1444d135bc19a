#pragma once
// The records a paragraph layout holds one or more of per character, glyphs and clusters, and
// the compact forms their chunks keep them in (`ChunkList`): a cluster in about 1, 2, 3.5, 8 or 12
// bytes and a glyph in 1, 2 or 4 when their values fit, each whole when they do not.
//
// As lists of whole records (a cluster's offsets in 64 bits), the clusters of the 5,228 pages of
// bench's 5,000-page document took 148.4 KiB a page where the chunks take 3.8, and the glyphs 31.8
// where they take 2.5: four and a half times the whole process's peak of 33.0 KiB a page, and
// that peak once more.
#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <new>
#include <optional>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

#include "layout/para/adv_list.hpp"
#include "layout/para/chunk_list.hpp"
#include "layout/para/short_list.hpp"
#include "layout/para/side_list.hpp"

namespace quirewell::layout::para {

// Empties a list and lets its memory go (`v = {}` keeps it).
template <class V>
void release(V& v) {
    V().swap(v);
}

struct Glyph {
    std::uint32_t gid = 0;
    float dx = 0;  // from the pen position of its cluster
    float dy = 0;
    bool operator==(const Glyph&) const = default;
};

// What a cluster is; `Object` carries the object index.
struct ClKind {
    enum Tag : std::uint8_t { Text, Space, Tab, LineBreak, PageBreak, ColumnBreak, Object, Marker };
    std::uint32_t object = 0;  // for `Object`
    Tag tag = Text;

    ClKind() = default;
    ClKind(Tag t) : tag(t) {}  // NOLINT: implicit by design
    static ClKind object_(std::uint32_t index) {
        ClKind k(Object);
        k.object = index;
        return k;
    }
    bool operator==(const ClKind& o) const { return tag == o.tag && (tag != Object || object == o.object); }
    bool operator==(Tag t) const { return tag == t; }
    bool is_break() const { return tag == LineBreak || tag == PageBreak || tag == ColumnBreak; }
};

// Offsets of 32 bits: a paragraph's text stays below 4 GiB. In 64 bits they took the peak of
// laying out a paragraph of four million characters from 530.6 MB to 561.3 MB (5.8 %).
struct Cluster {
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    float adv = 0;
    ClKind kind;
    std::uint32_t style = 0;
    std::uint32_t g0 = 0;
    std::uint32_t g1 = 0;
    bool break_after = false;
    float obj_h = 0;
    float obj_d = 0;
    bool dot = false;
};

// A chunk of clusters. Most clusters are short, of few glyphs, in one of few styles and not
// objects, and lie near the chunk's first one in the text and in the glyphs; their advances
// repeat, and each starts in the text and in the glyphs where the one before it ends. While
// every cluster of a chunk is such, of at most 15 bytes and 15 glyphs, and the chunk has at
// most 256 distinct advances, a cluster takes 2 bytes (its advance an index into the chunk's
// list of them, its kind, flags and the low bits of its style; the style's high bits take a
// byte more in a chunk with a style past 7). Most clusters of text are one byte shown by one
// glyph: while every cluster of the chunk is, that is all it keeps; after that each group of
// 16 takes a record of 24 bytes: where the group starts and the lengths of its clusters,
// whose sums give where each starts. A chunk made at once in the run form whose clusters show
// few distinct 2-byte codes (a paragraph of one language in a few styles shows a few dozen)
// keeps each code once and per cluster its place among them, in as few bits as their number
// needs (6 for a few dozen); writing to the chunk or
// adding to it gives every cluster its 2 bytes again. After that,
// while clusters need not follow one another, a cluster takes 8 bytes; after that 12, and the
// others are kept whole beside them. Offsets count from the chunk's first cluster; the delta
// moves text offsets and glyph indexes.
struct ClusterStore {
    using Value = Cluster;
    // Kept modulo 2^32, as the 32-bit offsets and indexes it moves are: a record moved by the
    // sum of deltas reads as one moved by each in turn, and a list's part is 24 bytes, not 32.
    struct Delta {
        std::uint32_t text = 0;
        std::uint32_t glyph = 0;
        Delta() = default;
        Delta(std::int64_t t, std::int64_t g) : text(std::uint32_t(t)), glyph(std::uint32_t(g)) {}
        Delta operator+(const Delta& o) const { return {text + o.text, glyph + o.glyph}; }
    };
    static constexpr std::size_t kSize = 4096;

    struct Packed {
        float adv;
        std::uint16_t start;  // from `text0`; for a whole one: its index in `whole`
        std::uint16_t g0;     // from `glyph0`
        std::uint8_t len;
        std::uint8_t glyphs;
        std::uint8_t style;
        std::uint8_t bits;  // tag, break_after << 3, dot << 4, whole << 5
    };
    static_assert(sizeof(Packed) == 12);
    static_assert(kSize <= 0xFFFF);
    // The run form: a group of 16 clusters, the text and glyph offset of its first one and the
    // 4-bit byte and glyph counts of each; per cluster its advance index, then tag 3,
    // break_after 1, dot 1 and the low 3 bits of the style, whose high 8 are in `high` (empty
    // while every style is below 8). `groups` is empty while every cluster is one byte and one
    // glyph and each follows the one before it from the chunk's first.
    struct Group {
        std::uint64_t lens = 0;
        std::uint64_t glyphs = 0;
        std::uint16_t start = 0;
        std::uint16_t g0 = 0;
    };
    using Code = std::uint16_t;
    // The record is 64 bytes, held with its count in a block of the allocator's of 80: the small
    // members sit in the tail padding of the lists before them, and where the last cluster of the
    // run form ends is read from its group (`run_ends`).
    //
    // Each cluster's code; or, in the narrow form (`narrow_bits` set), read as bytes: the distinct
    // codes (`narrow_codes` of them, 2 bytes each, low byte first), then each cluster's place
    // among them in `narrow_bits` bits (as few as the number of codes needs), packed low bits
    // first, and at least a byte of padding (a place is read as two bytes).
    [[no_unique_address]] ShortList<Code> codes;
    std::uint32_t text0 = 0;  // the first cluster's start and glyph
    // The 8-byte form, low bits first: advance index 8, start 16, g0 16, length 8, glyphs 4,
    // tag 3, break_after 1, dot 1, style 7. A chunk made at once in the run form shares them with
    // the other chunks made on its thread (`AdvList`); writing to it or adding to it gives it a
    // list of its own first (`own_advs`).
    [[no_unique_address]] AdvList advs;
    std::uint32_t glyph0 = 0;
    SideList<Group> groups;  // most chunks have none
    SideList<std::uint8_t> high;
    // The 8-byte and 12-byte forms, which few chunks take, in one allocation made with the first
    // of them.
    struct Wide {
        std::vector<std::uint64_t> small;
        std::vector<Packed> items;  // instead of `small`, once a cluster did not fit it
        std::vector<Cluster> whole;
    };
    std::unique_ptr<Wide> wide;
    // Which parts of the run form are in use: none while every cluster is one byte and one
    // glyph, follows the one before and has a style below 8.
    static constexpr std::uint8_t kGrouped = 1, kHigh = 2;
    std::uint8_t shape = 0;
    std::uint8_t narrow_bits = 0;
    std::uint16_t narrow_codes = 0;
    std::uint16_t narrow_n = 0;  // the clusters of the narrow form

    ClusterStore() = default;
    ClusterStore(const ClusterStore& o)
        : codes(o.codes),
          text0(o.text0),
          advs(o.advs),
          glyph0(o.glyph0),
          groups(o.groups),
          high(o.high),
          wide(o.wide ? std::make_unique<Wide>(*o.wide) : nullptr),
          shape(o.shape),
          narrow_bits(o.narrow_bits),
          narrow_codes(o.narrow_codes),
          narrow_n(o.narrow_n) {}
    ClusterStore& operator=(const ClusterStore& o) {
        if (this != &o) *this = ClusterStore(o);
        return *this;
    }
    ClusterStore(ClusterStore&&) noexcept = default;
    ClusterStore& operator=(ClusterStore&&) noexcept = default;
    ~ClusterStore() = default;

    std::size_t size() const {
        return !codes.empty()      ? (narrow_bits ? std::size_t(narrow_n) : codes.size())
               : !wide             ? 0
               : r().items.empty() ? r().small.size()
                                   : r().items.size();
    }
    void reserve(std::size_t n) { codes.reserve(n); }
    std::size_t bytes() const {
        return groups.heap_bytes() + codes.capacity() * sizeof(Code) + high.heap_bytes() + advs.own_bytes() +
               (wide ? sizeof(Wide) + wide->small.capacity() * sizeof(std::uint64_t) +
                           wide->items.capacity() * sizeof(Packed) + wide->whole.capacity() * sizeof(Cluster)
                     : 0);
    }
    // Records [i, i + n) moved by d, each built in place in `out` (records there are
    // overwritten).
    void get_into(std::size_t i, std::size_t n, const Delta& d, Cluster* out) const {
        static_assert(std::is_trivially_destructible_v<Cluster>);
        for (std::size_t k = 0; k < n; ++k) ::new (static_cast<void*>(out + k)) Cluster(get(i + k, d));
    }
    // Record i, moved by d; built in place in the caller's record (a copy of one just built,
    // field by field, waits for the stores to land). The run and 8-byte forms are read inline.
    Cluster get(std::size_t i, const Delta& d) const {
        Cluster c;
        if (!codes.empty()) {
            const Code k = code_at(i);
            c.adv = advs[k & 0xFF];
            c.kind.tag = ClKind::Tag(k >> 8 & 7);
            c.break_after = (k & 0x800) != 0;
            c.dot = (k & 0x1000) != 0;
            c.style = std::uint32_t(k >> 13);
            if (shape != kGrouped) {
                if (shape & kHigh) c.style |= std::uint32_t(high[i]) << 3;
                if (!(shape & kGrouped)) {
                    c.start = std::uint32_t(text0 + i + d.text);
                    c.end = c.start + 1;
                    c.g0 = std::uint32_t(glyph0 + i + d.glyph);
                    c.g1 = c.g0 + 1;
                    return c;
                }
            }
            const Group& g = groups[i >> 4];
            const unsigned j = unsigned(i & 15) * 4;
            const std::uint64_t before = j == 0 ? 0 : ~std::uint64_t{0} >> (64 - j);
            c.start = std::uint32_t(text0 + g.start + nibble_sum(g.lens & before) + d.text);
            c.end = c.start + std::uint32_t(g.lens >> j & 15);
            c.g0 = std::uint32_t(glyph0 + g.g0 + nibble_sum(g.glyphs & before) + d.glyph);
            c.g1 = c.g0 + std::uint32_t(g.glyphs >> j & 15);
            return c;
        }
        if (!wide->items.empty()) return get_packed(i, d);
        const std::uint64_t v = wide->small[i];
        c.adv = advs[v & 0xFF];
        c.start = std::uint32_t(text0 + std::uint32_t(v >> 8 & 0xFFFF) + d.text);
        c.end = c.start + std::uint32_t(v >> 40 & 0xFF);
        c.g0 = std::uint32_t(glyph0 + std::uint32_t(v >> 24 & 0xFFFF) + d.glyph);
        c.g1 = c.g0 + std::uint32_t(v >> 48 & 0xF);
        c.kind.tag = ClKind::Tag(v >> 52 & 7);
        c.break_after = (v >> 55 & 1) != 0;
        c.dot = (v >> 56 & 1) != 0;
        c.style = std::uint32_t(v >> 57);
        return c;
    }
    void push(const Cluster& c) {
        own_advs();
        if (narrow_bits) widen(1);
        if (size() == 0) {
            text0 = c.start;
            glyph0 = c.g0;
        }
        if (in_run()) {
            if (push_run(c, [&](float a) { return adv_index(a); })) return;
            leave_run(1);
        }
        if (r().items.empty()) {
            if (const auto v = pack_small(c, [&](float a) { return adv_index(a); })) return w().small.push_back(*v);
            to_items(1);
        }
        const Packed p = pack(c, 0xFFFF);
        w().items.push_back(p);
    }
    // Pushes each, the advances looked up in a table made for the call.
    void append(std::span<const Cluster> cs) {
        if (cs.empty()) return;
        own_advs();
        if (narrow_bits) widen(cs.size());
        if (size() == 0) {
            text0 = cs.front().start;
            glyph0 = cs.front().g0;
        }
        std::size_t i = 0;
        if (in_run()) {
            const bool fresh = codes.empty() && advs.empty();
            AdvTable table(advs);
            codes.reserve(codes.size() + cs.size());
            for (; i < cs.size(); ++i)
                if (!push_run(cs[i], [&](float a) { return table.index(a); })) break;
            if (i == cs.size() && fresh && share_advs(table)) return narrow_if_it_pays();
            table.flush();
            if (i == cs.size()) return narrow_if_it_pays();
            leave_run(cs.size() - i);
        }
        if (r().items.empty()) {
            AdvTable table(advs);
            auto& small = w().small;
            small.reserve(small.size() + cs.size());
            for (; i < cs.size(); ++i) {
                const auto v = pack_small(cs[i], [&](float a) { return table.index(a); });
                if (!v) break;
                small.push_back(*v);
            }
            table.flush();
            if (i == cs.size()) return;
            to_items(cs.size() - i);
        }
        for (; i < cs.size(); ++i) {
            const Packed p = pack(cs[i], 0xFFFF);
            w().items.push_back(p);
        }
    }
    void set(std::size_t i, const Cluster& c) {
        own_advs();
        if (narrow_bits) widen(0);
        if (!codes.empty()) {
            // In place when it starts and ends where the one there does; else the chunk leaves
            // the run form.
            const Cluster was = get(i, {});
            if (c.start == was.start && c.end == was.end && c.g0 == was.g0 && c.g1 == was.g1 && fits_run(c))
                if (const auto k = adv_index(c.adv)) {
                    codes[i] = code(c, *k);
                    set_high(i, c.style);
                    return;
                }
            leave_run(0);
        }
        if (r().items.empty()) {
            if (const auto v = pack_small(c, [&](float a) { return adv_index(a); })) {
                w().small[i] = *v;
                return;
            }
            to_items(0);
        }
        const Packed was = wide->items[i];
        const Packed p = pack(c, (was.bits & 0x20) ? was.start : 0xFFFF);
        wide->items[i] = p;
    }
    static bool none(const Delta& d) { return d.text == 0 && d.glyph == 0; }

private:
    Code code_at(std::size_t i) const {
        if (!narrow_bits) return codes[i];
        const auto* p = reinterpret_cast<const std::uint8_t*>(codes.data());
        const std::size_t bit = i * narrow_bits;
        const std::uint8_t* q = p + 2 * std::size_t(narrow_codes) + (bit >> 3);
        const unsigned place = (unsigned(q[0] | q[1] << 8) >> (bit & 7)) & ((1u << narrow_bits) - 1);
        return Code(p[2 * place] | p[2 * place + 1] << 8);
    }
    // The advances of a chunk just made in the run form (`t`, whose places its codes hold) shared
    // from this thread's palette, the codes given their places there; false when the palette has
    // no room for them now.
    template <class Table>  // AdvTable, declared below
    bool share_advs(const Table& t) {
        std::array<std::uint8_t, AdvList::kPalette> places;
        if (!advs.share(t.vals.data(), t.n, places.data())) return false;
        bool same = true;
        for (std::size_t j = 0; j < t.n; ++j) same = same && places[j] == j;
        if (!same)
            for (Code& c : codes) c = Code((c & 0xFF00) | places[c & 0xFF]);
        return true;
    }
    // A list of its own of the advances the codes use, in the order they are met, the codes
    // renumbered into it (in the narrow form its distinct codes), when it shares a palette's.
    void own_advs() {
        if (!advs.shared()) return;
        std::array<std::int16_t, AdvList::kPalette> to;
        to.fill(-1);
        std::array<float, AdvList::kPalette> vals;
        std::size_t n = 0;
        auto renumber = [&](Code c) {
            const unsigned k = c & 0xFF;
            if (to[k] < 0) {
                to[k] = std::int16_t(n);
                vals[n++] = advs[k];
            }
            return Code((c & 0xFF00) | unsigned(to[k]));
        };
        if (narrow_bits) {
            auto* p = reinterpret_cast<std::uint8_t*>(codes.data());
            for (std::size_t j = 0; j < narrow_codes; ++j) {
                const Code c = renumber(Code(p[2 * j] | p[2 * j + 1] << 8));
                p[2 * j] = std::uint8_t(c & 0xFF);
                p[2 * j + 1] = std::uint8_t(c >> 8);
            }
        } else {
            for (Code& c : codes) c = renumber(c);
        }
        advs.assign(vals.data(), vals.data() + n);
    }
    // Each code once and at most a byte a cluster, when the chunk holds enough clusters of at
    // most 256 distinct codes for that to take fewer bytes (and an allocation's worth) than 2 a
    // cluster.
    void narrow_if_it_pays() {
        const std::size_t n = codes.size();
        if (n < 64 || n > 0xFFFF) return;
        std::array<Code, 256> vals;
        std::array<std::uint16_t, 512> slots{};  // 0: none, else the code's place + 1
        std::size_t k = 0;
        for (const Code c : codes) {
            std::size_t h = (std::uint32_t(c) * 0x9E3779B1u) >> 23;
            while (slots[h] != 0 && vals[slots[h] - 1] != c) h = (h + 1) & 511;
            if (slots[h] != 0) continue;
            if (k == 256 || 2 * (k + 1) + 32 > n) return;
            vals[k++] = c;
            slots[h] = std::uint16_t(k);
        }
        const unsigned bits = std::max(1u, unsigned(std::bit_width(unsigned(k - 1))));
        ShortList<Code> all((2 * k + (n * bits + 7) / 8 + 2) / 2);
        auto* out = reinterpret_cast<std::uint8_t*>(all.data());
        for (std::size_t j = 0; j < k; ++j) {
            out[2 * j] = std::uint8_t(vals[j] & 0xFF);
            out[2 * j + 1] = std::uint8_t(vals[j] >> 8);
        }
        std::uint8_t* places = out + 2 * k;
        for (std::size_t j = 0; j < n; ++j) {
            const Code c = codes[j];
            std::size_t h = (std::uint32_t(c) * 0x9E3779B1u) >> 23;
            while (vals[slots[h] - 1] != c) h = (h + 1) & 511;
            const unsigned place = unsigned(slots[h] - 1);
            const std::size_t bit = j * bits;
            const unsigned v = place << (bit & 7);
            places[bit >> 3] = std::uint8_t(places[bit >> 3] | (v & 0xFF));
            places[(bit >> 3) + 1] = std::uint8_t(places[(bit >> 3) + 1] | v >> 8);
        }
        codes = std::move(all);
        narrow_codes = std::uint16_t(k);
        narrow_bits = std::uint8_t(bits);
        narrow_n = std::uint16_t(n);
    }
    // Back to 2 bytes a cluster, with room for `more`.
    void widen(std::size_t more) {
        const std::size_t n = size();
        ShortList<Code> all;
        all.reserve(n + more);
        for (std::size_t j = 0; j < n; ++j) all.push_back(code_at(j));
        codes = std::move(all);
        narrow_codes = 0;
        narrow_bits = 0;
        narrow_n = 0;
    }
    // The sum of the 16 four-bit fields of v.
    static std::uint32_t nibble_sum(std::uint64_t v) {
        constexpr std::uint64_t kLow = 0x0F0F0F0F0F0F0F0Full;
        v = (v & kLow) + (v >> 4 & kLow);
        return std::uint32_t((v * 0x0101010101010101ull) >> 56);
    }
    // The wide forms, to read (empty ones when there are none) and to write (made when none).
    const Wide& r() const { return wide ? *wide : kNoWide; }
    Wide& w() {
        if (!wide) wide = std::make_unique<Wide>();
        return *wide;
    }
    inline static constinit const Wide kNoWide{};
    bool in_run() const { return !wide || (wide->small.empty() && wide->items.empty()); }
    bool fits_run(const Cluster& c) const {
        return near_first(c) && c.end - c.start <= 15 && c.g1 - c.g0 <= 15 && c.style <= 0x7FF;
    }
    static Code code(const Cluster& c, std::uint8_t adv) {
        return Code(adv | unsigned(c.kind.tag) << 8 | (c.break_after ? 0x800u : 0u) | (c.dot ? 0x1000u : 0u) |
                    (c.style & 7) << 13);
    }
    // The high bits of cluster i's style (the list made when the first one is not 0).
    void set_high(std::size_t i, std::uint32_t style) {
        if (style > 7 && !(shape & kHigh)) {
            high.assign(codes.size(), 0);
            shape |= kHigh;
        }
        if (shape & kHigh) high[i] = std::uint8_t(style >> 3);
    }
    // Adds the cluster in the run form; false when it does not fit it (nothing added).
    template <class Index>
    bool push_run(const Cluster& c, Index&& index) {
        const std::size_t n = codes.size();
        if (!fits_run(c)) return false;
        if (n % 16 != 0) {
            const auto [end, g1] = run_ends();
            if (c.start != end || c.g0 != g1) return false;
        }
        const auto k = index(c.adv);
        if (!k) return false;
        // The common shapes first: grouped clusters of low styles, and clusters that follow.
        if (shape == kGrouped && c.style < 8) {
            if (n % 16 == 0) groups.push_back({0, 0, std::uint16_t(c.start - text0), std::uint16_t(c.g0 - glyph0)});
            Group& g = groups.back();
            const unsigned j = unsigned(n % 16) * 4;
            g.lens |= std::uint64_t(c.end - c.start) << j;
            g.glyphs |= std::uint64_t(c.g1 - c.g0) << j;
            codes.push_back(code(c, *k));
            return true;
        }
        const bool follows = c.end - c.start == 1 && c.g1 - c.g0 == 1 && c.start - text0 == n && c.g0 - glyph0 == n;
        if (shape == 0 && follows && c.style < 8) {
            codes.push_back(code(c, *k));
            return true;
        }
        if (!(shape & kGrouped) && !follows) {
            // The groups of the clusters so far, each of which followed the one before.
            groups.reserve((std::max(codes.capacity(), n + 1) + 15) / 16);
            for (std::size_t at = 0; at < n; at += 16) {
                const unsigned filled = unsigned(std::min<std::size_t>(n - at, 16)) * 4;
                const std::uint64_t ones = 0x1111111111111111ull & (~std::uint64_t{0} >> (64 - filled));
                groups.push_back({ones, ones, std::uint16_t(at), std::uint16_t(at)});
            }
            shape |= kGrouped;
        }
        if (shape & kGrouped) {
            if (n % 16 == 0) groups.push_back({0, 0, std::uint16_t(c.start - text0), std::uint16_t(c.g0 - glyph0)});
            Group& g = groups.back();
            const unsigned j = unsigned(n % 16) * 4;
            g.lens |= std::uint64_t(c.end - c.start) << j;
            g.glyphs |= std::uint64_t(c.g1 - c.g0) << j;
        }
        codes.push_back(code(c, *k));
        if (c.style > 7 || (shape & kHigh)) {
            high.reserve(codes.capacity());
            if (!(shape & kHigh)) high.assign(n, 0);
            high.push_back(std::uint8_t(c.style >> 3));
            shape |= kHigh;
        }
        return true;
    }
    // Where the last cluster of the run form ends in the text and in the glyphs: after the
    // lengths of its group, or one after the other from the chunk's first while they follow.
    std::pair<std::uint32_t, std::uint32_t> run_ends() const {
        if (!(shape & kGrouped)) return {std::uint32_t(text0 + codes.size()), std::uint32_t(glyph0 + codes.size())};
        const Group& g = groups.back();
        return {std::uint32_t(text0 + g.start + nibble_sum(g.lens)),
                std::uint32_t(glyph0 + g.g0 + nibble_sum(g.glyphs))};
    }
    // From the run form to the 8-byte one (or the 12-byte one), with room for `more`.
    void leave_run(std::size_t more) {
        std::vector<Cluster> all;
        all.reserve(codes.size());
        for (std::size_t k = 0; k < codes.size(); ++k) all.push_back(get(k, {}));
        groups.clear();
        release(codes);
        high.clear();
        shape = 0;
        if (all.size() + more > 0) w().small.reserve(all.size() + more);
        for (const Cluster& c : all) {
            if (r().items.empty()) {
                if (const auto v = pack_small(c, [&](float a) { return adv_index(a); })) {
                    w().small.push_back(*v);
                    continue;
                }
                to_items(all.size() + more);
            }
            const Packed p = pack(c, 0xFFFF);
            w().items.push_back(p);
        }
    }
    [[gnu::noinline]] Cluster get_packed(std::size_t i, const Delta& d) const {
        Cluster c;
        if (const Packed& p = wide->items[i]; p.bits & 0x20) {
            c = wide->whole[p.start];
        } else {
            c.start = text0 + p.start;
            c.end = c.start + p.len;
            c.adv = p.adv;
            c.style = p.style;
            c.g0 = glyph0 + p.g0;
            c.g1 = c.g0 + p.glyphs;
            c.kind.tag = ClKind::Tag(p.bits & 7);
            c.break_after = (p.bits & 8) != 0;
            c.dot = (p.bits & 16) != 0;
        }
        c.start = std::uint32_t(c.start + d.text);
        c.end = std::uint32_t(c.end + d.text);
        c.g0 = std::uint32_t(c.g0 + d.glyph);
        c.g1 = std::uint32_t(c.g1 + d.glyph);
        return c;
    }
    static std::uint32_t bits_of(float f) { return std::bit_cast<std::uint32_t>(f); }
    // Where each advance of `advs` is, by a hash of its bits (0: none, else index + 1). The
    // advances it adds go to `advs` at `flush`, in a list of their size.
    struct AdvTable {
        AdvList& advs;
        std::array<float, 256> vals;
        std::size_t n = 0;
        std::array<std::uint16_t, 512> slots{};
        explicit AdvTable(AdvList& a) : advs(a) {
            for (float f : advs) place(f);
        }
        static std::size_t hash(float f) { return (bits_of(f) * 0x9E3779B1u) >> 23; }
        std::size_t find_slot(float f) const {
            std::size_t h = hash(f);
            while (slots[h] != 0 && bits_of(vals[slots[h] - 1]) != bits_of(f)) h = (h + 1) & 511;
            return h;
        }
        void place(float f) {
            const std::size_t h = find_slot(f);
            vals[n++] = f;
            slots[h] = std::uint16_t(n);
        }
        std::optional<std::uint8_t> index(float f) {
            const std::size_t h = find_slot(f);
            if (slots[h] != 0) return std::uint8_t(slots[h] - 1);
            if (n >= 256) return std::nullopt;
            vals[n++] = f;
            slots[h] = std::uint16_t(n);
            return std::uint8_t(n - 1);
        }
        void flush() {
            if (n == advs.size()) return;
            advs.assign(vals.data(), vals.data() + n);
        }
    };
    bool near_first(const Cluster& c) const {
        return c.start >= text0 && c.start - text0 <= 0xFFFF && c.g0 >= glyph0 && c.g0 - glyph0 <= 0xFFFF &&
               c.end >= c.start && c.end - c.start <= 0xFF && c.g1 >= c.g0 && c.kind.object == 0 &&
               bits_of(c.obj_h) == 0 && bits_of(c.obj_d) == 0;
    }
    // The advance's index in `advs`, added when new; none when the list is full.
    std::optional<std::uint8_t> adv_index(float f) {
        for (std::size_t k = 0; k < advs.size(); ++k)
            if (bits_of(advs[k]) == bits_of(f)) return std::uint8_t(k);
        if (advs.size() >= 256) return std::nullopt;
        advs.push_back(f);
        return std::uint8_t(advs.size() - 1);
    }
    // The 8-byte form, none when the cluster does not fit it; `index` gives the advance's.
    template <class Index>
    std::optional<std::uint64_t> pack_small(const Cluster& c, Index&& index) const {
        if (!near_first(c) || c.g1 - c.g0 > 0xF || c.style > 0x7F) return std::nullopt;
        const auto k = index(c.adv);
        if (!k) return std::nullopt;
        return std::uint64_t(*k) | std::uint64_t(c.start - text0) << 8 | std::uint64_t(c.g0 - glyph0) << 24 |
               std::uint64_t(c.end - c.start) << 40 | std::uint64_t(c.g1 - c.g0) << 48 |
               std::uint64_t(c.kind.tag) << 52 | std::uint64_t(c.break_after) << 55 | std::uint64_t(c.dot) << 56 |
               std::uint64_t(c.style) << 57;
    }
    // From the 8-byte form to the 12-byte one, with room for `more`.
    void to_items(std::size_t more) {
        std::vector<Packed> all;
        all.reserve(std::max(r().small.capacity(), r().small.size() + more));
        for (std::size_t k = 0; k < r().small.size(); ++k) all.push_back(pack(get(k, {}), 0xFFFF));
        w().items = std::move(all);
        release(wide->small);
        release(advs);
    }
    // `slot`: the place in `whole` the cluster had, if any.
    Packed pack(const Cluster& c, std::uint16_t slot) {
        const bool fits = near_first(c) && c.g1 - c.g0 <= 0xFF && c.style <= 0xFF;
        const std::uint8_t bits = std::uint8_t(c.kind.tag | (c.break_after ? 8 : 0) | (c.dot ? 16 : 0));
        if (fits)
            return {c.adv,
                    std::uint16_t(c.start - text0),
                    std::uint16_t(c.g0 - glyph0),
                    std::uint8_t(c.end - c.start),
                    std::uint8_t(c.g1 - c.g0),
                    std::uint8_t(c.style),
                    bits};
        if (slot == 0xFFFF) {
            slot = std::uint16_t(w().whole.size());
            w().whole.push_back(c);
        } else {
            w().whole[slot] = c;
        }
        return {0, slot, 0, 0, 0, 0, std::uint8_t(bits | 0x20)};
    }
};

// A chunk of glyphs. Their offsets from the pen are mostly zero and repeat, and a paragraph
// shows few distinct glyphs: while every glyph of the chunk has a 16-bit id and no offsets and
// the chunk has at most 256 distinct ids, a glyph takes a byte, its id's place in the chunk's
// list of them; after that 2 bytes, its id; after that 4, its id and 0 for no offsets or the
// place after its offsets in the chunk's list of them. A chunk with a glyph that does not fit
// keeps every glyph whole.
struct GlyphStore {
    using Value = Glyph;
    struct Delta {
        Delta operator+(const Delta&) const { return {}; }
    };
    static constexpr std::size_t kSize = 4096;

    // While every glyph is a bare id of few: each glyph's place in the chunk's list of its
    // distinct ids, then that list (`narrow_ids` of them, 2 bytes each, low byte first). A chunk
    // made at once packs it (`packed_bits` set): the list first, then each glyph's place in as
    // few bits as the number of ids needs, low bits first, and a byte of padding (a place is read
    // as two bytes); writing to it or adding to it gives every glyph its byte again.
    // The counts sit in the list's tail padding: the record is 32 bytes, held with its count in a
    // block of the allocator's of 48.
    [[no_unique_address]] ShortList<std::uint8_t> narrow;
    std::uint16_t narrow_ids = 0;
    std::uint16_t packed_n = 0;  // the glyphs of the packed form
    // The forms few chunks take, in one allocation made with the first of them.
    struct Wide {
        std::vector<std::uint16_t> ids;    // while every glyph is a bare id
        std::vector<std::uint32_t> items;  // id | offsets index + 1 << 16
        std::vector<std::pair<float, float>> offsets;
        std::vector<Glyph> whole;  // instead of `items`, when a glyph did not fit
        bool operator==(const Wide&) const = default;
    };
    std::unique_ptr<Wide> wide;
    std::uint8_t packed_bits = 0;

    GlyphStore() = default;
    GlyphStore(const GlyphStore& o)
        : narrow(o.narrow),
          narrow_ids(o.narrow_ids),
          packed_n(o.packed_n),
          wide(o.wide ? std::make_unique<Wide>(*o.wide) : nullptr),
          packed_bits(o.packed_bits) {}
    GlyphStore& operator=(const GlyphStore& o) {
        if (this != &o) *this = GlyphStore(o);
        return *this;
    }
    GlyphStore(GlyphStore&&) noexcept = default;
    GlyphStore& operator=(GlyphStore&&) noexcept = default;
    ~GlyphStore() = default;

    std::size_t size() const {
        if (!wide) return narrow_size();
        const Wide& w = *wide;
        return !w.whole.empty()   ? w.whole.size()
               : !w.items.empty() ? w.items.size()
               : !w.ids.empty()   ? w.ids.size()
                                  : narrow_size();
    }
    void reserve(std::size_t) {}  // each form is allocated at its size
    std::size_t bytes() const {
        std::size_t n = narrow.capacity();
        if (wide)
            n += sizeof(Wide) + wide->ids.capacity() * sizeof(std::uint16_t) +
                 wide->items.capacity() * sizeof(std::uint32_t) +
                 wide->offsets.capacity() * sizeof(std::pair<float, float>) + wide->whole.capacity() * sizeof(Glyph);
        return n;
    }
    Glyph get(std::size_t i, const Delta& = {}) const {
        if (!narrow.empty()) return {packed_bits ? packed_id(i) : id_at(narrow[i]), 0, 0};
        const Wide& w = *wide;
        if (!w.whole.empty()) return w.whole[i];
        if (w.items.empty()) return {w.ids[i], 0, 0};
        const std::uint32_t v = w.items[i];
        if (v >> 16 == 0) return {v, 0, 0};
        const auto& o = w.offsets[(v >> 16) - 1];
        return {v & 0xFFFF, o.first, o.second};
    }
    // Glyphs [i, i + n) into `out`, the form looked at once.
    void get_into(std::size_t i, std::size_t n, const Delta&, Glyph* out) const {
        if (!narrow.empty()) {
            if (packed_bits)
                for (std::size_t k = 0; k < n; ++k) out[k] = {packed_id(i + k), 0, 0};
            else
                for (std::size_t k = 0; k < n; ++k) out[k] = {id_at(narrow[i + k]), 0, 0};
            return;
        }
        for (std::size_t k = 0; k < n; ++k) out[k] = get(i + k);
    }
    void push(const Glyph& g) {
        if (packed_bits) unpack_bits();
        if (r().whole.empty()) {
            if (r().items.empty() && bare(g)) {
                if (in_narrow()) {
                    if (const auto k = id_index(g.gid)) {
                        narrow.insert(narrow_size(), *k);
                        return;
                    }
                    to_ids();
                }
                return w().ids.push_back(std::uint16_t(g.gid));
            }
            if (auto v = pack(g)) {
                to_items();
                return w().items.push_back(*v);
            }
        }
        unpack();
        w().whole.push_back(g);
    }
    // Pushes each, the ids looked up in a table made for the call.
    void append(std::span<const Glyph> gs) {
        if (packed_bits) unpack_bits();
        std::size_t i = 0;
        if (in_narrow()) {
            // The places go to a list of this thread's first, so that the form they end in is
            // allocated once, at its size.
            IdTable t(*this);
            const std::size_t at = narrow_size();
            thread_local std::vector<std::uint8_t> places;
            places.assign(narrow.begin(), narrow.begin() + std::ptrdiff_t(at));
            places.resize(at + gs.size());
            std::uint8_t* out = places.data() + at;
            for (; i < gs.size() && bare(gs[i]); ++i) {
                const auto k = t.index(std::uint16_t(gs[i].gid));
                if (!k) break;
                out[i] = *k;
            }
            places.resize(at + i);
            set_narrow(places, t.ids.data(), t.n, i == gs.size());
        }
        for (; i < gs.size(); ++i) push(gs[i]);
    }
    void set(std::size_t i, const Glyph& g) {
        if (packed_bits) unpack_bits();
        if (r().whole.empty()) {
            if (r().items.empty() && bare(g)) {
                if (in_narrow()) {
                    if (const auto k = id_index(g.gid)) {
                        narrow[i] = *k;
                        return;
                    }
                    to_ids();
                }
                w().ids[i] = std::uint16_t(g.gid);
                return;
            }
            if (auto v = pack(g)) {
                to_items();
                w().items[i] = *v;
                return;
            }
        }
        unpack();
        w().whole[i] = g;
    }
    static bool none(const Delta&) { return true; }

private:
    static bool same(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }
    static bool bare(const Glyph& g) {
        return (g.gid >> 16 | std::bit_cast<std::uint32_t>(g.dx) | std::bit_cast<std::uint32_t>(g.dy)) == 0;
    }
    // The wide forms, to read (empty ones when there are none) and to write (made when none).
    const Wide& r() const { return wide ? *wide : kNoWide; }
    Wide& w() {
        if (!wide) wide = std::make_unique<Wide>();
        return *wide;
    }
    inline static constinit const Wide kNoWide{};
    bool in_narrow() const { return !wide || (wide->ids.empty() && wide->items.empty() && wide->whole.empty()); }
    // The glyphs of the narrow form, and the id at place k of its list.
    std::size_t narrow_size() const {
        return packed_bits ? std::size_t(packed_n) : narrow.size() - 2 * std::size_t(narrow_ids);
    }
    std::uint16_t id_at(std::size_t k) const {
        const std::uint8_t* p = narrow.data() + (packed_bits ? 0 : narrow_size()) + 2 * k;
        return std::uint16_t(p[0] | p[1] << 8);
    }
    // Glyph i's id in the packed form.
    std::uint16_t packed_id(std::size_t i) const {
        const std::size_t bit = i * packed_bits;
        const std::uint8_t* q = narrow.data() + 2 * std::size_t(narrow_ids) + (bit >> 3);
        return id_at((unsigned(q[0] | q[1] << 8) >> (bit & 7)) & ((1u << packed_bits) - 1));
    }
    // The narrow form of these places among these ids, packed when the chunk was made at once
    // (`whole`), its places fit fewer than 8 bits and it holds enough glyphs for that to pay.
    void set_narrow(std::span<const std::uint8_t> places, const std::uint16_t* ids, std::size_t k, bool whole) {
        const std::size_t n = places.size();
        narrow_ids = std::uint16_t(n == 0 ? 0 : k);
        packed_bits = 0;
        packed_n = 0;
        if (n == 0) return release(narrow);
        const bool packs = whole && !wide && n >= 64 && n <= 0xFFFF && k <= 128;
        const unsigned bits = packs ? std::max(1u, unsigned(std::bit_width(unsigned(k - 1)))) : 8;
        ShortList<std::uint8_t> out(2 * k + (packs ? (n * bits + 7) / 8 + 1 : n));
        std::uint8_t* list = out.data() + (packs ? 0 : n);
        for (std::size_t j = 0; j < k; ++j) {
            list[2 * j] = std::uint8_t(ids[j] & 0xFF);
            list[2 * j + 1] = std::uint8_t(ids[j] >> 8);
        }
        if (!packs) {
            std::copy(places.begin(), places.end(), out.begin());
        } else {
            std::uint8_t* to = out.data() + 2 * k;
            for (std::size_t j = 0; j < n; ++j) {
                const std::size_t bit = j * bits;
                const unsigned v = unsigned(places[j]) << (bit & 7);
                to[bit >> 3] = std::uint8_t(to[bit >> 3] | (v & 0xFF));
                to[(bit >> 3) + 1] = std::uint8_t(to[(bit >> 3) + 1] | v >> 8);
            }
            packed_bits = std::uint8_t(bits);
            packed_n = std::uint16_t(n);
        }
        narrow = std::move(out);
    }
    // From the packed form back to a byte a glyph.
    void unpack_bits() {
        const std::size_t n = packed_n, k = narrow_ids;
        ShortList<std::uint8_t> all;
        all.reserve(n + 2 * k + 1);
        for (std::size_t j = 0; j < n; ++j) {
            const std::size_t bit = j * packed_bits;
            const std::uint8_t* q = narrow.data() + 2 * k + (bit >> 3);
            all.push_back(std::uint8_t((unsigned(q[0] | q[1] << 8) >> (bit & 7)) & ((1u << packed_bits) - 1)));
        }
        for (std::size_t j = 0; j < 2 * k; ++j) all.push_back(narrow[j]);
        narrow = std::move(all);
        packed_bits = 0;
        packed_n = 0;
    }
    // The id's place in the list, added when new; none when the list is full.
    std::optional<std::uint8_t> id_index(std::uint32_t gid) {
        for (std::size_t k = 0; k < narrow_ids; ++k)
            if (id_at(k) == gid) return std::uint8_t(k);
        if (narrow_ids >= 256) return std::nullopt;
        narrow.push_back(std::uint8_t(gid & 0xFF));
        narrow.push_back(std::uint8_t(gid >> 8 & 0xFF));
        return std::uint8_t(narrow_ids++);
    }
    // Where each id of the list is, by a hash of it (0: none, else index + 1), with the ids it
    // adds.
    struct IdTable {
        std::array<std::uint16_t, 256> ids;
        std::size_t n = 0;
        std::array<std::uint16_t, 512> slots{};
        explicit IdTable(const GlyphStore& s) {
            for (std::size_t k = 0; k < s.narrow_ids; ++k) {
                const std::uint16_t id = s.id_at(k);
                const std::size_t h = find_slot(id);
                ids[n++] = id;
                slots[h] = std::uint16_t(n);
            }
        }
        std::size_t find_slot(std::uint16_t id) const {
            std::size_t h = (std::uint32_t(id) * 0x9E3779B1u) >> 23;
            while (slots[h] != 0 && ids[slots[h] - 1] != id) h = (h + 1) & 511;
            return h;
        }
        std::optional<std::uint8_t> index(std::uint16_t id) {
            const std::size_t h = find_slot(id);
            if (slots[h] != 0) return std::uint8_t(slots[h] - 1);
            if (n >= 256) return std::nullopt;
            ids[n++] = id;
            slots[h] = std::uint16_t(n);
            return std::uint8_t(n - 1);
        }
    };
    // From the narrow form to bare ids (with room for one more).
    void to_ids() {
        const std::size_t n = narrow_size();
        std::vector<std::uint16_t> all;
        all.reserve(std::max(narrow.capacity() - 2 * std::size_t(narrow_ids), n + 1));
        for (std::size_t j = 0; j < n; ++j) all.push_back(id_at(narrow[j]));
        w().ids = std::move(all);
        release(narrow);
        narrow_ids = 0;
        packed_bits = 0;
        packed_n = 0;
    }
    // The packed form, none when the id or the offsets do not fit.
    std::optional<std::uint32_t> pack(const Glyph& g) {
        if (g.gid > 0xFFFF) return std::nullopt;
        if (same(g.dx, 0) && same(g.dy, 0)) return g.gid;
        // The offsets looked for among the latest few; a repeat further back is added again.
        auto& offsets = w().offsets;
        auto is = [&](std::size_t j) { return same(offsets[j].first, g.dx) && same(offsets[j].second, g.dy); };
        std::size_t k = offsets.size();
        for (std::size_t j = offsets.size(), n = 0; j > 0 && n < 8; --j, ++n)
            if (is(j - 1)) {
                k = j - 1;
                break;
            }
        if (k == offsets.size()) {
            if (k >= 0xFFFF) return std::nullopt;
            offsets.emplace_back(g.dx, g.dy);
        }
        return g.gid | std::uint32_t(k + 1) << 16;
    }
    // From bare ids to packed ones (with room for one more).
    void to_items() {
        if (!r().items.empty()) return;
        if (in_narrow()) to_ids();
        Wide& x = w();
        std::vector<std::uint32_t> all;
        all.reserve(std::max(x.ids.capacity(), x.ids.size() + 1));
        all.assign(x.ids.begin(), x.ids.end());
        x.items = std::move(all);
        release(x.ids);
    }
    void unpack() {
        if (!r().whole.empty()) return;
        std::vector<Glyph> all;
        all.reserve(std::max({r().items.capacity(), r().ids.capacity(), size() + 1}));
        for (std::size_t i = 0; i < size(); ++i) all.push_back(get(i));
        Wide& x = w();
        x.whole = std::move(all);
        release(narrow);
        narrow_ids = 0;
        packed_bits = 0;
        packed_n = 0;
        release(x.ids);
        release(x.items);
        release(x.offsets);
    }
};

static_assert(sizeof(ClusterStore) <= 64, "a chunk of clusters grew: a long document keeps one or two a paragraph");
static_assert(sizeof(GlyphStore) <= 32, "a chunk of glyphs grew: a long document keeps one or two a paragraph");

using ClusterList = ChunkList<ClusterStore>;
using GlyphList = ChunkList<GlyphStore>;

}  // namespace quirewell::layout::para
