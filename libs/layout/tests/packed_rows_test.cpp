// The items of table rows kept for later passes, packed: packing gives back every item bit for
// bit, refuses the items it does not hold, and the pages of rows kept packed are those of rows
// never kept.
#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "doc/model/block.hpp"
#include "doc/model/paragraph.hpp"
#include "layout/page/entry.hpp"
#include "layout/para/types.hpp"
#include "layout/table/memo.hpp"
#include "layout/table/table.hpp"
#include "support.hpp"

namespace quirewell::layout::test {
namespace packed_rows_test {

using table::RowLayout;

std::string bits(float f) {
    char b[12];
    std::snprintf(b, sizeof b, "%08x", std::bit_cast<std::uint32_t>(f));
    return b;
}

// Writes the number even for the body, so two body references with different ids read differently.
std::string story_of(const doc::StoryRef& s) { return (s.body ? "body:" : "part:") + std::to_string(s.id); }

std::string rgb_of(const std::optional<doc::props::Rgb>& c) {
    return c ? std::to_string(c->r) + "," + std::to_string(c->g) + "," + std::to_string(c->b) : "auto";
}

std::string rect_of(const Rect& r) { return bits(r.x) + " " + bits(r.y) + " " + bits(r.w) + " " + bits(r.h); }

// The paragraph a piece shows: the very one, or (`by_lines`, for layouts of their own) its
// lines' places.
std::string para_of(const para::ParaLayout& p, bool by_lines) {
    // The address proves that unpacking hands back the same shared paragraph and not an equal
    // copy. Two separate layouts build paragraphs of their own, whose addresses differ, so those
    // are compared by their lines' tops and heights.
    if (!by_lines) return "@" + std::to_string(reinterpret_cast<std::uintptr_t>(&p));
    std::string s = "lines";
    for (const auto& l : p.lines) s += " " + bits(l.top) + "+" + bits(l.height);
    return s;
}

// Every field of an item, lengths by their bits.
std::string exact(const Placed& it, bool by_lines = false) {
    std::string s;
    if (auto st = it.stack()) s += "stack " + std::to_string(st->height) + (st->behind ? " behind " : " ");
    if (const auto* l = it.get<placed::Lines>()) {
        s += "lines " + story_of(l->story) + " " + l->path.text() + " " + para_of(*l->para, by_lines) + " " +
             std::to_string(l->l0) + "-" + std::to_string(l->l1) + " " + bits(l->x) + " " + bits(l->y) + " turn " +
             std::to_string(int(l->turn)) + " under " + (l->under ? rgb_of(*l->under) : "none") +
             (l->objects_placed ? " placed" : "");
    } else if (const auto* c = it.get<placed::Cell>()) {
        s += "cell " + rect_of(c->rect) + " " + c->table.text() + "/" + std::to_string(c->row) + "/" +
             std::to_string(c->cell) + " " + story_of(c->story) + (c->covered ? " covered" : "") +
             (c->clip ? " clip" : "");
    } else if (const auto* f = it.get<placed::Fill>()) {
        s += "fill " + rect_of(f->rect) + " " + rgb_of(f->color);
    } else if (const auto* r = it.get<placed::Rule>()) {
        const auto& b = r->border;
        s += "rule " + bits(r->x0) + " " + bits(r->y0) + " " + bits(r->x1) + " " + bits(r->y1) + " style " +
             std::to_string(int(b.style)) + " " + bits(b.width) + " " + rgb_of(b.color) + " " + bits(b.space) +
             (b.shadow ? " shadow" : "") + (b.frame ? " frame" : "");
    } else {
        // Kinds without a branch above are written by their variant index alone. A kind that
        // packing learns to hold needs a branch here, or a change in its fields would not show in
        // the comparison.
        s += "kind " + std::to_string(it.v.index());
    }
    return s;
}

std::string exact(const std::vector<Placed>& items, bool by_lines = false) {
    std::string s;
    for (const auto& it : items) s += exact(it, by_lines) + "\n";
    return s;
}

// Every item of every list of every page.
std::string exact(const DocLayout& laid) {
    // Paragraphs go by their lines here, since the two layouts being compared come from different
    // caches.
    std::string s;
    for (std::size_t p = 0; p < laid.pages.size(); ++p) {
        const Page& page = laid.pages[p];
        s += "page " + std::to_string(p) + "\n" + exact(page.items.get(), true) + "header\n" +
             exact(page.header_items.get(), true) + "footer\n" + exact(page.footer_items.get(), true);
    }
    return s;
}

// A paragraph of `n` lines 10 high.
SharedPara paragraph(std::size_t n) {
    // Tops run 0, 10, 20 and so on without gaps, so a cut at height 20 falls between two lines.
    para::ParaLayout pl;
    for (std::size_t i = 0; i < n; ++i) {
        para::Line l;
        l.top = 10.0f * float(i);
        l.height = 10;
        pl.lines.push_back(l);
    }
    return SharedPara(std::move(pl));
}

placed::Lines piece(const SharedPara& p, doc::Path path, float x, float y) {
    placed::Lines l;
    l.path = std::move(path);
    l.para = p;
    l.l0 = 0;
    l.l1 = std::uint32_t(p->lines.size());
    l.x = x;
    l.y = y;
    return l;
}

placed::Cell cell_item(doc::Path table, std::uint32_t row, std::uint32_t cell, Rect rect) {
    placed::Cell c;
    c.rect = rect;
    c.table = std::move(table);
    c.row = row;
    c.cell = cell;
    return c;
}

placed::Rule rule(float x0, float y0, float x1, float y1, doc::props::BorderStyle style, float width,
                  std::optional<doc::props::Rgb> color, float space = 0, bool shadow = false, bool frame = false) {
    placed::RuleLine l;
    l.style = style;
    l.width = width;
    l.color = color;
    l.space = space;
    l.shadow = shadow;
    l.frame = frame;
    return placed::Rule{x0, y0, x1, y1, l};
}

// Row 7 of the table at block 1 of the body: two cells, every kind and flag packing holds. The
// second cell's item stands at `last_top` (a cell's parts go into its items when they stand at 0).
RowLayout every_kind(float last_top) {
    using doc::props::BorderStyle;
    // Twelve items in two parts: 0-8 belong to the first cell and 9-11 to the second, each part
    // ending with its cell's own item. The indices in the parts below depend on this order, so an
    // item added here means changing them as well.
    RowLayout row;
    row.height = 30;
    row.bottom = 2;
    row.row = 7;
    row.table = doc::Path{1};
    const SharedPara a = paragraph(2), b = paragraph(4);
    // A NaN with payload bits of its own: any arithmetic or normalising on the way through packing
    // could change them, and `bits` would show it.
    const float quiet_nan = std::bit_cast<float>(0x7fc01234u);
    row.items.push_back(placed::Fill{{0, 0, 100, 30}, {200, 10, 10}});  // the first cell's own fill
    row.items.push_back(placed::Fill{{4, 4, 50, 8}, {1, 2, 3}});        // a paragraph's, above it
    placed::Lines shaded = piece(a, doc::Path{1, 7, 0, 0}, 5, -0.0f);
    shaded.under = doc::props::Rgb{200, 10, 10};
    row.items.push_back(shaded);
    placed::Lines odd = piece(b, doc::Path{1, 7, 0, 3}, quiet_nan, 12.5f);
    odd.l0 = 1;
    odd.l1 = 3;
    odd.turn = TextDirection::up;
    odd.objects_placed = true;
    row.items.push_back(odd);
    row.items.push_back(rule(0, 0, 100, 0, BorderStyle::single, 0.5f, doc::props::Rgb{0, 0, 0}));
    row.items.push_back(rule(0, 30, 100, 30, BorderStyle::single, 0.5f, doc::props::Rgb{0, 0, 0}));
    // This rule and the next differ in the sign of their zero width. Borders shared between rules
    // by == would take them for one and lose the sign, so they have to be told apart by bits.
    row.items.push_back(rule(0, 0, 0, 30, BorderStyle::single, 0.0f, std::nullopt));
    row.items.push_back(rule(100, 0, 100, 30, BorderStyle::single, -0.0f, std::nullopt));  // equal, other bits
    row.items.push_back(cell_item(doc::Path{1}, 7, 0, {0, 0, 100, 30}));
    // The largest cell and block numbers a packed paragraph can have;
    // ItemsNotTheRowsOwnStayUnpacked shows 65536 refused in either place.
    row.items.push_back(piece(a, doc::Path{1, 7, 65535, 65535}, 105, 4));
    row.items.push_back(rule(100, 0, 200, 0, BorderStyle::double_, 0.75f, std::nullopt, 3, true, true));
    // A cell's own item is not bound by that limit: number 70000 has to come back whole.
    placed::Cell last = cell_item(doc::Path{1}, 7, 70000, {100, last_top, 100, 30});
    last.covered = true;
    last.clip = true;
    row.items.push_back(last);
    // Part 0 ends at 9, where part 1 starts. The second part has a bottom of -0.0 and is not
    // movable, so both values of the flag and the sign of a zero are carried through.
    table::CellPart p0, p1;
    p0.end = 9;
    p0.bottom = 17.25f;
    p1.start = 9;
    p1.end = 12;
    p1.bottom = -0.0f;
    p1.movable = false;
    row.parts = {p0, p1};
    return row;
}

// Bottoms go by their bits as well, so the -0.0 of the second part must survive.
std::string parts_text(const std::vector<table::CellPart>& parts) {
    std::string s;
    for (const auto& p : parts)
        s += std::to_string(p.start) + "-" + std::to_string(p.end) + " " + bits(p.bottom) +
             (p.movable ? " moves" : "") + "\n";
    return s;
}

// Appended to a list and cut across pages, a packed row is the row it stands for.
void appended_and_cut_alike(const RowLayout& row, const RowLayout& plain) {
    // Appended to a list (its own cell's fill beneath what the table put there before), moved.
    std::vector<Placed> with_packed{placed::Fill{{1, 1, 1, 1}, {9, 9, 9}}, placed::Fill{{2, 2, 2, 2}, {8, 8, 8}}};
    std::vector<Placed> with_plain = with_packed;
    // Index 1 lies between the two fills already in the list. The row's first fill goes in there
    // and moves the index to 2; its second fill is a paragraph's and stays among the row's items,
    // which is why 2 and not 3 is expected below.
    std::size_t under_packed = 1, under_plain = 1;
    table::append_row(with_packed, row, 36.25f, 700.125f, under_packed);
    table::append_row(with_plain, plain, 36.25f, 700.125f, under_plain);
    EXPECT_EQ(exact(with_packed), exact(with_plain));
    EXPECT_EQ(under_packed, under_plain);
    EXPECT_EQ(under_plain, 2u);

    // Cut across a page as the row it stands for.
    auto cut_packed = table::split_row(row, 20), cut_plain = table::split_row(plain, 20);
    // The row is 30 high and the cut at 20, so both rows must split; the assertion guards the
    // dereferences that follow.
    ASSERT_TRUE(cut_packed && cut_plain);
    EXPECT_EQ(exact(cut_packed->first.items), exact(cut_plain->first.items));
    EXPECT_EQ(exact(cut_packed->second.items), exact(cut_plain->second.items));
    EXPECT_EQ(parts_text(cut_packed->second.parts), parts_text(cut_plain->second.parts));
    EXPECT_EQ(cut_packed->second.height, cut_plain->second.height);
}

TEST(PackedRows, PackingGivesBackEveryItemBitForBit) {
    for (const float last_top : {-0.0f, 0.0f}) {
        // Tests the bits because -0.0f == 0.0f is true. With 0.0 the parts move into the cells'
        // items and `row.parts` ends up empty; with -0.0 they stay in `row.parts`.
        const bool parts_in_cells = std::bit_cast<std::uint32_t>(last_top) == 0;
        SCOPED_TRACE(parts_in_cells ? "parts held by the cells" : "parts held apart");
        const RowLayout plain = every_kind(last_top);
        RowLayout row = plain;
        // Refers to the untouched copy: pack works in place and empties `row.items`.
        const std::vector<Placed>& was = plain.items;
        ASSERT_TRUE(table::pack(row));
        EXPECT_TRUE(row.items.empty()) << "packed rows hold their items once";
        EXPECT_EQ(row.parts.empty(), parts_in_cells);
        EXPECT_LT(row.packed.size() * sizeof(table::PackedItem), was.size() * sizeof(Placed));
        EXPECT_EQ(exact(table::unpack(row)), exact(was));
        // Read through parts_of, as the parts may be in either place by now.
        EXPECT_EQ(parts_text(table::parts_of(row)), parts_text(plain.parts));
        appended_and_cut_alike(row, plain);
    }
}

TEST(PackedRows, ItemsNotTheRowsOwnStayUnpacked) {
    struct Case {
        const char* what;
        Placed item;
    };
    const SharedPara p = paragraph(1);
    // Each refused item departs in one respect from a paragraph or cell that row 7 of table {1}
    // could hold, so a refusal points at that one difference.
    placed::Lines in_part = piece(p, doc::Path{1, 7, 0, 0}, 0, 0);
    in_part.story = doc::StoryRef::Part(3);
    placed::Lines odd_body = piece(p, doc::Path{1, 7, 0, 0}, 0, 0);
    odd_body.story.id = 5;  // the body all the same, but not the very story the row's items have
    placed::Cell cell_in_part = cell_item(doc::Path{1}, 7, 1, {0, 0, 1, 1});
    cell_in_part.story = doc::StoryRef::Part(3);
    Placed stacked = placed::Fill{{0, 0, 1, 1}, {1, 1, 1}};
    stacked.set_stack(placed::Stack{2, false});
    placed::Image picture;
    picture.rect = {0, 0, 10, 10};
    const Case cases[] = {
        {"a nested table's paragraph", piece(p, doc::Path{1, 7, 0, 1, 0, 0, 0}, 0, 0)},
        {"another row's paragraph", piece(p, doc::Path{1, 8, 0, 0}, 0, 0)},
        {"another table's paragraph", piece(p, doc::Path{2, 7, 0, 0}, 0, 0)},
        {"a paragraph of a cell past 65,535", piece(p, doc::Path{1, 7, 65536, 0}, 0, 0)},
        {"a paragraph past 65,535 in its cell", piece(p, doc::Path{1, 7, 0, 65536}, 0, 0)},
        {"a paragraph of another story", in_part},
        {"a paragraph of the body by another number", odd_body},
        {"a nested table's cell", cell_item(doc::Path{1, 7, 0, 1}, 0, 0, {0, 0, 1, 1})},
        {"another row's cell", cell_item(doc::Path{1}, 6, 0, {0, 0, 1, 1})},
        {"a cell of another story", cell_in_part},
        {"an item in a stacking order", stacked},
        {"a picture", picture},
    };
    for (const Case& c : cases) {
        RowLayout row;
        row.row = 7;
        row.table = doc::Path{1};
        // The first item could be packed by itself. Refusal is for the row as a whole: one item
        // that does not fit leaves both in `items`, in order, and nothing in `packed`.
        row.items = {cell_item(doc::Path{1}, 7, 0, {0, 0, 100, 20}), c.item};
        const std::string was = exact(row.items);
        EXPECT_FALSE(table::pack(row)) << c.what;
        EXPECT_TRUE(row.packed.empty()) << c.what;
        EXPECT_EQ(exact(row.items), was) << c.what;
    }
}

// A long table with borders of several kinds, shaded cells, a nested table, a header row and
// rows of many lines that split across pages.
doc::Document bordered_table() {
    using doc::props::Border;
    using doc::props::BorderStyle;
    doc::Document d;
    d.body.clear();
    doc::table::Table t(90, 3, 420);
    doc::props::Borders frame;
    frame.top = frame.left = frame.bottom = frame.right = Border{BorderStyle::single, 0.5f, doc::props::Rgb{200, 0, 0}};
    frame.between = Border{BorderStyle::dotted, 1.0f, doc::props::Rgb{0, 0, 200}};
    // The one border of the table with a space of its own, and without a colour.
    frame.inside_v = Border{BorderStyle::double_, 0.75f, std::nullopt, 1.5f};
    t.props.mut().borders = frame;
    for (std::size_t r = 0; r < t.rows.size(); ++r)
        for (std::size_t c = 0; c < 3; ++c) {
            auto& cell = t.rows[r].cells[c];
            std::string text = "Row " + std::to_string(r) + " column " + std::to_string(c);
            // Rows 9, 26, 43, 60 and 77 get the long text in their middle cell.
            if (r % 17 == 9 && c == 1)
                for (int k = 0; k < 40; ++k) text += " and more words that fill the cell";
            cell.blocks = {doc::para_block(flat10(text))};
            // Rows 2, 7, 12 and so on are shaded. Row 7 also has the borders of its own set below,
            // so the two meet in one cell.
            if (r % 5 == 2) cell.props.mut().shading = doc::props::Rgb{30, 30, 30};
            if (r % 6 == 1 && c == 2) {
                doc::props::Borders own;
                own.top = Border{BorderStyle::thick, 2.0f, doc::props::Rgb{0, 120, 0}};
                own.bottom = Border{BorderStyle::wave, 0.25f, std::nullopt};
                cell.props.mut().borders = own;
                cell.blocks.push_back(doc::para_block(flat10("second paragraph")));
            }
        }
    t.rows[0].props.mut().header = true;
    doc::table::Table inner(2, 2, 100);
    for (auto& row : inner.rows)
        for (auto& cell : row.cells) cell.blocks = {doc::para_block(flat10("inner"))};
    // Row 30 meets none of the conditions above, so the nested table is all that keeps it from
    // being packed. The table goes in after the cell's paragraph, as block 1 of the cell.
    t.rows[30].cells[0].blocks.push_back(doc::SharedBlock(doc::Block(std::move(inner))));
    d.body = {doc::para_block(flat10("Before the table")), doc::SharedBlock(doc::Block(std::move(t))),
              doc::para_block(flat10("After the table"))};
    return d;
}

// The pages of a layout that keeps its rows (packed) against those of a cache of one layout,
// which keeps none: the first layout, and after edits the relayout from the rows kept.
TEST(PackedRows, PagesOfRowsKeptPackedAreThoseOfRowsNotKept) {
    doc::Document d = bordered_table();
    // Takes `d` by reference, so each call lays out the document as edited so far, with a fresh
    // cache that is gone when it returns.
    auto once = [&] {
        LayoutCache c;
        c.one_layout = true;
        return exact(layout(d, c, {}));
    };
    LayoutCache kept;
    const std::string first = exact(layout(d, kept, {}));
    // These checks make sure that the text compared does contain rules, shaded paragraphs and a
    // third page (pages count from 0); without them two layouts lacking all of these would agree
    // just as well.
    ASSERT_NE(first.find("rule"), std::string::npos);
    ASSERT_NE(first.find("under 30,30,30"), std::string::npos);
    ASSERT_NE(first.find("page 2"), std::string::npos);
    ASSERT_TRUE(kept.table_rows);
    const std::size_t packed = kept.table_rows->packed();
    // 90 rows less row 30 make 89, and the inner table's two rows are packed in their own right.
    EXPECT_EQ(packed, 89u + 2u) << "every row but that holding the nested table, and the nested table's two";
    EXPECT_EQ(first, once());
    // `kept` lives on through the edits, so each relayout below starts from rows packed before the
    // change.
    auto& t = *doc::unshare(d.body[1]).table();
    t.insert_row(40, 39);
    EXPECT_EQ(exact(layout(d, kept, {})), once()) << "a row inserted: the rows after it moved and renumbered";
    // The table is back to 90 rows: those after row 3 move up by one. The paragraph put in at the
    // top then moves the table from block 1 to block 2, so the path of each row's items changes
    // along with its number.
    t.rows.erase(t.rows.begin() + 3);
    (void)d.insert_block(doc::StoryRef::Body(), doc::Path::top(0), doc::Block(flat10("A paragraph before")));
    EXPECT_EQ(exact(layout(d, kept, {})), once()) << "a row deleted and the table moved down the body";
}

}  // namespace packed_rows_test
}  // namespace quirewell::layout::test
