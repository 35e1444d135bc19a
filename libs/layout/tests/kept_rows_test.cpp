// Table rows kept for later passes: the pages of rows kept are those of rows never kept.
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
namespace kept_rows_test {

std::string bits(float f) {
    char b[12];
    std::snprintf(b, sizeof b, "%08x", std::bit_cast<std::uint32_t>(f));
    return b;
}

std::string story_of(const doc::StoryRef& s) { return (s.body ? "body:" : "part:") + std::to_string(s.id); }

std::string rgb_of(const std::optional<doc::props::Rgb>& c) {
    return c ? std::to_string(c->r) + "," + std::to_string(c->g) + "," + std::to_string(c->b) : "auto";
}

std::string rect_of(const Rect& r) { return bits(r.x) + " " + bits(r.y) + " " + bits(r.w) + " " + bits(r.h); }

// The paragraph a piece shows: the very one, or (`by_lines`, for layouts of their own) its
// lines' places.
std::string para_of(const para::ParaLayout& p, bool by_lines) {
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
             std::to_string(int(l->turn)) + (l->objects_placed ? " placed" : "");
    } else if (const auto* c = it.get<placed::Cell>()) {
        s += "cell " + rect_of(c->rect) + " " + c->table.text() + "/" + std::to_string(c->row) + "/" +
             std::to_string(c->cell) + " " + story_of(c->story) + (c->covered ? " covered" : "") +
             (c->clip ? " clip" : "");
    } else if (const auto* f = it.get<placed::Fill>()) {
        s += "fill " + rect_of(f->rect) + " " + rgb_of(f->color);
    } else if (const auto* r = it.get<placed::Rule>()) {
        const auto& b = r->border;
        s += "rule " + bits(r->x0) + " " + bits(r->y0) + " " + bits(r->x1) + " " + bits(r->y1) + " style " +
             std::to_string(int(b.style)) + " " + bits(b.width) + " " + rgb_of(b.color) + " " + bits(b.space);
    } else {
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
    std::string s;
    for (std::size_t p = 0; p < laid.pages.size(); ++p) {
        const Page& page = laid.pages[p];
        s += "page " + std::to_string(p) + "\n" + exact(page.items.get(), true) + "header\n" +
             exact(page.header_items.get(), true) + "footer\n" + exact(page.footer_items.get(), true);
    }
    return s;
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
    frame.inside_v = Border{BorderStyle::double_, 0.75f, std::nullopt, 1.5f};
    t.props.mut().borders = frame;
    for (std::size_t r = 0; r < t.rows.size(); ++r)
        for (std::size_t c = 0; c < 3; ++c) {
            auto& cell = t.rows[r].cells[c];
            std::string text = "Row " + std::to_string(r) + " column " + std::to_string(c);
            if (r % 17 == 9 && c == 1)
                for (int k = 0; k < 40; ++k) text += " and more words that fill the cell";
            cell.blocks = {doc::para_block(flat10(text))};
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
    t.rows[30].cells[0].blocks.push_back(doc::SharedBlock(doc::Block(std::move(inner))));
    d.body = {doc::para_block(flat10("Before the table")), doc::SharedBlock(doc::Block(std::move(t))),
              doc::para_block(flat10("After the table"))};
    return d;
}

// The pages of a layout that keeps its rows against those of a cache of one layout, which keeps
// none: the first layout, and after edits the relayout from the rows kept.
TEST(KeptRows, PagesOfRowsKeptAreThoseOfRowsNotKept) {
    doc::Document d = bordered_table();
    auto once = [&] {
        LayoutCache c;
        c.one_layout = true;
        return exact(layout(d, c, {}));
    };
    LayoutCache kept;
    const std::string first = exact(layout(d, kept, {}));
    ASSERT_NE(first.find("rule"), std::string::npos);
    ASSERT_NE(first.find(" 30,30,30"), std::string::npos);
    ASSERT_NE(first.find("page 2"), std::string::npos);
    ASSERT_TRUE(kept.table_rows);
    EXPECT_EQ(first, once());
    auto& t = *doc::unshare(d.body[1]).table();
    t.insert_row(40, 39);
    EXPECT_EQ(exact(layout(d, kept, {})), once()) << "a row inserted: the rows after it moved and renumbered";
    t.rows.erase(t.rows.begin() + 3);
    (void)d.insert_block(doc::StoryRef::Body(), doc::Path::top(0), doc::Block(flat10("A paragraph before")));
    EXPECT_EQ(exact(layout(d, kept, {})), once()) << "a row deleted and the table moved down the body";
    // A new default text size lays every row out again: the rows kept were measured against the
    // former fingerprint.
    d.styles.defaultChr.size = 16.0f;
    const std::string larger = once();
    EXPECT_NE(larger, first);
    EXPECT_EQ(exact(layout(d, kept, {})), larger) << "the style sheet changed";
}

}  // namespace kept_rows_test
}  // namespace quirewell::layout::test
