#pragma once
// The records of a laid-out document: `DocLayout` (its pages and the index of the body
// paragraphs' pieces), `Page` (three lists of positioned items and the page's geometry) and
// `Placed` (one positioned item: a paragraph piece, a fill, a rule, a picture, a shape, a
// graphic, a clip, a table cell or a drawing object's frame). Layout builds them; the queries,
// the display list, the renderer and the PDF writer only read them.
//
// All lengths are points (float) in page coordinates: origin at the page's top-left corner,
// x to the right, y downward. Item lists are in drawing order (later items over earlier ones).
//
// The laid-out paragraph, the freeform and the graphic are held through Shared and only declared
// here: code that reads them includes layout/para/types.hpp or the drawing record's header, and
// so does code that makes a `Lines` or `Graphic` item (a default-made Shared makes its value).
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "base/shared.hpp"
#include "doc/drawing/effects.hpp"
#include "doc/drawing/gradient.hpp"
#include "doc/drawing/shape_extra.hpp"
#include "doc/drawing/shape_kinds.hpp"
#include "doc/forward.hpp"
#include "doc/model/position.hpp"
#include "doc/props/border.hpp"
#include "doc/props/color.hpp"
#include "doc/props/para_props.hpp"
#include "geom/geometry.hpp"
#include "layout/forward.hpp"

namespace quirewell::layout {

using doc::props::TextDirection;
using geom::Point;
using geom::Rect;
using geom::Spin;
using SharedPara = base::Shared<para::ParaLayout>;

struct Placed;

namespace placed {

// Lines l0..l1 of a laid-out paragraph; line k's top is at y + top(k) - top(l0), its text at x.
struct Lines {
    doc::StoryRef story;
    doc::Path path;
    SharedPara para;
    std::uint32_t l0 = 0;
    std::uint32_t l1 = 0;
    float x = 0;
    float y = 0;
    TextDirection turn = TextDirection::horizontal;
    // The page holds items of their own for the lines' inline pictures, shapes and graphics
    // (where they stack, what a screen reader and a hit test find): the lines leave those out.
    bool objects_placed = false;
};

struct Fill {
    Rect rect;
    doc::props::Rgb color;
};

struct Rule {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    doc::props::Border border;
};

struct Image {
    Rect rect;
    base::Shared<std::string> media;        // the model picture's name, shared with it rather than copied
    std::array<float, 4> crop{0, 0, 0, 0};  // left, top, right, bottom fractions
    doc::StoryRef story;
    doc::Path path;
    std::size_t off = 0;
    Spin spin;
};

struct Shape {
    Rect rect;
    doc::para::ShapeKind kind = doc::para::ShapeKind::rectangle;
    std::optional<doc::props::Rgb> fill;
    std::optional<doc::props::Rgb> stroke;
    float stroke_width = 0;
    std::optional<base::Shared<doc::freeform::Freeform>> freeform;
    doc::effects::ShapeEffects effects;
    Spin spin;
    doc::para::ShapeExtra extra;
    // The shape's gradient fill, painted in place of `fill`: a file's gradient-filled shape would
    // otherwise show in one flat colour.
    std::optional<base::Shared<doc::fill::Gradient>> gradient;
};

struct Graphic {
    Rect rect;
    base::Shared<doc::graphic::Graphic> graphic;
    doc::StoryRef story;
    doc::Path path;
    std::size_t off = 0;
    Spin spin;
};

// Child items (page coordinates) clipped to `rect`.
struct Clip {
    Rect rect;
    Spin spin;
    std::vector<Placed> items;
};

// One piece of a table cell. `covered` stands with `clip` rather than after `rect`: there, its
// padding would widen every page item (`Placed`) from 72 to 80 bytes.
struct Cell {
    Rect rect;
    doc::Path table;
    std::uint32_t row = 0;
    std::uint32_t cell = 0;
    doc::StoryRef story;
    bool covered = false;  // covered by a vertical merge from a row above
    bool clip = false;
};

// A drawing object's frame: hit tests, handles and the text of text boxes use it.
struct Object {
    Rect rect;
    Spin spin;
    doc::StoryRef story;
    doc::Path path;
    std::size_t off = 0;
    std::optional<std::uint32_t> text_box;
    doc::para::Wrap wrap = doc::para::Wrap::inline_;
    Point origin;
};

// Where a floating object stands among the others of its layer (behind the text or in front).
struct Stack {
    std::uint32_t height = 0;
    bool behind = false;
};

// The kinds a page holds few of and that are larger than the common ones (pictures, shapes,
// graphics, drawing objects' frames) are held through a shared allocation, so that they do not
// widen every item: a page holds hundreds of rules, fills and paragraph pieces.
template <class T>
inline constexpr bool held =
    std::is_same_v<T, Image> || std::is_same_v<T, Shape> || std::is_same_v<T, Graphic> || std::is_same_v<T, Object>;
template <class T>
using Stored = std::conditional_t<held<T>, base::Shared<T>, T>;
template <class S>
inline constexpr bool holder = false;  // whether a stored alternative holds its value through Shared
template <class T>
inline constexpr bool holder<base::Shared<T>> = true;

}  // namespace placed

struct Placed {
    using Kind =
        std::variant<placed::Stored<placed::Lines>, placed::Stored<placed::Fill>, placed::Stored<placed::Rule>,
                     placed::Stored<placed::Image>, placed::Stored<placed::Shape>, placed::Stored<placed::Graphic>,
                     placed::Stored<placed::Clip>, placed::Stored<placed::Cell>, placed::Stored<placed::Object>>;
    // The stacking fields below sit in its tail padding: an item is 72 bytes instead of 80, and
    // a long document's pages hold hundreds of thousands.
    [[no_unique_address]] Kind v;

