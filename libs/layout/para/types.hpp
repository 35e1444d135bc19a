#pragma once
// The records of a laid-out paragraph and of its inputs: `ParaLayout` with its clusters,
// glyphs, style runs and lines, the list label, ruby, enclosures, exclusions and the section
// grid. A `ParaLayout` is built once by `layout_para` and shared read-only afterwards; its
// clusters and glyphs are chunked lists (cluster.hpp) whose chunks the layout made after an
// edit shares with the one before it.
//
// Lengths are points (float); offsets are UTF-8 byte offsets into the paragraph text; x grows
// to the right and y downward, relative to the top-left corner of the width the paragraph was
// given.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "base/counted.hpp"
#include "base/shared.hpp"
#include "doc/box.hpp"
#include "doc/drawing/shape_kinds.hpp"
#include "doc/eq/math.hpp"
#include "doc/props/para_props.hpp"
#include "doc/styles/numbering.hpp"
#include "doc/styles/resolve.hpp"
#include "layout/forward.hpp"
#include "layout/para/cluster.hpp"
#include "layout/para/face_ref.hpp"
#include "layout/para/side_list.hpp"

namespace quirewell::doc {
class Document;
namespace section {
struct SectionProps;
}
}  // namespace quirewell::doc

namespace quirewell::layout::contour {
class Contour;
}

namespace quirewell::layout::para {

using ByteRange = std::pair<std::size_t, std::size_t>;

// One text style; clusters name it by index. The flags sit in the face's tail padding: 56 bytes
// a style instead of 64.
struct StyleRun {
    [[no_unique_address]] FaceRef face;
    bool synth_bold = false;
    bool synth_italic = false;
    float size = 0;
    base::Shared<doc::resolve::ResolvedChar> rc;
    float ascent = 0;
    float descent = 0;
    float shift = 0;  // baseline shift, positive upward
};

static_assert(sizeof(StyleRun) <= 56, "a style record grew: a long document's paragraphs keep hundreds of thousands");

// A paragraph's text styles, read like a `const std::vector<StyleRun>`. The list is one
// counted allocation that equal lists share: the paragraphs of a document mostly show the same
// few styles in the same order, and a list of them is larger than the clusters of a short
// paragraph. A list made from a vector is shared with an equal one made lately on this thread
// (equal bit for bit, each style's character properties the very same record). An empty list
// holds no allocation.
// Each layout with a list and character records of its own, the style runs of the 5,228 pages of
// bench's 5,000-page document took 15.8 KiB a page where the shared lists and records take 0.5:
// half the whole process's peak of 33.0 KiB a page.
class StyleList {
public:
    using value_type = StyleRun;
    using const_iterator = const StyleRun*;
    using iterator = const StyleRun*;

    StyleList() = default;
    StyleList(std::vector<StyleRun> runs);  // NOLINT: implicit by design
    StyleList(std::initializer_list<StyleRun> runs) : StyleList(std::vector<StyleRun>(runs)) {}
    StyleList(const StyleList& o) noexcept : b_(o.b_) {
        if (b_) b_->refs.fetch_add(1, std::memory_order_relaxed);
    }
    StyleList(StyleList&& o) noexcept : b_(std::exchange(o.b_, nullptr)) {}
    StyleList& operator=(const StyleList& o) noexcept {
        StyleList t(o);
        std::swap(b_, t.b_);
        return *this;
    }
    StyleList& operator=(StyleList&& o) noexcept {
        std::swap(b_, o.b_);
        return *this;
    }
    ~StyleList() {
        if (b_ && b_->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) destroy(b_);
    }

