// Laid-out table rows onto an item list, and the items of a kept row packed (see `PackedItem`)
// and back.
#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "layout/para/types.hpp"
#include "layout/table/table.hpp"

namespace quirewell::layout::table {

static_assert(sizeof(PackedItem) == 32);

namespace {

// The kind of a packed item, in its tag's low bits; the flags are above them.
enum PackedKind : std::uint8_t { kPackedLines, kPackedCell, kPackedFill, kPackedRule, kPackedBorder };
constexpr std::uint8_t kKindBits = 7;
// A paragraph piece: the shading under it, whether its objects are placed apart, its turn (two bits).
constexpr std::uint8_t kUnder = 8, kObjectsPlaced = 16, kTurnShift = 5;
// A cell: covered by a merge, clipped.
// A cell: covered by a merge, clipped; holding its part of the row (its content bottom where its
// rectangle's top of 0 would be, and whether the part moves), and the part moves.
constexpr std::uint8_t kCovered = 8, kClip = 16, kHoldsPart = 32, kMovable = 64;
// A border: with a colour, a shadow, a frame.
constexpr std::uint8_t kColor = 8, kShadow = 16, kFrame = 32;

std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }
float num(std::uint32_t w) { return std::bit_cast<float>(w); }

bool same_story(const doc::StoryRef& a, const doc::StoryRef& b) { return a.body == b.body && a.id == b.id; }

bool same_packed(const PackedItem& a, const PackedItem& b) {
    return a.tag == b.tag && std::equal(std::begin(a.w), std::end(a.w), std::begin(b.w)) && a.rgb.r == b.rgb.r &&
           a.rgb.g == b.rgb.g && a.rgb.b == b.rgb.b;
}

PackedItem border_of(const placed::RuleLine& l) {
    PackedItem p;
    p.tag = std::uint8_t(kPackedBorder | (l.color ? kColor : 0) | (l.shadow ? kShadow : 0) | (l.frame ? kFrame : 0));
    p.w[0] = bits(l.width);
    p.w[1] = bits(l.space);
    p.w[2] = std::uint32_t(l.style);
    if (l.color) p.rgb = *l.color;
    return p;
}

placed::RuleLine line_of(const PackedItem& p) {
    placed::RuleLine l;
    l.style = doc::props::BorderStyle(p.w[2]);
    l.width = num(p.w[0]);
    if (p.tag & kColor) l.color = p.rgb;
    l.space = num(p.w[1]);
    l.shadow = (p.tag & kShadow) != 0;
    l.frame = (p.tag & kFrame) != 0;
    return l;
}

// Packs one item onto `out`; false when packing does not hold it.
bool pack_item(const RowLayout& row, const Placed& it, std::vector<PackedItem>& out, PackedItem& border) {
    if (it.stack()) return false;
    const std::size_t n = row.table.ix.size();
    if (const auto* l = it.get<placed::Lines>()) {
        const auto& ix = l->path.ix;
        if (!same_story(l->story, row.story) || ix.size() != n + 3 || ix[n] != row.row ||
            !std::equal(row.table.ix.begin(), row.table.ix.end(), ix.begin()) || ix[n + 1] > 0xFFFF ||
            ix[n + 2] > 0xFFFF || std::uint8_t(l->turn) > 3 || !l->para.has_value() || !l->para->extras().notes.empty())
            return false;
        PackedItem p;
        p.para = l->para;
        p.w[0] = bits(l->x);
        p.w[1] = bits(l->y);
        p.w[2] = l->l0;
        p.w[3] = l->l1;
        p.w[4] = ix[n + 1] << 16 | ix[n + 2];
        p.tag = std::uint8_t(kPackedLines | (l->under ? kUnder : 0) | (l->objects_placed ? kObjectsPlaced : 0) |
                             std::uint8_t(l->turn) << kTurnShift);
        if (l->under) p.rgb = *l->under;
        out.push_back(std::move(p));
        return true;
    }
    if (const auto* c = it.get<placed::Cell>()) {
        if (!(c->table == row.table) || c->row != row.row || !same_story(c->story, row.story)) return false;
        PackedItem p;
        p.w[0] = bits(c->rect.x);
        p.w[1] = bits(c->rect.y);
        p.w[2] = bits(c->rect.w);
        p.w[3] = bits(c->rect.h);
        p.w[4] = c->cell;
        p.tag = std::uint8_t(kPackedCell | (c->covered ? kCovered : 0) | (c->clip ? kClip : 0));
        out.push_back(std::move(p));
        return true;
    }
    if (const auto* f = it.get<placed::Fill>()) {
        PackedItem p;
        p.w[0] = bits(f->rect.x);
        p.w[1] = bits(f->rect.y);
        p.w[2] = bits(f->rect.w);
        p.w[3] = bits(f->rect.h);
        p.tag = kPackedFill;
        p.rgb = f->color;
        out.push_back(std::move(p));
        return true;
    }
    if (const auto* r = it.get<placed::Rule>()) {
        PackedItem b = border_of(r->border);
        if (!same_packed(b, border)) {
            out.push_back(b);
            border = std::move(b);
        }
        PackedItem p;
        p.w[0] = bits(r->x0);
        p.w[1] = bits(r->y0);
        p.w[2] = bits(r->x1);
        p.w[3] = bits(r->y1);
        p.tag = kPackedRule;
        out.push_back(std::move(p));
        return true;
    }
    return false;
}

// The item `p` stands for, moved by (dx, dy) when `Moved` (as `Placed::translate` moves it);
// `border` is what the last border item gave.
template <bool Moved>
void unpack_item(const RowLayout& row, const PackedItem& p, const placed::RuleLine& border, float dx, float dy,
                 std::vector<Placed>& out) {
    auto at = [&](std::uint32_t w, float d) { return Moved ? num(w) + d : num(w); };
    switch (p.tag & kKindBits) {
    case kPackedLines: {
        doc::Path path = row.table;
        path.ix.push_back(row.row);
        path.ix.push_back(p.w[4] >> 16);
        path.ix.push_back(p.w[4] & 0xFFFF);
        // Made whole: a `Lines` made empty would make a paragraph of its own first.
        out.emplace_back(placed::Lines{.story = row.story,
                                       .path = std::move(path),
                                       .para = p.para,
                                       .l0 = p.w[2],
                                       .l1 = p.w[3],
                                       .x = at(p.w[0], dx),
                                       .y = at(p.w[1], dy),
                                       .turn = TextDirection((p.tag >> kTurnShift) & 3),
                                       .under = (p.tag & kUnder) ? std::optional(p.rgb) : std::nullopt,
                                       .objects_placed = (p.tag & kObjectsPlaced) != 0});
        return;
    }
    case kPackedCell:
        out.emplace_back(
            placed::Cell{.rect = {at(p.w[0], dx), at(p.tag & kHoldsPart ? 0 : p.w[1], dy), num(p.w[2]), num(p.w[3])},
                         .table = row.table,
                         .row = row.row,
                         .cell = p.w[4],
                         .story = row.story,
                         .covered = (p.tag & kCovered) != 0,
                         .clip = (p.tag & kClip) != 0});
        return;
    case kPackedFill:
        out.emplace_back(placed::Fill{{at(p.w[0], dx), at(p.w[1], dy), num(p.w[2]), num(p.w[3])}, p.rgb});
        return;
    default:
        out.emplace_back(placed::Rule{at(p.w[0], dx), at(p.w[1], dy), at(p.w[2], dx), at(p.w[3], dy), border});
        return;
    }
}

// Whether a fill has a cell's rectangle.
bool same_rect(const Rect& a, const Rect& b) {
    return std::fabs(a.x - b.x) < 0.01f && std::fabs(a.y - b.y) < 0.01f && std::fabs(a.w - b.w) < 0.01f &&
           std::fabs(a.h - b.h) < 0.01f;
}

// `append_row` for a row whose items are not packed.
void append_items(std::vector<Placed>& items, const RowLayout& row, float dx, float dy, std::size_t& under) {
    // The row's own cells are the Cell items with the shortest table path (longer ones belong
    // to nested tables); a cell's fill has the cell's rectangle.
    std::size_t min_path = std::numeric_limits<std::size_t>::max();
    for (const auto& it : row.items)
        if (const auto* c = it.get<placed::Cell>()) min_path = std::min(min_path, c->table.size());
    std::vector<Rect> cells;
    for (const auto& it : row.items)
        if (const auto* c = it.get<placed::Cell>(); c && c->table.size() == min_path) cells.push_back(c->rect);
    std::vector<Placed> fills;
    for (const auto& src : row.items) {
        Placed it = src;
        it.translate(dx, dy);
        const auto* f = src.get<placed::Fill>();
        if (f && std::any_of(cells.begin(), cells.end(), [&](const Rect& r) { return same_rect(r, f->rect); }))
            fills.push_back(std::move(it));
        else
            items.push_back(std::move(it));
    }
    items.insert(items.begin() + std::ptrdiff_t(under), std::make_move_iterator(fills.begin()),
                 std::make_move_iterator(fills.end()));
    under += fills.size();
}

// The rectangle of a packed fill or cell, as laid out.
Rect packed_rect(const PackedItem& p) {
    const bool holds_part = (p.tag & kKindBits) == kPackedCell && (p.tag & kHoldsPart);
    return {num(p.w[0]), holds_part ? 0.0f : num(p.w[1]), num(p.w[2]), num(p.w[3])};
}

}  // namespace