    Placed() = default;
    template <class T>
    Placed(T item) : v(std::in_place_type<placed::Stored<T>>, std::move(item)) {}  // NOLINT: implicit by design

    template <class T>
    const T* get() const {
        if constexpr (placed::held<T>) {
            const auto* h = std::get_if<base::Shared<T>>(&v);
            return h ? &**h : nullptr;
        } else {
            return std::get_if<T>(&v);
        }
    }
    // Write access; a held kind's value is copied first when another item shares it.
    template <class T>
    T* get() {
        if constexpr (placed::held<T>) {
            auto* h = std::get_if<base::Shared<T>>(&v);
            return h ? &h->make_mut() : nullptr;
        } else {
            return std::get_if<T>(&v);
        }
    }
    // Calls `f` with the item's value, whatever its kind; `visit_mut` with write access.
    template <class F>
    decltype(auto) visit(F&& f) const {
        return std::visit(
            [&](const auto& a) -> decltype(auto) {
                if constexpr (placed::holder<std::decay_t<decltype(a)>>) {
                    return f(*a);
                } else {
                    return f(a);
                }
            },
            v);
    }
    template <class F>
    decltype(auto) visit_mut(F&& f) {
        return std::visit(
            [&](auto& a) -> decltype(auto) {
                if constexpr (placed::holder<std::decay_t<decltype(a)>>) {
                    return f(a.make_mut());
                } else {
                    return f(a);
                }
            },
            v);
    }

    // Set on the items that draw a floating object with a stacking number (see `stack_objects`).
    std::optional<placed::Stack> stack() const {
        if (stack_ == kNoStack) return std::nullopt;
        return placed::Stack{stack_height_, stack_ == kBehind};
    }
    void set_stack(const std::optional<placed::Stack>& s) {
        stack_height_ = s ? s->height : 0;
        stack_ = !s ? kNoStack : s->behind ? kBehind : kInFront;
    }