    std::size_t size() const { return b_ ? b_->n : 0; }
    bool empty() const { return !b_; }
    const StyleRun* data() const { return b_ ? b_->runs() : nullptr; }
    const StyleRun* begin() const { return data(); }
    const StyleRun* end() const { return data() + size(); }
    const StyleRun& operator[](std::size_t i) const { return b_->runs()[i]; }
    const StyleRun& at(std::size_t i) const {
        if (i >= size()) throw std::out_of_range("StyleList::at");
        return b_->runs()[i];
    }
    const StyleRun& front() const { return b_->runs()[0]; }
    const StyleRun& back() const { return b_->runs()[b_->n - 1]; }
    // A copy to change.
    std::vector<StyleRun> to_vector() const { return {begin(), end()}; }
    // The bytes of its allocation (shared or not).
    std::size_t heap_bytes() const { return b_ ? sizeof(Block) + b_->n * sizeof(StyleRun) : 0; }
    // Whether both hold the very same list.
    static bool same_list(const StyleList& a, const StyleList& b) { return a.b_ == b.b_; }

private:
    struct Block {
        std::atomic<std::uint32_t> refs;
        std::uint32_t n;
        StyleRun* runs() { return reinterpret_cast<StyleRun*>(this + 1); }
        const StyleRun* runs() const { return reinterpret_cast<const StyleRun*>(this + 1); }
    };
    static_assert(sizeof(Block) % alignof(StyleRun) == 0);
    static void destroy(Block* b) noexcept;

    Block* b_ = nullptr;
};

enum class LineEnd : std::uint8_t { Wrap, LineBreak, PageBreak, ColumnBreak, Para };

struct VisCl {
    float x = 0;
    float w = 0;
    std::uint8_t level = 0;
    bool operator==(const VisCl&) const = default;
};

struct Hyphen {
    std::uint32_t style = 0;
    std::uint32_t gid = 0;
    float width = 0;
    bool operator==(const Hyphen&) const = default;
};

// What few lines have, held in one allocation made when the first of them is set.
struct LineExtras {
    std::vector<std::pair<std::size_t, doc::props::TabLeader>> leaders;  // (cluster, leader)
    std::vector<VisCl> vis;                                              // bidirectional lines only
    std::optional<Hyphen> hyphen;                                        // a line ending in a hyphenated word

    bool operator==(const LineExtras&) const = default;
};

// The x of each cluster edge of a line: its first cluster's left edge, then each cluster's right
// edge (c1 - c0 + 1 of them, one for a line without clusters). On most lines each edge but the
// last is the one before it plus its cluster's advance, to the bit: those keep only their first
// and last edges and make the others from the paragraph's clusters when read; the others keep
// every edge.
//
// The edges such a line keeps and the line's rarely used lists (`Line::extras`) share one
// allocation, made when the first of them is set: most lines have neither, and a line is 80
// bytes instead of 88. Setting the edges leaves the lists as they are.
//
// Every edge in a list of each line's own, with the three lists beside it in the line, took the
// lines of the 5,228 pages of bench's 5,000-page document 17.4 KiB a page where these take 2.4:
// half as much again as the whole process's peak of 30.8 KiB a page.
class LineXs {
public:
    LineXs() = default;
    LineXs(std::vector<float> all) { set(std::move(all)); }  // NOLINT: implicit by design
    LineXs(std::initializer_list<float> all) : LineXs(std::vector<float>(all)) {}
    LineXs& operator=(std::vector<float> all) {
        set(std::move(all));
        return *this;
    }
    LineXs& operator=(std::initializer_list<float> all) { return *this = std::vector<float>(all); }

    std::size_t size() const { return n_; }
    bool empty() const { return n_ == 0; }
    float front() const { return first_; }
    float back() const { return last_; }
    // Edge i, and every edge; `clusters` are the paragraph's, `c0` the line's first cluster.
    float at(std::size_t i, const ClusterList& clusters, std::size_t c0) const;
    std::vector<float> all(const ClusterList& clusters, std::size_t c0) const;
    // Every edge into `out` (its room kept), from the line's clusters read already (`cls`, from
    // the line's first on); false, `out` left as it was, when `cls` holds too few of them.
    bool all_into(std::span<const Cluster> cls, std::vector<float>& out) const;
    // Lets the inner edges go when the clusters give each of them.
    void compact(const ClusterList& clusters, std::size_t c0);
    // The same against the paragraph's clusters as a list of their own, before they were packed.
    void compact(std::span<const Cluster> clusters, std::size_t c0);
    // The bytes of the edges' own allocation.
    std::size_t heap_bytes() const {
        return !side_ || side_->whole.empty() ? 0 : sizeof(std::vector<float>) + side_->whole.size() * 4;
    }

private:
    friend struct Line;
    struct Side {
        std::vector<float> whole;  // every edge, unless the clusters give them
        LineExtras extras;
        bool extras_held = false;  // whether the line's lists were set
    };
    // Every edge, or none when the clusters give them.
    const std::vector<float>* whole() const { return side_ && !side_->whole.empty() ? &side_->whole : nullptr; }
    void set(std::vector<float> all);
    // Lets the edges go, and the allocation with them when it holds nothing else.
    void drop_whole();

