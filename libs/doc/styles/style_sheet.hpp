#pragma once
// The style sheet: document defaults and the ordered list of named styles with their `basedOn`
// chains; lookups by id or display name, fresh ids, removal that keeps references consistent,
// the styles gallery, and the merged conditional parts of table styles.
#include <array>
#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/shared.hpp"
#include "doc/box.hpp"
#include "doc/cow.hpp"
#include "doc/keywords.hpp"
#include "doc/props/char_props.hpp"
#include "doc/props/para_props.hpp"

namespace quirewell::doc::resolve {
struct ResolvedChar;
struct ResolvedPara;
}  // namespace quirewell::doc::resolve

namespace quirewell::doc::styles {

enum class StyleKind : std::uint8_t { paragraph, character, table, numbering };

// The conditional formatting of a table style: the whole table, the header and total rows,
// the first and last columns, and row and column bands. Border sets are held apart and the
// character properties shared, as a sheet can hold a thousand table styles that set few: the
// record is 200 bytes so, against some 10 KB with its six character sets (872 bytes each) and
// seven border sets (680 each) held in place.
struct TableStyleParts {
    Box<props::Borders> borders;
    std::optional<props::Rgb> fill;
    std::optional<std::array<float, 4>> cellMargins;
    std::optional<props::Rgb> headerFill;
    Cow<props::CharProps> headerChr;
    Box<props::Borders> headerBorders;
    std::optional<props::Rgb> bandFill;
    Cow<props::CharProps> bandChr;
    Box<props::Borders> bandBorders;
    std::optional<std::uint32_t> bandSize;
    Cow<props::CharProps> firstColChr;
    Cow<props::CharProps> totalChr;
    Box<props::Border> totalBorderTop;
    std::optional<props::Rgb> firstColFill;
    Box<props::Borders> firstColBorders;
    std::optional<props::Rgb> lastColFill;
    Cow<props::CharProps> lastColChr;
    Box<props::Borders> lastColBorders;
    std::optional<props::Rgb> totalFill;
    Box<props::Borders> totalBorders;
    std::optional<props::Rgb> colBandFill;
    Cow<props::CharProps> colBandChr;
    Box<props::Borders> colBandBorders;

    // Lays `upper` over this record: border sets merge side by side, colours, margins, band
    // size and the total row's top line are replaced when set, character properties overlay.
    void overlay(const TableStyleParts& upper);

    bool operator==(const TableStyleParts&) const = default;
};

// A table style's chain merged into one record; `para.style` and `chr.style` are absent.
struct TableStyleProps {
    props::ParaProps para;
    props::CharProps chr;
    TableStyleParts parts;

    bool operator==(const TableStyleProps&) const = default;
};

struct Style;

// The formatting of styles that a reader left to read when first asked for: a file may hold a
// hundred table styles that none of its tables uses, and reading all their formatting costs more
// than the rest of a short document (python-docx's 10-page document read in 5.4 ms with it all,
// 2.8 ms without). A style list reads a style's formatting before it gives the style out (see
// StyleList), once, whichever thread asks first.
class LaterFormatting {
public:
    explicit LaterFormatting(std::size_t count);
    virtual ~LaterFormatting();
    LaterFormatting(const LaterFormatting&) = delete;
    LaterFormatting& operator=(const LaterFormatting&) = delete;