    // Moves the item by (dx, dy); a clip's children move with it.
    void translate(float dx, float dy);
    // Puts an item laid out upright into a frame turned a quarter, (ox, oy) being where the
    // upright frame's origin lands; horizontal is a plain translation.
    void turn(TextDirection dir, float ox, float oy);
    // The page rectangle of a quarter-turned paragraph piece; none for anything else.
    std::optional<Rect> turned_bounds() const;

private:
    // The stacking number and layer apart, so that they fit beside the kind's index.
    enum : std::uint8_t { kNoStack, kInFront, kBehind };
    std::uint8_t stack_ = kNoStack;
    std::uint32_t stack_height_ = 0;
};

// The vertical extent (top, bottom) of an item.
std::pair<float, float> v_span(const Placed& item);

// A page's list of items, shared by the layouts that hold the page until one of them changes
// it: a relayout keeps the pages it does not touch without copying them. Reading looks like a
// read-only vector; every writing member copies the list first when it is shared. Copied as a
// plain list, bench's 5,000-page document lays out at 27.8 KiB a page instead of 21.4 (peak 245
// against 210 MB) and a relayout after typing in 540 pages takes 5.27 ms instead of 0.22.
class ItemList {
public:
    using value_type = Placed;
    using iterator = std::vector<Placed>::iterator;
    using const_iterator = std::vector<Placed>::const_iterator;
    using const_reverse_iterator = std::vector<Placed>::const_reverse_iterator;

    // An empty list shares one list with every other list made empty (a page without a header or
    // a footer holds no allocation for them); the first write makes it a list of its own.
    ItemList() : v_(empty_list()) {}
    ItemList(std::vector<Placed> items) : v_(std::move(items)) {}  // NOLINT: implicit by design
    ItemList& operator=(std::vector<Placed> items) {
        v_ = base::Shared<std::vector<Placed>>(std::move(items));
        return *this;
    }

    const std::vector<Placed>& get() const { return *v_; }
    operator const std::vector<Placed>&() const { return *v_; }  // NOLINT: implicit by design
    std::size_t size() const { return v_->size(); }
    bool empty() const { return v_->empty(); }
    const Placed& operator[](std::size_t i) const { return (*v_)[i]; }
    const Placed& front() const { return v_->front(); }
    const Placed& back() const { return v_->back(); }
    const_iterator begin() const { return v_->begin(); }
    const_iterator end() const { return v_->end(); }
    const_iterator cbegin() const { return v_->begin(); }
    const_iterator cend() const { return v_->end(); }
    const_reverse_iterator rbegin() const { return v_->rbegin(); }
    const_reverse_iterator rend() const { return v_->rend(); }

    std::vector<Placed>& mut() { return v_.make_mut(); }
    Placed& operator[](std::size_t i) { return mut()[i]; }
    Placed& front() { return mut().front(); }
    Placed& back() { return mut().back(); }
    iterator begin() { return mut().begin(); }
    iterator end() { return mut().end(); }
    void push_back(Placed item) { mut().push_back(std::move(item)); }
    template <class... A>
    Placed& emplace_back(A&&... a) {
        return mut().emplace_back(std::forward<A>(a)...);
    }
    template <class... A>
    iterator insert(iterator at, A&&... a) {
        return mut().insert(at, std::forward<A>(a)...);
    }
    iterator erase(iterator first, iterator last) { return mut().erase(first, last); }
    void resize(std::size_t n);  // new items are empty `Lines`
    void reserve(std::size_t n) { mut().reserve(n); }
    void clear() { mut().clear(); }
    // Gives back the room the list grew beyond its items, unless another layout holds it too.
    void trim() {
        if (v_.unique() && v_->capacity() > v_->size()) v_.make_mut().shrink_to_fit();
    }
    // Whether both lists are the very same shared list.
    bool same(const ItemList& o) const { return base::Shared<std::vector<Placed>>::ptr_eq(v_, o.v_); }

private:
    static const base::Shared<std::vector<Placed>>& empty_list();