    doc::Box<Side> side_;
    float first_ = 0, last_ = 0;
    std::uint32_t n_ = 0;
};

struct Line {
    float top = 0;
    float height = 0;
    float baseline = 0;
    // The baseline below the line's top as its metrics gave it: a line taken over by a relayout
    // after an edit above it gets its baseline from this to the last bit, where top + (baseline −
    // old top) would round differently and move the text by a fraction of a pixel.
    float drop = 0;
    float left = 0;
    float right = 0;
    std::size_t c0 = 0;
    std::size_t c1 = 0;
    std::size_t start = 0;
    std::size_t stop = 0;
    // The members below reuse the edges' tail padding; the edges hold the line's rarely used
    // lists as well.
    [[no_unique_address]] LineXs xs;
    LineEnd end = LineEnd::Para;
    bool beside = false;
    bool rtl = false;

    // The hyphen shown at the end of the line, if any.
    const std::optional<Hyphen>& hyphen() const { return extras().hyphen; }
    void set_hyphen(const std::optional<Hyphen>& h) {
        if (h || has_extras()) extras_mut().hyphen = h;
    }
    // The tab leaders, the visual order and the hyphen: none when the line has none of them.
    const LineExtras& extras() const { return has_extras() ? xs.side_->extras : kNoExtras; }
    // The lists for writing, made when there are none.
    LineExtras& extras_mut() {
        LineXs::Side& side = xs.side_.get_or_insert();
        side.extras_held = true;
        return side.extras;
    }
    // Whether they are held: only a line with a leader, a visual order or a hyphen has them.
    bool has_extras() const { return xs.side_ && xs.side_->extras_held; }
    // The bytes of the lists' allocations.
    std::size_t extras_bytes() const;

    // The x stretches covered by clusters a..b (clamped to the line), left to right; `clusters`
    // are the paragraph's, whose advances give the inner edges a compacted line lets go (`LineXs`).
    std::vector<std::pair<float, float>> spans(const ClusterList& clusters, std::size_t a, std::size_t b) const;

private:
    inline static constinit const LineExtras kNoExtras{};  // made at compile time: read without a guard
};

static_assert(sizeof(Line) <= 80, "a line record grew: the layout of long documents keeps hundreds of thousands");

// A paragraph's lines, read and written like a `std::vector<Line>`: their number and room are
// kept in the one allocation with them, so that the layout holds a pointer where a vector takes
// three (a long document keeps one layout a paragraph). An empty list holds no allocation.
class LineList {
public:
    using value_type = Line;
    using size_type = std::size_t;
    using iterator = Line*;
    using const_iterator = const Line*;
    using reverse_iterator = std::reverse_iterator<Line*>;
    using const_reverse_iterator = std::reverse_iterator<const Line*>;

    LineList() = default;
    LineList(std::initializer_list<Line> lines) { assign(lines.begin(), lines.end()); }
    LineList(const std::vector<Line>& lines) { assign(lines.data(), lines.data() + lines.size()); }  // NOLINT
    LineList(const LineList& o) { assign(o.begin(), o.end()); }
    LineList(LineList&& o) noexcept : h_(std::exchange(o.h_, nullptr)) {}
    LineList& operator=(const LineList& o) {
        if (this != &o) LineList(o).swap(*this);
        return *this;
    }
    LineList& operator=(LineList&& o) noexcept {
        LineList(std::move(o)).swap(*this);
        return *this;
    }
    ~LineList() { release(); }