    // Reads formatting `index` into `style` unless that was done: its `para`, `chr` and `table`.
    void settle(Style& style, std::uint32_t index) const;

protected:
    virtual void read(Style& style, std::uint32_t index) const = 0;

private:
    struct Once;
    std::unique_ptr<Once[]> once_;
    std::size_t count_;
};

// Which formatting left for later a style takes. Styles compare by what they hold once it is
// read, so any two are equal.
struct LaterHandle {
    std::shared_ptr<const LaterFormatting> of{};
    std::uint32_t index = 0;
    bool operator==(const LaterHandle&) const { return true; }
};

struct Style {
    std::string id{};    // compared exactly
    std::string name{};  // display name, compared ignoring ASCII case
    StyleKind kind = StyleKind::paragraph;
    std::optional<std::string> basedOn{};
    std::optional<std::string> next{};
    std::optional<std::string> linked{};
    props::ParaProps para{};
    props::CharProps chr{};
    std::optional<std::uint32_t> priority{};  // gallery order, lower first; absent sorts as 99
    bool quick = false;                       // offered in the styles gallery
    bool hidden = false;
    bool builtin = false;
    bool locked = false;
    bool default_ = false;
    Box<TableStyleParts> table{};  // table styles only; most styles do without
    // Set by a reader that left the formatting for later; a style given out by its list has it.
    LaterHandle later{};

    bool operator==(const Style&) const = default;
};

// The named styles of a sheet, held once for every copy of the sheet until one copy changes
// them: copying a sheet (an undo step, the layout's record of the last pass) copies a pointer,
// and comparing two copies that were never changed is immediate. A sheet holding its styles by
// value would copy them all with every undo step: 4.3 MB and 141 us for a sheet of 2,672 styles,
// against 0.03 us shared (bench_styles, BM_CopyLargeStyleSheet and BM_ChangeOneStyleOfACopy). Reading goes through the
// const interface; `mut()` gives the list to change, copying it first when it is shared.
// A list made of styles whose formatting was left for later (LaterHandle) reads a style's
// before any accessor gives the style, and every style's before the whole list is given
// (`get`, `begin`, `data`, `mut`, comparing); `headers` alone gives the styles as they stand.
class StyleList {
public:
    using value_type = Style;
    using const_iterator = std::vector<Style>::const_iterator;

    StyleList() = default;
    StyleList(std::vector<Style> styles);  // NOLINT: implicit by design
    StyleList(std::initializer_list<Style> styles) : StyleList(std::vector<Style>(styles)) {}

    const std::vector<Style>& get() const {
        settle_all();
        return list_->list;
    }
    operator const std::vector<Style>&() const { return get(); }  // NOLINT: implicit by design
    std::vector<Style>& mut();
    void push_back(Style style) { mut().push_back(std::move(style)); }
    void reserve(std::size_t n) { mut().reserve(n); }
    void clear() { mut().clear(); }

    const_iterator begin() const { return get().begin(); }
    const_iterator end() const { return list_->list.end(); }
    std::size_t size() const noexcept { return list_->list.size(); }
    bool empty() const noexcept { return list_->list.empty(); }
    const Style& operator[](std::size_t i) const { return settled(list_->list[i]); }
    const Style* data() const { return get().data(); }
    const Style& front() const { return settled(list_->list.front()); }
    const Style& back() const { return settled(list_->list.back()); }

    // The styles as they stand: ids, names, kinds, links and flags are there, but a style's
    // formatting may still be to read; `settled` gives a style of them with it.
    const std::vector<Style>& headers() const noexcept { return list_->list; }
    // `style`, one of the list's, with its formatting read.
    const Style& settled(const Style& style) const {
        if (list_->later.load(std::memory_order_acquire) && style.later.of)
            style.later.of->settle(const_cast<Style&>(style), style.later.index);
        return style;
    }

    // Whether both are the very same list, not merely equal ones.
    static bool same(const StyleList& a, const StyleList& b) noexcept {
        return base::Shared<Styles>::ptr_eq(a.list_, b.list_);
    }
    bool operator==(const StyleList& other) const;

private:
    struct Styles {
        std::vector<Style> list;
        // Whether a style of the list may still have formatting to read.
        mutable std::atomic<bool> later{false};

        Styles() = default;
        explicit Styles(std::vector<Style> styles);
        Styles(const Styles& other) : list(other.list), later(other.later.load()) {}
        bool operator==(const Styles& other) const { return list == other.list; }
    };
    void settle_all() const {
        if (list_->later.load(std::memory_order_acquire)) settle_each();
    }
    void settle_each() const;