bool pack(RowLayout& row) {
    if (!row.packed.empty() || row.items.empty()) return !row.packed.empty();
    std::vector<PackedItem> out;
    out.reserve(row.items.size() + 1);
    PackedItem border;  // none yet: no rule packs to a tag of 0
    for (const auto& it : row.items)
        if (!pack_item(row, it, out, border)) return false;
    // Each cell's part, when the parts follow one another, each ending at its cell's item (at
    // the top of the row), goes into that item: the row then holds no list of parts.
    std::size_t cells = 0, at = 0;
    bool in_cells = true;
    for (const auto& q : out)
        if ((q.tag & kKindBits) == kPackedCell) ++cells;
    for (std::size_t k = 0; k < row.parts.size() && in_cells; ++k) {
        const CellPart& part = row.parts[k];
        const auto* c = part.start == at && part.end > at && part.end <= row.items.size()
                            ? row.items[part.end - 1].get<placed::Cell>()
                            : nullptr;
        in_cells = c && bits(c->rect.y) == 0;
        at = part.end;
    }
    if (in_cells && cells == row.parts.size() && at == row.items.size()) {
        std::size_t k = 0;
        for (auto& q : out)
            if ((q.tag & kKindBits) == kPackedCell) {
                const CellPart& part = row.parts[k++];
                q.w[1] = bits(part.bottom);
                q.tag |= std::uint8_t(kHoldsPart | (part.movable ? kMovable : 0));
            }
        std::vector<CellPart>().swap(row.parts);
    }
    out.shrink_to_fit();
    row.packed = std::move(out);
    std::vector<Placed>().swap(row.items);
    return true;
}