    std::size_t size() const { return h_ ? h_->n : 0; }
    std::size_t capacity() const { return h_ ? h_->cap : 0; }
    bool empty() const { return size() == 0; }
    Line* data() { return h_ ? h_->lines() : nullptr; }
    const Line* data() const { return h_ ? h_->lines() : nullptr; }
    Line* begin() { return data(); }
    Line* end() { return data() + size(); }
    const Line* begin() const { return data(); }
    const Line* end() const { return data() + size(); }
    const Line* cbegin() const { return begin(); }
    const Line* cend() const { return end(); }
    reverse_iterator rbegin() { return reverse_iterator(end()); }
    reverse_iterator rend() { return reverse_iterator(begin()); }
    const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
    const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }
    Line& operator[](std::size_t i) { return data()[i]; }
    const Line& operator[](std::size_t i) const { return data()[i]; }
    Line& at(std::size_t i) {
        if (i >= size()) throw std::out_of_range("LineList::at");
        return data()[i];
    }
    const Line& at(std::size_t i) const { return const_cast<LineList*>(this)->at(i); }
    Line& front() { return data()[0]; }
    const Line& front() const { return data()[0]; }
    Line& back() { return data()[size() - 1]; }
    const Line& back() const { return data()[size() - 1]; }
    operator std::span<const Line>() const { return {data(), size()}; }  // NOLINT: implicit by design
    operator std::span<Line>() { return {data(), size()}; }              // NOLINT: implicit by design

    void reserve(std::size_t n) {
        if (n > capacity()) regrow(n);
    }
    // Gives back the room beyond the lines (none when the list is empty).
    void shrink_to_fit() {
        if (capacity() > size()) regrow(size());
    }
    void push_back(const Line& l) { emplace_back(l); }
    void push_back(Line&& l) { emplace_back(std::move(l)); }
    template <class... A>
    Line& emplace_back(A&&... a) {
        if (size() == capacity()) {
            Line made(std::forward<A>(a)...);  // `a` may name one of the lines growing moves
            regrow(std::max<std::size_t>(4, 2 * size()));
            new (end()) Line(std::move(made));
        } else {
            new (end()) Line(std::forward<A>(a)...);
        }
        ++h_->n;
        return back();
    }
    // Copies [first, last) in before `pos`, which the range does not lie in.
    template <class It>
    Line* insert(const Line* pos, It first, It last) {
        const std::size_t at = std::size_t(pos - begin()), n = std::size_t(std::distance(first, last));
        if (at == size()) {
            reserve(size() + n);
            for (; first != last; ++first) emplace_back(*first);
            return begin() + at;
        }
        LineList out;
        out.reserve(size() + n);
        for (std::size_t i = 0; i < at; ++i) out.emplace_back(std::move((*this)[i]));
        for (; first != last; ++first) out.emplace_back(*first);
        for (std::size_t i = at; i < size(); ++i) out.emplace_back(std::move((*this)[i]));
        swap(out);
        return begin() + at;
    }
    void pop_back() {
        back().~Line();
        --h_->n;
    }
    // Lines from `n` on go; lines added are default-made.
    void resize(std::size_t n) {
        while (size() > n) pop_back();
        reserve(n);
        while (size() < n) emplace_back();
    }
    void erase(const Line* first, const Line* last) {
        Line* to = begin() + (first - begin());
        Line* from = begin() + (last - begin());
        if (to == from) return;
        Line* e = end();
        for (; from != e; ++to, ++from) *to = std::move(*from);
        while (end() != to) pop_back();
    }
    void clear() {
        while (!empty()) pop_back();
    }
    void swap(LineList& o) noexcept { std::swap(h_, o.h_); }
    // The bytes of its allocation.
    std::size_t heap_bytes() const { return h_ ? sizeof(Head) + h_->cap * sizeof(Line) : 0; }

private:
    struct Head {
        std::uint32_t n = 0;
        std::uint32_t cap = 0;
        Line* lines() { return reinterpret_cast<Line*>(this + 1); }
        const Line* lines() const { return reinterpret_cast<const Line*>(this + 1); }
    };
    static_assert(sizeof(Head) % alignof(Line) == 0);

