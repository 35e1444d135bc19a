/*
 * Keeps the named styles of a document: finds them, follows their inheritance, edits them and
 * merges table style chains. Lookups scan the style headers in list order and have the formatting
 * read only for the styles they give out, which happens once per style even when several threads
 * ask. Changes go through `StyleList::mut`, which reads all pending formatting and then unshares
 * the list, so copies of the sheet keep their old styles. Pointers to styles point into the list,
 * so they must not be kept across a change to it.
 */
#include "doc/styles/style_sheet.hpp"

#include <algorithm>
#include <mutex>

#include "base/ascii.hpp"
#include "base/utf8.hpp"
#include "doc/text/chars.hpp"

namespace quirewell::doc::styles {
namespace {

constexpr std::size_t kMaxChain = 32;  // StyleSheet::Chain holds as many

// The first style with exactly that id, its formatting not necessarily read.
const Style* first_with_id(const StyleList& styles, std::string_view id) {
    // When ids repeat, the first style hides the later ones from every lookup by id.
    for (const Style& s : styles.headers())
        if (s.id == id) return &s;
    return nullptr;
}

void overlay_borders(Box<props::Borders>& lower, const Box<props::Borders>& upper) {
    if (!upper) return;
    if (!lower) {
        lower = upper;
        return;
    }
    // A side the upper set leaves out keeps the lower one, so a style can change its top line
    // alone and inherit the rest.
    auto side = [](std::optional<props::Border>& l, const std::optional<props::Border>& u) {
        if (u) l = u;
    };
    side(lower->top, upper->top);
    side(lower->left, upper->left);
    side(lower->bottom, upper->bottom);
    side(lower->right, upper->right);
    side(lower->between, upper->between);
    side(lower->inside_v, upper->inside_v);
}

template <class O>
void replace_if_set(O& lower, const O& upper) {
    if (upper) lower = upper;
}

// Character properties laid over shared ones: the lower record is copied only when the upper
// one sets something.
void overlay_chr(Cow<props::CharProps>& lower, const Cow<props::CharProps>& upper) {
    if (!upper->is_empty()) lower.mut().overlay(*upper);
}

}  // namespace

// The flag makes the reading happen once; `done` spares later callers the call through it.
struct LaterFormatting::Once {
    std::once_flag flag;
    std::atomic<bool> done{false};
};

LaterFormatting::LaterFormatting(std::size_t count) : once_(std::make_unique<Once[]>(count)), count_(count) {}

LaterFormatting::~LaterFormatting() = default;

void LaterFormatting::settle(Style& style, std::uint32_t index) const {
    // An index beyond the count is ignored, and the style stays as it is.
    if (index >= count_) return;
    Once& once = once_[index];
    if (once.done.load(std::memory_order_acquire)) return;
    std::call_once(once.flag, [&] {
        read(style, index);
        // Set only after `read` has returned, and with release order, so a thread that sees it set
        // also sees the formatting written. If `read` throws, neither this nor the flag is set,
        // and the next caller tries again.
        once.done.store(true, std::memory_order_release);
    });
}

StyleList::Styles::Styles(std::vector<Style> styles)
    : list(std::move(styles)),
      later(std::any_of(list.begin(), list.end(), [](const Style& s) { return s.later.of != nullptr; })) {}

StyleList::StyleList(std::vector<Style> styles) : list_(base::Shared<Styles>::make(std::move(styles))) {}

std::vector<Style>& StyleList::mut() {
    // A copy of a style whose formatting is still to read would never get it.
    settle_all();
    return list_.make_mut().list;
}

void StyleList::settle_each() const {
    for (const Style& s : list_->list)
        if (s.later.of) s.later.of->settle(const_cast<Style&>(s), s.later.index);
    // Cleared only once every style has been read, as a false value makes all accessors skip the
    // check. Threads that get here together do no harm, since `settle` reads each formatting once.
    list_->later.store(false, std::memory_order_release);
}

bool StyleList::operator==(const StyleList& other) const {
    // Style by style, also a list compared with itself: a style holding a float that is not a
    // number equals none.
    return get() == other.get();
}

StyleSheet StyleSheet::empty() { return StyleSheet{}; }

const Style* StyleSheet::find(std::string_view ref) const {
    // An exact id anywhere in the list beats a display name, even one that stands earlier, so the
    // names are tried only after all ids have failed.
    if (const Style* s = first_with_id(styles, ref)) return &styles.settled(*s);
    for (const auto& s : styles.headers())
        if (base::ascii_iequal(s.name, ref)) return &styles.settled(s);
    return nullptr;
}

const Style* StyleSheet::get(std::string_view id) const {
    const Style* s = first_with_id(styles, id);
    return s ? &styles.settled(*s) : nullptr;
}

Style* StyleSheet::get_mut(std::string_view id) {
    // The list is unshared only when the style is there to be changed.
    const Style* found = first_with_id(styles, id);
    if (!found) return nullptr;
    // `mut` may move to a copy of the list, and `found` would still point into the old one. The
    // position is the same in both.
    const std::size_t at = std::size_t(found - styles.headers().data());  // before the list is unshared
    return &styles.mut()[at];
}

std::vector<const Style*> StyleSheet::chain(std::string_view id) const {
    const Chain c = chain_in_place(id);
    return {c.begin(), c.end()};
}

// Collects from the style up to its base and then reverses, so that resolvers can overlay in
// order. With A based on B and B on A, the chain of A is B, A: the second A is recognised by its
// id and ends the walk.
StyleSheet::Chain StyleSheet::chain_in_place(std::string_view id) const {
    Chain out;
    const Style* s = first_with_id(styles, id);
    if (!s) return out;
    out.styles_[out.size_++] = s;
    while (out.styles_[out.size_ - 1]->basedOn) {
        const Style* base = first_with_id(styles, *out.styles_[out.size_ - 1]->basedOn);
        // The limit is tested before the store below, which would otherwise write past the fixed
        // array.
        if (!base || out.size_ >= kMaxChain) break;
        if (std::any_of(out.begin(), out.end(), [&](const Style* x) { return x->id == base->id; })) break;
        out.styles_[out.size_++] = base;
    }
    std::reverse(out.styles_.begin(), out.styles_.begin() + std::ptrdiff_t(out.size_));
    // Reading fills the styles in place, so the collected pointers stay valid, and styles outside
    // the chain are left unread.
    for (const Style* c : out) styles.settled(*c);
    return out;
}

std::string StyleSheet::new_id(std::string_view name) const {
    std::string base;
    for (std::size_t i = 0; i < name.size();) {
        const auto d = base::utf8::decode(name, i);
        // A malformed sequence decodes as U+FFFD, which is no letter or digit and goes.
        if (chars::is_alphanumeric(d.cp)) base.append(name.substr(i, d.len));
        // Moves on by at least one byte, so the loop ends even if a decoded length is 0.
        i += std::max<std::size_t>(d.len, 1);
    }
    if (base.empty()) base = "Style";
    if (!first_with_id(styles, base)) return base;
    // Numbered forms; past 9999 the count simply goes on, so an id is always found (a taken id
    // handed out would make the new style replace the one that has it).
    for (std::uint64_t n = 1;; ++n) {
        // The number is appended to whatever the name gave: "My Style 2" becomes "MyStyle2" and,
        // if that is taken, "MyStyle21".
        std::string candidate = base + std::to_string(n);
        if (!first_with_id(styles, candidate)) return candidate;
    }
}

std::optional<Style> StyleSheet::remove(std::string_view id) {
    // Checked first so that an unknown id neither unshares the list nor reads pending formatting.
    if (!first_with_id(styles, id)) return std::nullopt;
    auto& list = styles.mut();
    auto it = std::find_if(list.begin(), list.end(), [&](const Style& s) { return s.id == id; });
    Style removed = std::move(*it);
    list.erase(it);
    for (auto& s : list) {
        if (s.basedOn && *s.basedOn == removed.id) {
            s.basedOn = removed.basedOn;
            // If the removed style was itself based on this one, inheriting its base would make
            // the style its own base, so it ends up with none.
            if (s.basedOn && *s.basedOn == s.id) s.basedOn.reset();
        }
        if (s.next && *s.next == removed.id) s.next.reset();
        if (s.linked && *s.linked == removed.id) s.linked.reset();
    }
    return removed;
}

void StyleSheet::upsert(Style style) {
    // A replaced style keeps its place in the list, and with it its rank in lookups and among ties
    // in the gallery.
    if (Style* s = get_mut(style.id))
        *s = std::move(style);
    else
        styles.mut().push_back(std::move(style));
}

std::vector<const Style*> StyleSheet::gallery() const {
    std::vector<const Style*> out;
    // The choice needs only header members, so the formatting of styles left out is not read.
    for (const auto& s : styles.headers())
        if (s.quick && !s.hidden && s.kind != StyleKind::table) out.push_back(&styles.settled(s));
    std::stable_sort(out.begin(), out.end(), [](const Style* a, const Style* b) {
        // An absent priority ties with an explicit 99. Names are compared by their bytes, so "B"
        // comes before "a".
        const std::uint32_t pa = a->priority.value_or(99), pb = b->priority.value_or(99);
        if (pa != pb) return pa < pb;
        return a->name < b->name;
    });
    return out;
}

// Members are listed by hand, so a new one must be added here too, or `table_style` loses it. The
// total row's top line is a single border and is replaced whole, unlike the border sets.
void TableStyleParts::overlay(const TableStyleParts& u) {
    overlay_borders(borders, u.borders);
    replace_if_set(fill, u.fill);
    replace_if_set(cellMargins, u.cellMargins);
    replace_if_set(headerFill, u.headerFill);
    overlay_chr(headerChr, u.headerChr);
    overlay_borders(headerBorders, u.headerBorders);
    replace_if_set(bandFill, u.bandFill);
    overlay_chr(bandChr, u.bandChr);
    overlay_borders(bandBorders, u.bandBorders);
    replace_if_set(bandSize, u.bandSize);
    overlay_chr(firstColChr, u.firstColChr);
    overlay_chr(totalChr, u.totalChr);
    replace_if_set(totalBorderTop, u.totalBorderTop);
    replace_if_set(firstColFill, u.firstColFill);
    overlay_borders(firstColBorders, u.firstColBorders);
    replace_if_set(lastColFill, u.lastColFill);
    overlay_chr(lastColChr, u.lastColChr);
    overlay_borders(lastColBorders, u.lastColBorders);
    replace_if_set(totalFill, u.totalFill);
    overlay_borders(totalBorders, u.totalBorders);
    replace_if_set(colBandFill, u.colBandFill);
    overlay_chr(colBandChr, u.colBandChr);
    overlay_borders(colBandBorders, u.colBandBorders);
}

std::optional<TableStyleProps> StyleSheet::table_style(std::string_view id) const {
    std::vector<const Style*> tables;
    for (const Style* s : chain(id))
        if (s->kind == StyleKind::table) tables.push_back(s);
    // The style itself ends its chain, so a last table style with another id means that `id` names
    // some other kind, for example a paragraph style based on a table style.
    if (tables.empty() || tables.back()->id != id) return std::nullopt;
    TableStyleProps out;
    for (const Style* s : tables) {
        // A plain overlay: a derived table style's tab list replaces its base's, where paragraph
        // styles merge theirs.
        out.para.overlay(s->para);
        out.chr.overlay(s->chr);
        if (s->table) out.parts.overlay(*s->table);
    }
    out.para.style.reset();
    out.chr.style.reset();
    return out;
}

}  // namespace quirewell::doc::styles