    base::Shared<std::vector<Placed>> v_;
};

// Which header and footer of its section a page shows: that of ordinary pages, of the first
// page or of even pages.
enum class HfSlot : std::uint8_t { default_, first, even };

struct Page {
    ItemList items;         // body list: border and column rules first, then the flow
    ItemList header_items;  // page coordinates
    ItemList footer_items;
    std::optional<std::uint32_t> header;
    std::optional<std::uint32_t> footer;
    // The slot chosen, whether or not it names a part: a header made on a page that shows none
    // goes into this slot, where a guess from the section would put a first or even page's
    // header onto the section's other pages.
    HfSlot header_variant = HfSlot::default_;
    std::size_t section = 0;
    Rect body;  // the text area
    std::size_t first_block = 0;
    float w = 612;
    float h = 792;
    std::uint32_t number = 1;
    float markup_w = 0;
};

// What finishing a pass found for each page list, by the list: the list in stacking order and
// the lowest and highest body block its pieces show. A later pass that takes a list over
// unchanged (the same shared list) gets the answers again without looking at its items. Each
// entry holds its list, so an address names one list for as long as the entry lives. A pass may
// keep the memo of the last one, adding the lists it made and then dropping those it no longer
// showed, rather than making every entry again.
struct PageMemo {
    struct Stacked {
        ItemList from;
        ItemList to;  // `from` itself when it was in order
        std::uint64_t pass = 0;
    };
    struct Blocks {
        ItemList list;
        std::uint32_t lo = 0xFFFFFFFFu, hi = 0;  // lo > hi: no body piece
        std::uint64_t pass = 0;
    };
    std::unordered_map<const std::vector<Placed>*, Stacked> stacked;
    std::unordered_map<const std::vector<Placed>*, Blocks> blocks;
    std::size_t reused = 0;  // answers taken from the previous memo
    std::uint64_t pass = 0;  // the pass whose lists the entries of that pass are

    // Starts a pass that keeps this memo.
    void begin_pass() {
        ++pass;
        reused = 0;
    }
    // Drops the entries of lists the pass did not show.
    void sweep();
};

// Where the body paragraphs' pieces are: for each page the lowest and highest body block that
// a `Lines` item of its body list shows. A paragraph's pieces are found by searching the pages
// whose range holds its block and reading their items, so building the index costs one look at
// every item and no allocation per paragraph. A map from each paragraph's story and path to its
// list of pieces would hold some 150 bytes a paragraph in several allocations: for the 77,500
// paragraphs of bench's 5,000-page document about 11 MB, 2.2 KiB a page on its 21.4 (computed).
class BodyIndex {
public:
    void build(const std::vector<Page>& pages);
    // The same, with the block ranges of lists `before` knew taken from it; every range is
    // recorded in `now`.
    void build(const std::vector<Page>& pages, const PageMemo* before, PageMemo& now);
    // The (page, item) pairs of the paragraph's `Lines` pieces, in page and item order.
    std::vector<std::pair<std::size_t, std::size_t>> find(const std::vector<Page>& pages, const doc::Path& path) const;
    // No page shows a body paragraph.
    bool empty() const { return pages_.empty(); }

private:
    std::vector<std::uint32_t> pages_;                             // the pages with body pieces, ascending
    std::vector<std::pair<std::uint32_t, std::uint32_t>> blocks_;  // their lowest and highest block
    bool ordered_ = true;  // the ranges ascend, so a binary search finds the pages
};

struct DocLayout {
    std::vector<Page> pages;
    // Every body paragraph with a piece on a page's body list: see `pieces`.
    BodyIndex index;
    double ms = 0;
    // The paragraph layouts the pass made (laid out or measured afresh), less those of its
    // balancing trials.
    std::uint64_t layouts = 0;
    std::uint64_t boxes = 0;
    // Stopped before the end of the document (`LayoutWatch`): the first pages only.
    bool cut = false;
    // Given up (`LayoutWatch::stop`): no pages, and those the walk had built held here only to be
    // freed with the layout, wherever its holder frees layouts, not while the one who gave it up
    // waits for it to end.
    std::vector<Page> given_up;
    // With lines of an edited paragraph far behind the edit left unsettled
    // (`LayoutWatch::unsettled_budget`): the pages past them may differ from the settled layout's.
    // Settling them all at each key typed into a paragraph of millions of characters would hold
    // the window up for the whole paragraph; a later layout without the budget settles them.
    bool unsettled = false;

    // Where a body paragraph's `Lines` pieces are: (page, item) pairs in page order and, within
    // a page, in item order; empty when it has none.
    std::vector<std::pair<std::size_t, std::size_t>> pieces(const doc::Path& path) const {
        return index.find(pages, path);
    }
};

}  // namespace quirewell::layout