    void assign(const Line* first, const Line* last) {
        reserve(std::size_t(last - first));
        for (; first != last; ++first) emplace_back(*first);
    }
    // Moves the lines to an allocation of room for `cap` (none for 0).
    void regrow(std::size_t cap);
    void release() noexcept;

    Head* h_ = nullptr;
};

struct LabelRun {
    std::uint32_t style = 0;
    std::pair<std::size_t, std::size_t> glyphs;  // index range into the label's glyphs
    std::string text;
};

struct Label {
    std::string text;
    float ascent = 0;
    std::uint32_t style = 0;
    std::vector<Glyph> glyphs;  // display order, dx includes the pen position
    std::vector<LabelRun> runs;
    float x = 0;
    float width = 0;
};

struct RubyLayout {
    std::size_t cluster = 0;
    std::vector<std::pair<std::uint32_t, Glyph>> glyphs;
    std::string text;
    std::vector<ByteRange> ranges;
    float raise = 0;
};

struct Enclosed {
    doc::para::ShapeKind kind = doc::para::ShapeKind::ellipse;
    float x = 0;
    float top = 0;
    float w = 0;
    float h = 0;
    float stroke = 0;
};

struct DropCap {
    std::size_t clusters = 0;
    std::uint8_t lines = 0;
    float room = 0;
};

// A cluster made by atomic shaping: its index, the text it shows and, per glyph, the byte
// range of that text the glyph shows. A text set in more than one face (a Chinese field result
// between Latin quotation marks) names each glyph's style in `styles`; the list is empty when
// every glyph has the cluster's style.
struct Shown {
    std::size_t cluster = 0;
    std::string text;
    std::vector<ByteRange> ranges;
    std::vector<std::uint32_t> styles;
};

// A proofing mark: the byte range it underlines and whether grammar found it. A long document of
// words the dictionary lacks holds one a word, so a mark takes 8 bytes: proofed text stays far
// below 2 GiB a paragraph.
struct Issue {
    std::uint32_t start = 0;
    std::uint32_t end : 31 = 0;
    bool grammar : 1 = false;
    bool operator==(const Issue&) const = default;
};

static_assert(sizeof(Issue) == 8, "a proofing mark grew: a long document of unknown words keeps millions");

// A paragraph's proofing marks in order, in one allocation with their number, in the smallest of
// three forms that holds them (as a list of (start, end, grammar) records with 64-bit offsets,
// the marks of bench's 5,000-page document took 7.8 KiB a page where these take 0.9: a quarter
// of the whole process's peak of 34.2 KiB a page with the marks shown). Dense, 2 bytes a mark: where every mark spans less than 128 bytes
// and, in each group of 16, starts at most 255 bytes after the one before it starts (a word the
// dictionary lacks, a few words after the last, or a grammar mark over it), each group's first
// start in 32 bits and per mark the step from the one before's start in 8 bits, its length in 7
// and the grammar flag. Else 4 bytes (its
// start in 16 bits, its length in 15 and the grammar flag) while every mark of the paragraph
// starts below 64 KiB and spans less than 32 KiB, else each is an `Issue` of 8. A paragraph
// without marks holds a null pointer. Marks are read by value; walking the list reads each once.
class MarkList {
public:
    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = Issue;
        using difference_type = std::ptrdiff_t;
        using reference = Issue;
        using pointer = void;
        const_iterator() = default;
        const_iterator(const MarkList* l, std::size_t k) : l_(l), k_(k) {}
        Issue operator*() const { return l_->dense() ? l_->dense_at(k_, start_) : (*l_)[k_]; }
        const_iterator& operator++() {
            if (l_->dense()) start_ = l_->dense_at(k_, start_).start;
            return ++k_, *this;
        }
        const_iterator operator++(int) {
            auto t = *this;
            return ++*this, t;
        }
        friend difference_type operator-(const const_iterator& a, const const_iterator& b) {
            return difference_type(a.k_) - difference_type(b.k_);
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.k_ == b.k_; }