std::vector<CellPart> parts_of(const RowLayout& row) {
    std::vector<CellPart> parts = row.parts;
    std::uint32_t items = 0, start = 0;
    for (const auto& p : row.packed) {
        const std::uint8_t kind = p.tag & kKindBits;
        if (kind == kPackedBorder) continue;
        ++items;
        if (kind == kPackedCell && (p.tag & kHoldsPart)) {
            parts.push_back(CellPart{(p.tag & kMovable) != 0, num(p.w[1]), start, items});
            start = items;
        }
    }
    return parts;
}

std::vector<Placed> unpack(const RowLayout& row) {
    if (row.packed.empty()) return row.items;
    std::vector<Placed> out;
    out.reserve(row.packed.size());
    placed::RuleLine border;
    for (const auto& p : row.packed) {
        if ((p.tag & kKindBits) == kPackedBorder)
            border = line_of(p);
        else
            unpack_item<false>(row, p, border, 0, 0, out);
    }
    return out;
}

void append_row(std::vector<Placed>& items, const RowLayout& row, float dx, float dy, std::size_t& under) {
    under = std::min(under, items.size());
    if (row.packed.empty()) {
        append_items(items, row, dx, dy, under);
        return;
    }
    // Every cell item of a packed row is one of the row's own (a nested table's would not pack).
    std::vector<Rect> cells;
    for (const auto& p : row.packed)
        if ((p.tag & kKindBits) == kPackedCell) cells.push_back(packed_rect(p));
    std::vector<Placed> fills;
    placed::RuleLine border;
    for (const auto& p : row.packed) {
        const std::uint8_t kind = p.tag & kKindBits;
        if (kind == kPackedBorder) {
            border = line_of(p);
            continue;
        }
        const bool under_all = kind == kPackedFill && std::any_of(cells.begin(), cells.end(), [&](const Rect& r) {
                                   return same_rect(r, packed_rect(p));
                               });
        unpack_item<true>(row, p, border, dx, dy, under_all ? fills : items);
    }
    items.insert(items.begin() + std::ptrdiff_t(under), std::make_move_iterator(fills.begin()),
                 std::make_move_iterator(fills.end()));
    under += fills.size();
}

}  // namespace quirewell::layout::table