    base::Shared<Styles> list_;
};

struct StyleSheet {
    props::CharProps defaultChr;
    props::ParaProps defaultPara;
    bool defaultParaPresent = true;
    StyleList styles;
    std::optional<Cow<std::string>> latentStyles;  // kept verbatim for saving; shared between copies

    // The built-in sheet of a new document; every call builds a fresh copy.
    static StyleSheet builtin();
    // No styles, empty document defaults: the starting point of file readers.
    static StyleSheet empty();

    // By id (exactly), then by display name ignoring ASCII case; the first match wins.
    const Style* find(std::string_view reference) const;
    // The first style with exactly that id: the read-only form of `get_mut`, for the references
    // by id that files and paragraphs make; `find` would take a style whose display name happens
    // to equal a missing id.
    const Style* get(std::string_view id) const;
    // The same, to be changed: a list shared with copies of the sheet is copied first.
    Style* get_mut(std::string_view id);
    // The inheritance chain of the style with exactly that id, base first, the style itself
    // last; at most 32 styles; stops at a missing base or a cycle; empty for an unknown id.
    std::vector<const Style*> chain(std::string_view id) const;
    // The same chain held in place, for the resolvers that walk it for every run and paragraph:
    // resolving paragraphs through `chain`'s list took 38 ms instead of 35 (bench_styles,
    // BM_ResolveParagraphs, +8 %).
    class Chain {
    public:
        const Style* const* begin() const { return styles_.data(); }
        const Style* const* end() const { return styles_.data() + size_; }
        std::size_t size() const { return size_; }

    private:
        friend struct StyleSheet;
        std::array<const Style*, 32> styles_{};
        std::size_t size_ = 0;
    };
    // A fresh id made of the name's letters and digits ("Style" when none), numbered when taken.
    std::string new_id(std::string_view name) const;
    // Removes the style; dependants inherit its base, and `next` and `linked` references to
    // it are cleared. Gives the removed style.
    std::optional<Style> remove(std::string_view id);
    // Replaces the style with the same id in place, or appends it.
    void upsert(Style style);
    // The styles of the styles gallery: quick, not hidden, not table styles, ordered by
    // (priority, name) and otherwise by list order.
    std::vector<const Style*> gallery() const;
    // Completes the gallery of a sheet read from a file with the built-in gallery styles:
    // marks the file's own copies as gallery styles and appends those that are missing.
    void add_default_gallery();

    // The table style with exactly that id, its chain's table styles merged; none unless the
    // id names a table style.
    std::optional<TableStyleProps> table_style(std::string_view id) const;

    // The paragraph style chain of `id` laid over the two layers.
    std::pair<props::ParaProps, props::CharProps> para_style_props_over(std::string_view id, props::ParaProps para,
                                                                        props::CharProps chr) const;
    // A paragraph's effective properties: document defaults, the caller's extra layer, its
    // style chain ("Normal" when it names none) and its own properties.
    resolve::ResolvedPara resolve_para_in(const props::ParaProps& own, const props::ParaProps* extra = nullptr) const;
    // A run's effective properties: document defaults, the caller's extra layer, the
    // paragraph style chain ("Normal" when none is given), the run's character style chain
    // and the run's own properties.
    resolve::ResolvedChar resolve_char_in(std::optional<std::string_view> para_style, const props::CharProps* extra,
                                          const props::CharProps& own) const;

    bool operator==(const StyleSheet&) const = default;

private:
    // `chain` as a `Chain`, which the resolvers walk.
    Chain chain_in_place(std::string_view id) const;
};

}  // namespace quirewell::doc::styles

namespace quirewell::doc {
template <>
struct Keywords<styles::StyleKind> {
    static constexpr std::array<std::string_view, 4> names{"paragraph", "character", "table", "numbering"};
};
}  // namespace quirewell::doc