    private:
        const MarkList* l_ = nullptr;
        std::size_t k_ = 0;
        std::uint32_t start_ = 0;  // dense: where the mark before starts
    };

    MarkList() = default;
    MarkList(std::span<const Issue> marks);  // NOLINT: implicit by design
    MarkList(const std::vector<Issue>& marks) : MarkList(std::span<const Issue>(marks)) {}  // NOLINT
    MarkList(std::initializer_list<Issue> marks) : MarkList(std::span<const Issue>(marks.begin(), marks.size())) {}
    MarkList(const MarkList& o);
    MarkList(MarkList&&) noexcept = default;
    MarkList& operator=(const MarkList& o);
    MarkList& operator=(MarkList&&) noexcept = default;
    ~MarkList() = default;

    std::size_t size() const { return v_ ? std::size_t(v_[0] >> 2) : 0; }
    bool empty() const { return !v_; }
    Issue operator[](std::size_t i) const {
        if (dense()) {
            std::uint32_t start = 0;
            for (std::size_t j = i & ~std::size_t(15); j < i; ++j) start = dense_at(j, start).start;
            return dense_at(i, start);
        }
        if (v_[0] & kWide) return {v_[1 + 2 * i], v_[2 + 2 * i] >> 1, (v_[2 + 2 * i] & 1) != 0};
        const std::uint32_t m = v_[1 + i];
        const std::uint32_t start = m & 0xFFFF;
        return {start, start + (m >> 17), (m >> 16 & 1) != 0};
    }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }
    bool operator==(const MarkList& o) const;
    // The bytes of its allocation.
    std::size_t heap_bytes() const;
    // Whether each mark takes 4 bytes, and whether 2.
    bool narrow() const { return v_ && (v_[0] & 3) == 0; }
    bool dense() const { return v_ && (v_[0] & kDense); }

private:
    static constexpr std::uint32_t kWide = 1, kDense = 2;
    // The groups of 16 of a dense list.
    std::size_t groups() const { return (size() + 15) / 16; }
    std::size_t words() const {
        if (!v_) return 0;
        const std::size_t n = size();
        return 1 + ((v_[0] & kDense) ? groups() + (n + 1) / 2 : n * ((v_[0] & kWide) ? 2 : 1));
    }
    // Mark i of a dense list, `before` where the one before it starts (not read for a group's
    // first).
    Issue dense_at(std::size_t i, std::uint32_t before) const {
        const std::uint32_t m = v_[1 + groups() + i / 2] >> (16 * (i & 1)) & 0xFFFF;
        const std::uint32_t start = (i & 15) == 0 ? v_[1 + i / 16] : before + (m & 0xFF);
        return {start, start + (m >> 8 & 0x7F), (m >> 15) != 0};
    }
    std::unique_ptr<std::uint32_t[]> v_;  // the number << 2 | dense << 1 | wide, then the marks
};

static_assert(sizeof(MarkList) == sizeof(void*));

// A line break that clears floating objects: the cluster that ends the line, and the sides below
// whose objects the next line goes.
struct ClearingBreak {
    std::size_t cluster = 0;
    bool left = false;
    bool right = false;
};

namespace detail {
// The default-made record, shared (a layout made without properties holds it).
const base::Shared<doc::resolve::ResolvedPara>& default_para_props();
}  // namespace detail

// The lists few paragraphs have, held in one allocation made when the first of them is set. In
// the layout's own record they took 3.6 KiB a page of bench's 5,000-page document where this
// takes 0.1: a ninth of the whole process's peak of 33.0 KiB a page.
struct ParaExtras {
    SideList<std::pair<std::size_t, std::uint32_t>> notes;  // (mark cluster, note id)
    doc::Box<DropCap> drop_cap;
    float drop_cap_w = 0;  // the width of the drop cap's letters
    SideList<std::uint32_t> hyph_after;
    SideList<std::uint8_t> bidi_levels;                                      // per byte; empty: all 0
    SideList<std::pair<std::size_t, base::Shared<math::MathLayout>>> maths;  // by object index
    SideList<RubyLayout> rubies;
    SideList<std::pair<std::size_t, doc::math::MathJc>> displays;
    SideList<ByteRange> left_out;
    SideList<Shown> shown;
    SideList<std::pair<std::size_t, Enclosed>> enclosures;
    // What files say beyond the result's own members: clearing breaks, which the page layout
    // needs to place the text as the file's program does.
    SideList<ClearingBreak> clears;

