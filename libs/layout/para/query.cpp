// Caret positions, selection stretches and hit testing on the lines of a laid-out paragraph.
#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>

#include "layout/float_order.hpp"
#include "layout/para/types.hpp"

namespace quirewell::layout::para {
namespace {

// Odd bidi levels run right to left, so their leading edge is the right side of the box.
float leading(const VisCl& v) { return (v.level & 1) ? v.x + v.w : v.x; }
float trailing(const VisCl& v) { return (v.level & 1) ? v.x : v.x + v.w; }

template <class T>
std::size_t list_bytes(const std::vector<T>& v) {
    return v.capacity() * sizeof(T);
}
template <class T>
std::size_t list_bytes(const SideList<T>& v) {
    // A filled SideList costs the vector object itself as well as its buffer.
    return v.empty() ? 0 : sizeof(std::vector<T>) + list_bytes(v.get());
}
template <class S>
std::size_t list_bytes(const ChunkList<S>& v) {
    return v.bytes();
}

}  // namespace

// A new member of ParaExtras has to be tested here too, or extras holding nothing else would count
// as empty.
bool ParaExtras::empty() const {
    return notes.empty() && !drop_cap && drop_cap_w == 0 && hyph_after.empty() && bidi_levels.empty() &&
           maths.empty() && rubies.empty() && displays.empty() && left_out.empty() && shown.empty() &&
           enclosures.empty() && clears.empty();
}

// Packs the marks into 32-bit words in the smallest of three forms they fit. Word 0 holds the
// count shifted left by 2, with the form in the low bits. Dense takes half a word a mark plus a
// base start for each group of 16, narrow one word, wide two.
MarkList::MarkList(std::span<const Issue> marks) {
    if (marks.empty()) return;
    const std::size_t n = marks.size();
    bool wide = false, dense = n > 2;
    for (std::size_t i = 0; i < n; ++i) {
        const Issue& m = marks[i];
        // The narrow form has 16 bits for the start and 15 for the length. A reversed range has no
        // length to store and needs the wide form.
        if (m.start > 0xFFFF || m.end < m.start || m.end - m.start > 0x7FFF) wide = true;
        // The dense form has 7 bits for the length and 8 for the step from the previous start, so
        // starts may not fall within a group. The first mark of a group is exempt from the step
        // test because its start is stored whole.
        if (m.end < m.start || m.end - m.start > 0x7F) dense = false;
        if (i % 16 != 0 && (m.start < marks[i - 1].start || m.start - marks[i - 1].start > 0xFF)) dense = false;
    }
    if (dense) {
        const std::size_t groups = (n + 15) / 16;
        // make_unique zeroes the words, which the |= below depends on. The other forms assign
        // whole words and can skip the zeroing.
        v_ = std::make_unique<std::uint32_t[]>(1 + groups + (n + 1) / 2);
        v_[0] = std::uint32_t(n << 2 | kDense);
        for (std::size_t i = 0; i < n; ++i) {
            const Issue& m = marks[i];
            if (i % 16 == 0) v_[1 + i / 16] = m.start;
            const std::uint32_t step = i % 16 == 0 ? 0 : m.start - marks[i - 1].start;
            // Previous start 100 and a grammar mark at 105 to 110: step 5, length 5 and the flag
            // give 0x8505. Even marks go in the low half of a word, odd ones in the high half.
            const std::uint32_t code = step | (m.end - m.start) << 8 | (m.grammar ? 1u : 0u) << 15;
            v_[1 + groups + i / 2] |= code << (16 * (i & 1));
        }
        return;
    }
    v_ = std::make_unique_for_overwrite<std::uint32_t[]>(1 + n * (wide ? 2 : 1));
    v_[0] = std::uint32_t(n << 2 | (wide ? kWide : 0));
    for (std::size_t i = 0; i < n; ++i) {
        const Issue& m = marks[i];
        if (wide) {
            v_[1 + 2 * i] = m.start;
            v_[2 + 2 * i] = std::uint32_t(m.end) << 1 | (m.grammar ? 1 : 0);
        } else {
            // Start in bits 0 to 15, the grammar flag in bit 16, the length from bit 17: a mark at
            // 12 to 20 without the flag is 12 | 8 << 17.
            v_[1 + i] = m.start | (m.grammar ? 1u : 0u) << 16 | std::uint32_t(m.end - m.start) << 17;
        }
    }
}

MarkList::MarkList(const MarkList& o) {
    if (!o.v_) return;
    v_ = std::make_unique_for_overwrite<std::uint32_t[]>(o.words());
    std::copy_n(o.v_.get(), o.words(), v_.get());
}

MarkList& MarkList::operator=(const MarkList& o) {
    // The copy is complete before the old words are given up, so a failed allocation leaves the
    // list as it was.
    if (this != &o) *this = MarkList(o);
    return *this;
}

bool MarkList::operator==(const MarkList& o) const {
    if (size() != o.size()) return false;
    for (std::size_t i = 0; i < size(); ++i)
        if (!((*this)[i] == o[i])) return false;
    return true;
}

// A paragraph layout holds a chunk of clusters and one of glyphs, each with its count in a block
// of its own: 112 bytes and 64 of the allocator's.
static_assert(sizeof(ClusterStore) <= 96, "a chunk of clusters grew: a long document keeps one a paragraph");
static_assert(sizeof(GlyphStore) <= 40, "a chunk of glyphs grew: a long document keeps one a paragraph");

std::size_t MarkList::heap_bytes() const { return words() * sizeof(std::uint32_t); }

std::size_t ParaLayout::bytes() const {
    std::size_t n = sizeof(ParaLayout) + styles.heap_bytes() + list_bytes(glyphs) + list_bytes(clusters) +
                    lines.heap_bytes() + issues.heap_bytes();
    if (label) {
        n += label->text.capacity() + label->glyphs.capacity() * sizeof(Glyph) +
             label->runs.capacity() * sizeof(LabelRun);
        for (const LabelRun& r : label->runs) n += r.text.capacity();
    }
    if (extras_) {
        const ParaExtras& e = *extras_;
        n += sizeof(ParaExtras) + list_bytes(e.notes) + list_bytes(e.hyph_after) + list_bytes(e.bidi_levels) +
             list_bytes(e.maths) + list_bytes(e.rubies) + list_bytes(e.displays) + list_bytes(e.left_out) +
             list_bytes(e.shown) + list_bytes(e.enclosures) + list_bytes(e.clears) + (e.drop_cap ? sizeof(DropCap) : 0);
    }
    // The list's own heap bytes are added above; this adds what the lines hold outside it.
    for (const Line& l : lines) n += l.xs.heap_bytes() + l.extras_bytes();
    return n;
}

// Moves the lines into a new block that holds the head and the lines together. cap must not be
// below the current count unless it is 0, which drops the lines.
void LineList::regrow(std::size_t cap) {
    if (cap > 0xFFFF'FFFFu) throw std::length_error("LineList: more than 2^32 - 1 lines");
    Head* fresh = nullptr;
    if (cap > 0) {
        fresh = new (::operator new(sizeof(Head) + cap * sizeof(Line))) Head{0, std::uint32_t(cap)};
        for (Line& l : *this) {
            new (fresh->lines() + fresh->n) Line(std::move(l));
            ++fresh->n;
        }
    }
    release();
    h_ = fresh;
}

void LineList::release() noexcept {
    if (!h_) return;
    // The block is raw storage, so the lines are destroyed by hand before it is freed.
    for (Line& l : *this) l.~Line();
    ::operator delete(h_);
    h_ = nullptr;
}

std::size_t Line::extras_bytes() const {
    if (!has_extras()) return 0;
    const LineExtras& e = xs.side_->extras;
    return sizeof(LineExtras) + list_bytes(e.leaders) + list_bytes(e.vis);
}

// Up to two edges fit in first_ and last_; longer lists are kept whole until compact() finds they
// can be rebuilt.
void LineXs::set(std::vector<float> all) {
    n_ = std::uint32_t(all.size());
    first_ = all.empty() ? 0.0f : all.front();
    last_ = all.empty() ? 0.0f : all.back();
    if (all.size() > 2)
        side_.get_or_insert().whole = std::move(all);
    else
        drop_whole();
}

void LineXs::drop_whole() {
    if (!side_) return;
    // The side block is shared with the line's extras, so it is freed only when none are held.
    // Otherwise the swap releases the buffer, which clear() would not do.
    if (!side_->extras_held)
        side_.reset();
    else
        std::vector<float>().swap(side_->whole);
}

// Without a stored list an inner edge is summed again: first edge 10 and advances 5 and 7 put edge
// 2 at 22. The last edge comes from last_, not from the sum. i must be below the edge count if a
// list is stored.
float LineXs::at(std::size_t i, const ClusterList& clusters, std::size_t c0) const {
    if (const auto* w = whole()) return (*w)[i];
    if (i + 1 >= n_) return i == 0 ? first_ : last_;
    ClusterList::Reader r(clusters);
    float x = first_;
    for (std::size_t k = 0; k < i; ++k) x = x + r[c0 + k].adv;
    return x;
}

std::vector<float> LineXs::all(const ClusterList& clusters, std::size_t c0) const {
    if (const auto* w = whole()) return *w;
    std::vector<float> out;
    if (n_ == 0) return out;
    out.reserve(n_);
    ClusterList::Reader r(clusters);
    float x = first_;
    out.push_back(x);
    for (std::size_t k = 1; k + 1 < n_; ++k) out.push_back(x = x + r[c0 + k - 1].adv);
    if (n_ > 1) out.push_back(last_);
    return out;
}

// Here cls starts at the line's first cluster. A span too short for the inner edges gives false
// and leaves out untouched; n_ > 2 is tested first so that n_ - 2 cannot wrap.
bool LineXs::all_into(std::span<const Cluster> cls, std::vector<float>& out) const {
    if (const auto* w = whole()) {
        out.assign(w->begin(), w->end());
        return true;
    }
    if (n_ > 2 && n_ - 2 > cls.size()) return false;
    out.clear();
    if (n_ == 0) return true;
    float x = first_;
    out.push_back(x);
    for (std::size_t k = 1; k + 1 < n_; ++k) out.push_back(x = x + cls[k - 1].adv);
    if (n_ > 1) out.push_back(last_);
    return true;
}

// Drops the stored edges if summing the advances gives the same inner edges bit for bit, and
// otherwise keeps them. The additions must run in the same order as in at() and all(), since float
// rounding depends on it, and the advances must not change afterwards.
void LineXs::compact(std::span<const Cluster> clusters, std::size_t c0) {
    if (!whole() || c0 + (n_ - 2) > clusters.size()) return;
    const std::vector<float>& xs = *whole();
    float x = xs[0];
    for (std::size_t k = 1; k + 1 < n_; ++k) {
        x = x + clusters[c0 + k - 1].adv;
        if (std::bit_cast<std::uint32_t>(x) != std::bit_cast<std::uint32_t>(xs[k])) return;
    }
    drop_whole();
}

void LineXs::compact(const ClusterList& clusters, std::size_t c0) {
    // Only lines of more than two edges keep them.
    if (!whole() || c0 + (n_ - 2) > clusters.size()) return;
    const std::vector<float>& xs = *whole();
    ClusterList::Reader r(clusters);
    float x = xs[0];
    for (std::size_t k = 1; k + 1 < n_; ++k) {
        x = x + r[c0 + k - 1].adv;
        if (std::bit_cast<std::uint32_t>(x) != std::bit_cast<std::uint32_t>(xs[k])) return;
    }
    drop_whole();
}

// Takes cluster indices, clipped to the line. In a line with visual boxes, neighbouring clusters
// may lie apart, so boxes are sorted by x and joined across gaps of up to 0.01: 0 to 10, 10 to 18
// and 30 to 40 become 0 to 18 and 30 to 40.
std::vector<std::pair<float, float>> Line::spans(const ClusterList& clusters, std::size_t a, std::size_t b) const {
    std::size_t a2 = std::max<std::size_t>(a, c0), b2 = std::min<std::size_t>(b, c1);
    if (a2 >= b2) return {};
    const std::vector<VisCl>& vis = extras().vis;
    if (!vis.empty()) {
        if (b2 - c0 > vis.size()) return {};
        std::vector<std::pair<float, float>> v;
        for (std::size_t i = a2 - c0; i < b2 - c0; ++i)
            if (vis[i].w > 0) v.emplace_back(vis[i].x, vis[i].x + vis[i].w);
        std::stable_sort(v.begin(), v.end(), [](const auto& p, const auto& q) { return total_less(p.first, q.first); });
        std::vector<std::pair<float, float>> out;
        for (const auto& p : v) {
            if (!out.empty() && p.first <= out.back().second + 0.01f) {
                if (!std::isnan(p.second)) out.back().second = std::max(out.back().second, p.second);
            } else {
                out.push_back(p);
            }
        }
        return out;
    }
    if (a2 - c0 < xs.size())
        return {{xs.at(a2 - c0, clusters, c0), xs.at(std::min(b2 - c0, xs.size() - 1), clusters, c0)}};
    return {};
}

// The caret stops of a line: its cluster starts, and its stop unless the line ends in a break or
// wraps onto a following line. An empty line still offers its stop.
std::vector<std::size_t> ParaLayout::line_offsets(std::size_t li) const {
    if (li >= lines.size()) return {};
    const Line& l = lines[li];
    std::vector<std::size_t> out;
    for (std::size_t k = l.c0; k < l.c1 && k < clusters.size(); ++k) out.push_back(clusters[k].start);
    bool has = l.c1 > l.c0;
    bool skip_stop = false;
    if (has) {
        std::size_t last = l.c1 - 1;
        if (last < clusters.size() && clusters[last].kind.is_break()) skip_stop = true;
        if (l.end == LineEnd::Wrap && li + 1 < lines.size()) skip_stop = true;
    }
    if (!skip_stop) out.push_back(l.stop);
    return out;
}

// Finds the first cluster that ends after off or starts at or after it, so an offset inside a
// cluster gives its leading edge.
std::optional<float> ParaLayout::x_of(std::size_t li, std::size_t off) const {
    if (li >= lines.size()) return std::nullopt;
    const Line& l = lines[li];
    if (!l.extras().vis.empty()) {
        std::optional<std::size_t> found;
        for (std::size_t k = l.c0; k < l.c1; ++k) {
            if (k >= clusters.size()) continue;
            if (off < clusters[k].end || off <= clusters[k].start) {
                found = k;
                break;
            }
        }
        // An offset past the last cluster lies beyond the hyphen, to the left of it if that
        // cluster runs right to left.
        float g = l.hyphen() ? l.hyphen()->width : 0;
        if (!found) {
            const VisCl& v = l.extras().vis.back();
            return (v.level & 1) ? v.x - g : v.x + v.w + g;
        }
        std::size_t j = *found - l.c0;
        if (j >= l.extras().vis.size()) return std::nullopt;
        // Where the level drops, the caret stays with the text before it. A level 1 box at 20, 8
        // wide, followed by a level 0 box at 50 gives 20, not 50.
        if (j > 0 && off <= clusters[*found].start) {
            const VisCl& prev = l.extras().vis[j - 1];
            if (prev.level > l.extras().vis[j].level) return trailing(prev);
            return leading(l.extras().vis[j]);
        }
        return leading(l.extras().vis[j]);
    }
    for (std::size_t k = l.c0; k < l.c1; ++k) {
        if (k >= clusters.size()) return std::nullopt;
        if (off <= clusters[k].start || off < clusters[k].end) {
            std::size_t j = k - l.c0;
            if (j < l.xs.size()) return l.xs.at(j, clusters, l.c0);
            return std::nullopt;
        }
    }
    if (l.xs.empty()) return std::nullopt;
    return l.xs.back();
}

std::vector<std::pair<float, float>> ParaLayout::x_spans(std::size_t li, std::size_t a, std::size_t b) const {
    if (li >= lines.size()) return {};
    const Line& l = lines[li];
    if (!l.extras().vis.empty()) {
        std::optional<std::size_t> first, last;
        // A cluster partly inside the range counts as a whole. The loop finds the first and last
        // touched, and spans() splits them visually.
        for (std::size_t k = l.c0; k < l.c1 && k < clusters.size(); ++k)
            if (clusters[k].start < b && clusters[k].end > a) {
                if (!first) first = k;
                last = k;
            }
        if (!first) return {};
        return l.spans(clusters, *first, *last + 1);
    }
    auto xa = x_of(li, a), xb = x_of(li, b);
    if (xa && xb) return {{*xa, *xb}};
    return {};
}

// Picks the caret stop nearest to x. The strict comparison leaves a tie with the stop tested
// first.
std::size_t ParaLayout::off_at_x(std::size_t li, float x) const {
    if (li >= lines.size()) return text_len;
    const Line& l = lines[li];
    std::size_t best = l.start;
    float dist = std::numeric_limits<float>::max();
    if (!l.extras().vis.empty()) {
        for (std::size_t p : line_offsets(li)) {
            auto px = x_of(li, p);
            float d = px ? std::fabs(*px - x) : std::numeric_limits<float>::max();
            if (d < dist) {
                dist = d;
                best = p;
            }
        }
        return best;
    }
    // The same rule as in line_offsets(), repeated because this path walks the edges directly;
    // change both together. Reading the edges once avoids a new sum for each stop.
    bool end_listed = true;
    if (l.c1 > l.c0) {
        std::size_t last = l.c1 - 1;
        if ((last < clusters.size() && clusters[last].kind.is_break()) ||
            (l.end == LineEnd::Wrap && li + 1 < lines.size()))
            end_listed = false;
    }
    const std::vector<float> xs = l.xs.all(clusters, l.c0);
    for (std::size_t j = 0; j < xs.size(); ++j) {
        std::size_t k = l.c0 + j;
        bool is_end = j == l.c1 - l.c0 || k >= clusters.size();
        // A wrapped line with edges 0, 10 and 20 and x = 19 gives the start of the second cluster,
        // at 10, because the edge at 20 is not a stop of this line.
        if (is_end && j == l.c1 - l.c0 && !end_listed) continue;
        std::size_t p = is_end ? l.stop : clusters[k].start;
        float d = std::fabs(xs[j] - x);
        if (d < dist) {
            dist = d;
            best = p;
        }
    }
    return best;
}

}  // namespace quirewell::layout::para