    // Whether every list is empty.
    bool empty() const;
};

// A document holds thousands of these, most of them short paragraphs in table cells: the parts
// few paragraphs have are boxed, so that they cost a pointer where they are absent.
struct ParaLayout {
    base::Shared<doc::resolve::ResolvedPara> rp = detail::default_para_props();
    StyleList styles;
    // The small members sit in the tail padding of the lists before them: a layout is 208 bytes
    // instead of 224, and held with its count in a block of the allocator's of 224 instead of 240.
    [[no_unique_address]] GlyphList glyphs;
    float height = 0;
    [[no_unique_address]] ClusterList clusters;
    bool has_page_fields = false;
    std::size_t text_len = 0;
    LineList lines;
    std::optional<Label> label;
    MarkList issues;  // the proofing marks: a long document of unknown words has them in most paragraphs

    // The width of the drop cap's letters, 0 without one.
    float drop_cap_w() const { return extras_ ? extras_->drop_cap_w : 0.0f; }

    // The rarely used lists: empty ones when the paragraph has none of them.
    const ParaExtras& extras() const { return extras_ ? *extras_ : kNoExtras; }
    // The lists for writing, made when there are none.
    ParaExtras& extras_mut() { return extras_.get_or_insert(); }
    // Lets the lists go when every one is empty.
    void drop_empty_extras() {
        if (extras_ && extras_->empty()) extras_.reset();
    }
    // Whether the lists take an allocation of their own.
    bool has_extras() const { return bool(extras_); }

    // Caret positions of a line, in logical order.
    std::vector<std::size_t> line_offsets(std::size_t line) const;
    // The cluster edges of a line (`Line::xs`), every one.
    std::vector<float> line_xs(std::size_t line) const { return lines[line].xs.all(clusters, lines[line].c0); }
    // About how many bytes the layout holds, itself and its lists (what a cache of layouts weighs).
    std::size_t bytes() const;
    // The caret x of an offset on a line.
    std::optional<float> x_of(std::size_t line, std::size_t offset) const;
    // The x stretches the text range a..b covers on a line.
    std::vector<std::pair<float, float>> x_spans(std::size_t line, std::size_t a, std::size_t b) const;
    // The caret position of the line nearest to x.
    std::size_t off_at_x(std::size_t line, float x) const;

private:
    inline static constinit const ParaExtras kNoExtras{};  // made at compile time: read without a guard
    doc::Box<ParaExtras> extras_;
};

static_assert(sizeof(ParaLayout) <= 208, "a paragraph layout grew: a long document keeps one a paragraph");

// An area of the paragraph's coordinate space that its lines must avoid.
struct Exclusion {
    float top = 0;
    float bottom = 0;
    float left = 0;
    float right = 0;
    bool top_bottom = false;
    std::shared_ptr<const contour::Contour> contour;  // relative to (left, top)
    doc::para::WrapText side = doc::para::WrapText::bothSides;
};

// A section's document grid as layout uses it.
struct Grid {
    std::optional<float> line_pitch;
    std::optional<float> char_pitch;
    float base_size = 0;
    bool snap_chars = false;

    // The grid of a section; the base size is that of the document's "Normal" style.
    static Grid of(const doc::Document& doc, const doc::section::SectionProps& sect);

    bool operator==(const Grid&) const = default;
};

// The properties a table style gives the text of a cell.
struct CellText {
    doc::props::ParaProps para;
    doc::props::CharProps chr;
    bool operator==(const CellText&) const = default;
};

}  // namespace quirewell::layout::para
