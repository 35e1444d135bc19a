// The paragraph builder, fields, table facts and table assembly, and the story walk through
// whole hand-made documents.
#include <gtest/gtest.h>

#include "doc/model/block.hpp"
#include "docbin/docbin.hpp"
#include "docbin/table.hpp"
#include "docbin/tests/bytes_builder.hpp"
#include "docbin/tests/docbin_fixture.hpp"
#include "docbin/walk.hpp"

namespace quirewell::docbin::detail {
void push_object(ParaBuild& para, doc::para::InlineObject object, const doc::Cow<doc::props::CharProps>& props);
std::string form_field_markup(ByteView bytes);
}  // namespace quirewell::docbin::detail

namespace {

using namespace quirewell::docbin;
using detail::form_field_markup;
namespace p = quirewell::doc::props;
namespace obj = quirewell::doc::para::obj;
using qw_docbin_test::blocks_text;
using qw_docbin_test::Le;
using Bytes = std::vector<std::uint8_t>;

std::vector<std::size_t> run_lengths(const ParaBuild& b) {
    std::vector<std::size_t> out;
    for (const auto& r : b.runs) out.push_back(r.len);
    return out;
}

TEST(DocbinParagraphs, RunsBreakWhereThePropertiesDiffer) {
    p::CharProps bold;
    bold.bold = true;
    ParaBuild b;
    b.push(U'a', {});
    b.push(U'b', {});
    b.push(U'c', bold);
    EXPECT_EQ(b.text, "abc");
    EXPECT_EQ(run_lengths(b), (std::vector<std::size_t>{2, 1}));
    b.push(U'\u00E9', bold);
    b.push(U'\U0001F600', bold);
    EXPECT_EQ(run_lengths(b), (std::vector<std::size_t>{2, 7}));
    ParaBuild c;
    c.push(U'x', bold);
    detail::push_object(c, obj::BookmarkStart{"m"}, {});
    c.push(U'y', bold);
    EXPECT_EQ(run_lengths(c), (std::vector<std::size_t>{1, 3, 1}));
    ParaBuild d;
    d.push(U'x', {});
    detail::push_object(d, obj::BookmarkStart{"m"}, {});
    d.push(U'y', {});
    EXPECT_EQ(run_lengths(d), (std::vector<std::size_t>{5}));
}

FieldBuild field(const std::string& instr, std::optional<std::u32string> result) {
    FieldBuild f;
    f.instr = instr;
    if (result) {
        f.result.emplace();
        for (char32_t c : *result) f.result->emplace_back(c, p::CharProps{});
    }
    return f;
}

struct FieldOut {
    std::string text;
    std::vector<std::optional<std::string>> links;
    std::optional<obj::Field> object;
};

FieldOut finish(const FieldBuild& f) {
    ParaBuild b;
    finish_field(f, b);
    FieldOut out{b.text, {}, {}};
    for (const auto& r : b.runs) out.links.push_back(r.props->link);
    if (!b.objects.empty()) out.object = *b.objects[0].as<obj::Field>();
    return out;
}

TEST(DocbinFields, HyperlinksAndOtherFields) {
    auto page = finish(field(" PAGE ", U"3"));
    EXPECT_EQ(page.text, "\uFFFC");
    ASSERT_TRUE(page.object);
    EXPECT_EQ(page.object->instr, "PAGE");
    EXPECT_EQ(page.object->result, "3");
    struct Case {
        const char* instr;
        const char* link;
    };
    const Case links[] = {
        {"HYPERLINK \\l \"_Toc1\"", "#_Toc1"},
        {"HYPERLINK \"http://a.example/\" \\o \"tip\"", "http://a.example/"},
        {"HYPERLINK \\o \"two words\" \"x\"", "words"},  // quotes are removed after splitting
        {"hyperlink \"u\"", "u"},
        {"HYPERLINKword", "word"},
        {"HYPERLINK \\t", ""},
    };
    for (const auto& c : links) {
        auto out = finish(field(c.instr, U"see"));
        EXPECT_EQ(out.text, "see") << c.instr;
        EXPECT_FALSE(out.object) << c.instr;
        ASSERT_EQ(out.links.size(), 1u) << c.instr;
        EXPECT_EQ(out.links[0], c.link) << c.instr;
    }
    for (const char* instr : {"HyperLink \"u\"", "HYPERLINK"}) EXPECT_TRUE(finish(field(instr, U"r")).object) << instr;
    auto empty = finish(field("HYPERLINK \"u\"", std::nullopt));
    EXPECT_EQ(empty.text, "");
    EXPECT_FALSE(empty.object);
}

Bytes sprm(std::uint16_t op, const Bytes& operand) {
    Bytes b = {static_cast<std::uint8_t>(op), static_cast<std::uint8_t>(op >> 8)};
    b.insert(b.end(), operand.begin(), operand.end());
    return b;
}
Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& x : parts) out.insert(out.end(), x.begin(), x.end());
    return out;
}

TEST(DocbinTables, RowFacts) {
    EXPECT_FALSE(table::decode({}).in_table);
    auto r = table::decode(cat({sprm(0x2416, {1}), sprm(0x2417, {1}), sprm(0x9407, {0x70, 0xFE}),
                                sprm(0x9602, {108, 0}), sprm(0x9601, {0x94, 0xFF}),
                                sprm(0x6649, {0xFF, 0xFF, 0xFF, 0xFF}), sprm(0x5400, {1, 0}), sprm(0x5624, {0, 2})}));
    EXPECT_TRUE(r.in_table);
    EXPECT_TRUE(r.row_end);
    EXPECT_EQ(r.height, 20.0f);
    EXPECT_EQ(r.height_rule, p::HeightRule::exact);
    EXPECT_FLOAT_EQ(*r.indent, -10.8f);
    EXPECT_EQ(r.depth, 0);
    EXPECT_EQ(r.align, p::Align::center);
    EXPECT_EQ(r.merges, (std::vector<std::pair<std::uint8_t, std::uint8_t>>{{0, 2}}));
    EXPECT_FALSE(table::decode(sprm(0x9602, {108, 0})).indent);
    // Without a left indent the row stands at its first cell boundary; with one, the indent decides.
    const Bytes bounds = sprm(0xD608, {0x06, 0x00, 1, 0x94, 0xFF, 0xA0, 0x05});
    EXPECT_FLOAT_EQ(table::decode(bounds).indent.value_or(0), -5.4f);
    EXPECT_FLOAT_EQ(table::decode(cat({bounds, sprm(0x9601, {0x48, 0x00})})).indent.value_or(0), 3.6f);
    // Both name the table's left edge: a table whose text starts at the margin (left indent 0,
    // half gap 5.4 pt) stands where the same table's first boundary of -5.4 pt puts it.
    EXPECT_FLOAT_EQ(table::decode(cat({sprm(0x9602, {108, 0}), sprm(0x9601, {0, 0})})).indent.value_or(0),
                    table::decode(bounds).indent.value_or(0));
    EXPECT_EQ(table::decode(sprm(0x9407, {0x00, 0x7D})).height, 1584.0f);
    // Cell boundaries: three cells but only two boundaries present.
    auto cut = table::decode(sprm(0xD608, {0x06, 0x00, 3, 0, 0, 0xA0, 0x05}));
    EXPECT_EQ(cut.bounds, (std::vector<float>{0, 72}));
    // Borders: all six zero still sets the borders; a width byte of 1 gives a quarter point.
    auto none = table::decode(sprm(0xD605, Bytes(25, 0)));
    ASSERT_TRUE(none.borders);
    EXPECT_FALSE(none.borders->top);
    Bytes brc(25, 0);
    brc[0] = 24, brc[1] = 1, brc[2] = 1, brc[3] = 6, brc[4] = 0x62;
    brc[5] = 200, brc[6] = 21;
    auto b = table::decode(sprm(0xD605, brc));
    ASSERT_TRUE(b.borders->top);
    EXPECT_EQ(b.borders->top->width, 0.25f);
    EXPECT_EQ(b.borders->top->style, p::BorderStyle::single);
    EXPECT_EQ(b.borders->top->color, (p::Rgb{255, 0, 0}));
    EXPECT_EQ(b.borders->top->space, 2.0f);
    EXPECT_EQ(b.borders->left->width, 12.0f);
    EXPECT_EQ(b.borders->left->style, p::BorderStyle::thick);
    // Shading: a skipped Shd80 keeps the cell numbers of those after it.
    auto shd = table::decode(sprm(0xD609, {4, 0xFF, 0xFF, 0x06, 0x04}));
    EXPECT_EQ(shd.shades, (std::vector<std::pair<std::uint8_t, std::optional<p::Rgb>>>{{1, p::Rgb{255, 0, 0}}}));
    Bytes nil(11, 0);
    nil[0] = 10, nil[9] = 0xFF, nil[10] = 0xFF;
    EXPECT_EQ(table::decode(sprm(0xD612, nil)).shades.size(), 1u);
    EXPECT_TRUE(table::decode(sprm(0xD670, nil)).shades.empty());
    // Ranges: vertical alignment is not capped, widths and shading stop at 63.
    EXPECT_EQ(table::decode(sprm(0xD62C, {3, 60, 70, 1})).valigns.size(), 10u);
    EXPECT_EQ(table::decode(sprm(0xD635, {5, 60, 70, 3, 0xA0, 0x05})).widths.size(), 3u);
    EXPECT_TRUE(table::decode(sprm(0xD635, {5, 0, 2, 2, 0xA0, 0x05})).widths.empty());
}

ParaOut po(const std::string& text, bool in_table, bool cell_end, bool row_end, std::vector<float> bounds = {}) {
    ParaOut o;
    o.para.text = text;
    if (!text.empty()) o.para.runs.push_back({text.size(), {}});
    o.row.in_table = in_table;
    o.row.cell_end = cell_end;
    o.row.row_end = row_end;
    o.row.bounds = std::move(bounds);
    return o;
}

TEST(DocbinTables, Assembly) {
    std::vector<ParaOut> paras;
    paras.push_back(po("before", false, false, false));
    paras.push_back(po("a", true, true, false));
    paras.push_back(po("b", true, true, false));
    paras.push_back(po("c", true, true, false));
    paras.push_back(po("", true, true, true, {0, 72, 144, 216}));
    paras.push_back(po("d", true, true, false));
    paras.push_back(po("", true, true, true, {0, 50, 100, 150, 200}));  // wants a fourth cell
    paras.push_back(po("after", false, false, false));
    auto blocks = table::assemble(std::move(paras));
    ASSERT_EQ(blocks.size(), 3u);
    const auto* t = blocks[1]->table();
    ASSERT_TRUE(t);
    EXPECT_EQ(t->grid, (std::vector<float>{72, 72, 72}));
    ASSERT_EQ(t->rows.size(), 2u);
    EXPECT_EQ(t->rows[0].cells.size(), 3u);
    EXPECT_EQ(t->rows[1].cells.size(), 2u);
    EXPECT_EQ(t->rows[1].cells[1].blocks[0]->para()->text, "");
    // Merges: (0, 3) on four cells keeps the non-empty paragraphs of the merged ones.
    std::vector<ParaOut> m;
    m.push_back(po("", true, true, false));
    m.push_back(po("x", true, true, false));
    m.push_back(po("y", true, true, false));
    m.push_back(po("z", true, true, false));
    auto end = po("", true, true, true, {0, 1, 2, 3, 4});
    end.row.merges = {{0, 3}};
    m.push_back(std::move(end));
    auto mb = table::assemble(std::move(m));
    ASSERT_EQ(mb.size(), 1u);
    const auto& row = mb[0]->table()->rows[0];
    ASSERT_EQ(row.cells.size(), 2u);
    EXPECT_EQ(row.cells[0].props->span, 3u);
    ASSERT_EQ(row.cells[0].blocks.size(), 2u);
    EXPECT_EQ(row.cells[0].blocks[0]->para()->text, "x");
    // A nested table: paragraphs of depth 2 whose marks end its cells and rows, in the cell
    // whose mark follows them; the cell ends with a paragraph after it.
    std::vector<ParaOut> n;
    auto nested = [&](std::string text, bool cell, bool row, std::vector<float> bounds = {}) {
        n.push_back(po(std::move(text), true, false, false, std::move(bounds)));
        n.back().row.depth = 2;
        n.back().row.inner_cell = cell;
        n.back().row.inner_row_end = row;
    };
    n.push_back(po("left", true, true, false));
    nested("x", true, false);
    nested("y", true, false);
    nested("", true, true, {0, 10, 20});
    n.push_back(po("", true, true, false));
    n.push_back(po("", true, true, true, {0, 30, 60}));
    auto nb = table::assemble(std::move(n));
    ASSERT_EQ(nb.size(), 1u);
    const auto* outer = nb[0]->table();
    ASSERT_TRUE(outer);
    ASSERT_EQ(outer->rows.size(), 1u);
    ASSERT_EQ(outer->rows[0].cells.size(), 2u);
    EXPECT_EQ(outer->grid, (std::vector<float>{30, 30}));
    const auto& holder = outer->rows[0].cells[1].blocks;
    ASSERT_EQ(holder.size(), 2u);
    const auto* inner = holder[0]->table();
    ASSERT_TRUE(inner);
    ASSERT_EQ(inner->rows.size(), 1u);
    ASSERT_EQ(inner->rows[0].cells.size(), 2u);
    EXPECT_EQ(inner->rows[0].cells[1].blocks[0]->para()->text, "y");
    EXPECT_EQ(inner->grid, (std::vector<float>{10, 10}));
    ASSERT_TRUE(holder[1]->para());
    EXPECT_EQ(holder[1]->para()->text, "");
    // A lone cell mark between paragraphs is a one-row table with an empty second cell.
    std::vector<ParaOut> l;
    l.push_back(po("p", false, false, false));
    l.push_back(po("cell", false, true, false));
    l.push_back(po("q", false, false, false));
    auto lb = table::assemble(std::move(l));
    ASSERT_EQ(lb.size(), 3u);
    ASSERT_TRUE(lb[1]->table());
    EXPECT_EQ(lb[1]->table()->rows[0].cells.size(), 2u);
    EXPECT_TRUE(lb[1]->table()->grid.empty());
}

// What a row's end mark says about its cells, and the table-wide values the first row that
// gives them decides.
TEST(DocbinTables, RowMarksDecideCellsAndTheFirstRowTheTable) {
    auto row_of = [](std::size_t cells, float step) {
        std::vector<ParaOut> out;
        for (std::size_t k = 0; k < cells; ++k) out.push_back(po(std::string(1, char('a' + k)), true, true, false));
        std::vector<float> bounds;
        for (std::size_t k = 0; k <= cells; ++k) bounds.push_back(step * static_cast<float>(k));
        out.push_back(po("", true, true, true, std::move(bounds)));
        return out;
    };
    const p::Rgb red{255, 0, 0};
    // Ranges merge the row as the earlier ones left it; the later of two shadings of a cell wins
    // even without a colour, the first of two widths does.
    {
        auto paras = row_of(4, 10);
        RowInfo& r = paras.back().row;
        r.merges = {{0, 2}, {2, 4}};
        r.shades = {{1, red}, {1, std::nullopt}, {2, red}};
        r.widths = {{0, 50}, {0, 80}};
        auto blocks = table::assemble(std::move(paras));
        ASSERT_EQ(blocks.size(), 1u);
        const auto& cells = blocks[0]->table()->rows[0].cells;
        ASSERT_EQ(cells.size(), 3u);
        EXPECT_EQ(cells[0].props->span, 2u);
        EXPECT_EQ(blocks_text(cells[0].blocks), "a\nb\n");
        EXPECT_EQ(cells[1].props->span, 1u) << "(2, 4) met three cells and covered one";
        EXPECT_FLOAT_EQ(*cells[0].props->width, 50.0f);
        EXPECT_EQ(cells[1].props->shading, red) << "cell 2's own shading goes with it into place 1";
        EXPECT_EQ(cells[2].props->shading, std::nullopt);
    }
    {
        auto paras = row_of(3, 10);
        paras.back().row.shades = {{1, red}, {1, std::nullopt}, {2, red}};
        const auto cells = table::assemble(std::move(paras))[0]->table()->rows[0].cells;
        EXPECT_FALSE(cells[1].props->shading);
        EXPECT_EQ(cells[2].props->shading, red);
    }
    // Grids: boundaries that go back give a width of 0; more than 64 of them give 63 widths.
    {
        std::vector<ParaOut> paras = {po("a", true, true, false), po("b", true, true, false),
                                      po("", true, true, true, {0, 100, 90})};
        EXPECT_EQ(table::assemble(std::move(paras))[0]->table()->grid, (std::vector<float>{100, 0}));
        auto wide = row_of(1, 1);
        wide.back().row.bounds.assign(70, 0.0f);
        for (std::size_t k = 0; k < 70; ++k) wide.back().row.bounds[k] = static_cast<float>(k);
        EXPECT_EQ(table::assemble(std::move(wide))[0]->table()->grid.size(), 63u);
    }
    // The first row's grid, borders, alignment and indent stand for the table; a later row's do not.
    {
        auto paras = row_of(2, 50);
        p::Borders first_borders;
        first_borders.top = p::Border{};
        paras.back().row.borders = first_borders;
        paras.back().row.align = p::Align::center;
        paras.back().row.indent = 5;
        auto second = row_of(3, 20);
        second.back().row.borders = p::Borders{};
        second.back().row.align = p::Align::right;
        second.back().row.indent = 9;
        for (auto& o : second) paras.push_back(std::move(o));
        const auto blocks = table::assemble(std::move(paras));
        const auto* t = blocks[0]->table();
        ASSERT_TRUE(t);
        EXPECT_EQ(t->props->borders, first_borders);
        EXPECT_EQ(t->props->align, p::Align::center);
        EXPECT_EQ(t->props->indent, 5.0f);
        EXPECT_EQ(t->rows.size(), 2u);
    }
    // Cells left open when the table ends make a last row of default properties, widened by the
    // grid; a row-end mark that is not a cell mark is a paragraph of its cell.
    {
        auto paras = row_of(2, 40);
        paras.back().row.height = 30;
        paras.push_back(po("x", true, false, true));
        paras.push_back(po("y", true, true, false));
        paras.push_back(po("after", false, false, false));
        auto blocks = table::assemble(std::move(paras));
        ASSERT_EQ(blocks.size(), 2u);
        const auto* t = blocks[0]->table();
        ASSERT_TRUE(t);
        ASSERT_EQ(t->rows.size(), 2u);
        EXPECT_EQ(t->rows[0].props->height, 30.0f);
        const auto& last = t->rows[1];
        EXPECT_FALSE(last.props->height);
        ASSERT_EQ(last.cells.size(), 2u) << "its closed cell and an empty one";
        EXPECT_EQ(blocks_text(last.cells[0].blocks), "x\ny\n");
        EXPECT_EQ(blocks_text(last.cells[1].blocks), "\n");
        for (const auto& c : last.cells) EXPECT_EQ(c.props->width, 40.0f);
        EXPECT_EQ(blocks[1]->para()->text, "after");
    }
}

// A whole document: the text as 8-bit characters in one piece, no formatting.
std::vector<std::uint8_t> document(const std::string& text, std::uint32_t extra_main = 0) {
    Le main = qw_docbin_test::fib_header(0x00C1, 0x5D, static_cast<std::uint32_t>(text.size()));
    const std::uint32_t at = static_cast<std::uint32_t>(main.size());
    for (char c : text) main.u8(static_cast<std::uint8_t>(c));
    main.zeros(extra_main);
    Le table;
    table.u8(2).u32(16).u32(0).u32(static_cast<std::uint32_t>(text.size())).u16(0).u32(0x40000000 | (2 * at)).u16(0);
    main.put32(qw_docbin_test::fc_lcb_at(66), 0);
    main.put32(qw_docbin_test::fc_lcb_at(67), static_cast<std::uint32_t>(table.size()));
    return qw_docbin_test::compound({{"WordDocument", main.b}, {"1Table", table.b}});
}

std::vector<std::string> paragraphs(const quirewell::doc::Document& d) {
    std::vector<std::string> out;
    for (const auto& b : d.body)
        if (const auto* para = b->para()) out.push_back(para->text);
    return out;
}

TEST(DocbinWalk, SpecialCharactersAndFields) {
    const std::string text = std::string(
                                 "a\x0B"
                                 "b\x1E"
                                 "c\x1F"
                                 "d\x05\x03\x09"
                                 "e\x0C"
                                 "f\r") +
                             "x\x13 PAGE \x14"
                             "3\x15y\r" +
                             "\x13HYPERLINK \"u\"\x14"
                             "li\rnk\x15"
                             "\r" +
                             "tail";
    auto d = read_with_password(document(text), std::nullopt);
    ASSERT_TRUE(d) << d.error().message();
    const auto ps = paragraphs(*d);
    ASSERT_EQ(ps.size(), 5u);
    EXPECT_EQ(ps[0], "a\nb\u2011c\u00ADd\te\ff");
    EXPECT_EQ(ps[1], "x\uFFFCy");
    // A result that goes on past a paragraph mark keeps it: the field is a range between its
    // start and end marks.
    EXPECT_EQ(ps[2], "\uFFFCli");
    EXPECT_EQ(ps[3], "nk\uFFFC");
    EXPECT_EQ(ps[4], "tail");
    ASSERT_EQ(d->body[2]->para()->objects.size(), 1u);
    EXPECT_EQ(d->body[2]->para()->objects[0].as<obj::FieldStart>()->instr, "HYPERLINK \"u\"");
    ASSERT_EQ(d->body[3]->para()->objects.size(), 1u);
    EXPECT_TRUE(d->body[3]->para()->objects[0].is<obj::FieldEnd>());
    EXPECT_EQ(d->body[1]->para()->objects[0].as<obj::Field>()->instr, "PAGE");
}

// A field inside another's instruction gives its instruction and its result to the outer
// instruction and leaves none of its own marks; a separator or end with no field open is passed
// over, and so is a second separator.
TEST(DocbinWalk, NestedFieldsJoinTheOutermostInstruction) {
    const std::string text = std::string(
                                 "\x15"
                                 "a\x14"
                                 "b\x13 IF \x13 PAGE \x14"
                                 "3\x15"
                                 " = 3 \x14"
                                 "yes\x14"
                                 "!\x15"
                                 "c\r") +
                             "tail";
    auto d = read_with_password(document(text), std::nullopt);
    ASSERT_TRUE(d) << d.error().message();
    const auto ps = paragraphs(*d);
    ASSERT_EQ(ps.size(), 2u);
    EXPECT_EQ(ps[0], "ab\uFFFCc");
    const auto& objects = d->body[0]->para()->objects;
    ASSERT_EQ(objects.size(), 1u);
    const auto* f = objects[0].as<obj::Field>();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->instr, "IF  PAGE 3 = 3");
    EXPECT_EQ(f->result, "yes!");
    EXPECT_FALSE(f->locked);
    // A field still open when the story ends leaves nothing.
    auto open = read_with_password(document("x\ry\x13 PAGE \x14"
                                            "9"),
                                   std::nullopt);
    ASSERT_TRUE(open) << open.error().message();
    EXPECT_EQ(paragraphs(*open), (std::vector<std::string>{"x", "y"}));
}

// A field nested in another's result shows its own result there, never its instruction: joined
// to the outer result, "p. 3" would read "p.  PAGE 3" (and a link's text the same).
TEST(DocbinWalk, AFieldInAResultShowsItsResultAlone) {
    const std::string cases[] = {
        "\x13 PAGEREF x \x14p. \x13 PAGE \x14"
        "3\x15\x15\r",
        "\x13 HYPERLINK \"u\" \x14p. \x13 PAGE \x14"
        "3\x15\x15\r",
    };
    for (const auto& text : cases) {
        auto d = read_with_password(document(text + "tail"), std::nullopt);
        ASSERT_TRUE(d) << d.error().message();
        const auto* p = d->body[0]->para();
        ASSERT_NE(p, nullptr);
        if (p->objects.empty()) {
            EXPECT_EQ(p->text, "p. 3");
        } else {
            ASSERT_EQ(p->objects.size(), 1u);
            const auto* f = p->objects[0].as<obj::Field>();
            ASSERT_NE(f, nullptr);
            EXPECT_EQ(f->result, "p. 3");
        }
    }
}

// A contents field: its entries stay paragraphs between the field's start and end marks, and
// the fields in them (a link holding a page reference) show their results, never their codes.
TEST(DocbinWalk, AContentsFieldKeepsItsEntriesAsParagraphs) {
    const std::string text = std::string("\x13 TOC \\o \"1-3\" \\h \x14") +
                             "\x13 HYPERLINK \\l \"_Toc1\" \x14One\t\x13 PAGEREF _Toc1 \\h \x14"
                             "3\x15\x15\r" +
                             "\x13 HYPERLINK \\l \"_Toc2\" \x14Two\t\x13 PAGEREF _Toc2 \\h \x14"
                             "5\x15\x15\r" +
                             "\x15\r" + "after";
    auto d = read_with_password(document(text), std::nullopt);
    ASSERT_TRUE(d) << d.error().message();
    const auto ps = paragraphs(*d);
    ASSERT_EQ(ps.size(), 4u);
    EXPECT_EQ(ps[0], "\uFFFCOne\t3");
    EXPECT_EQ(ps[1], "Two\t5");
    EXPECT_EQ(ps[2], "\uFFFC");
    EXPECT_EQ(ps[3], "after");
    const auto& first = *d->body[0]->para();
    ASSERT_EQ(first.objects.size(), 1u);
    EXPECT_EQ(first.objects[0].as<obj::FieldStart>()->instr, "TOC \\o \"1-3\" \\h");
    EXPECT_EQ(first.runs.back().props->link, "#_Toc1");
    EXPECT_EQ(d->body[1]->para()->runs.back().props->link, "#_Toc2");
    EXPECT_TRUE(d->body[2]->para()->objects[0].is<obj::FieldEnd>());
}

// The same with the text as UTF-16 code units in one piece.
std::vector<std::uint8_t> unicode_document(const std::u16string& text) {
    Le main = qw_docbin_test::fib_header(0x00C1, 0x5D, static_cast<std::uint32_t>(text.size()));
    const std::uint32_t at = static_cast<std::uint32_t>(main.size());
    for (char16_t c : text) main.u16(c);
    Le table;
    table.u8(2).u32(16).u32(0).u32(static_cast<std::uint32_t>(text.size())).u16(0).u32(at).u16(0);
    main.put32(qw_docbin_test::fc_lcb_at(66), 0);
    main.put32(qw_docbin_test::fc_lcb_at(67), static_cast<std::uint32_t>(table.size()));
    return qw_docbin_test::compound({{"WordDocument", main.b}, {"1Table", table.b}});
}

TEST(DocbinWalk, LongRunsOfPlainTextDecodeAsCharacterByCharacter) {
    // 8-bit text in the Windows code page; UTF-16 text with a surrogate pair and a lone
    // surrogate inside it; control characters and the object character breaking the text.
    const std::string latin = std::string("caf\xE9 \x80 \x93q\x94 ") + std::string(5000, 'z') + "\r" + "end\xFF\r";
    auto a = read_with_password(document(latin), std::nullopt);
    ASSERT_TRUE(a) << a.error().message();
    const auto pa = paragraphs(*a);
    ASSERT_EQ(pa.size(), 2u);
    EXPECT_EQ(pa[0], "caf\u00E9 \u20AC \u201Cq\u201D " + std::string(5000, 'z'));
    EXPECT_EQ(pa[1], "end\u00FF");
    const std::u16string wide =
        u"ab\U0001F600cd\xD800"
        u"ef\uFFFCgh\x0B"
        u"ij\u00E9\r";
    auto w = read_with_password(unicode_document(wide), std::nullopt);
    ASSERT_TRUE(w) << w.error().message();
    const auto pw = paragraphs(*w);
    ASSERT_EQ(pw.size(), 1u);
    EXPECT_EQ(pw[0], "ab\U0001F600cd\uFFFDefgh\nij\u00E9");
    EXPECT_EQ(w->body[0]->para()->runs.size(), 1u);
}

TEST(DocbinWalk, CharacterBudgetFollowsTheMainStream) {
    // 1,000 pieces that all show the same 100 bytes: 100,000 characters from a main stream of
    // about 1,000 bytes, of which at most twice the stream's length are read.
    Le main = qw_docbin_test::fib_header(0x00C1, 0x5D, 100'000);
    const std::uint32_t at = static_cast<std::uint32_t>(main.size());
    for (int i = 0; i < 100; ++i) main.u8('x');
    Le table;
    table.u8(2).u32(4 * 1001 + 8 * 1000);
    for (std::uint32_t i = 0; i <= 1000; ++i) table.u32(100 * i);
    for (int i = 0; i < 1000; ++i) table.u16(0).u32(0x40000000 | (2 * at)).u16(0);
    main.put32(qw_docbin_test::fc_lcb_at(67), static_cast<std::uint32_t>(table.size()));
    auto d =
        read_with_password(qw_docbin_test::compound({{"WordDocument", main.b}, {"1Table", table.b}}), std::nullopt);
    ASSERT_TRUE(d) << d.error().message();
    const auto ps = paragraphs(*d);
    ASSERT_EQ(ps.size(), 1u);
    EXPECT_EQ(ps[0].size(), 2 * main.size());
}

// A piece table that shows a stream of 600,000 paragraph marks twice claims 1,200,000
// paragraphs, within the character budget: the reading budget refuses the document naming its
// limit, the walk stopping one paragraph past it.
TEST(DocbinWalk, PiecesPastTheReadingBudgetAreRefusedNamingTheLimit) {
    constexpr std::uint32_t kMarks = 600'000;
    Le main = qw_docbin_test::fib_header(0x00C1, 0x5D, 2 * kMarks);
    const std::uint32_t at = static_cast<std::uint32_t>(main.size());
    main.b.resize(main.b.size() + kMarks, '\r');
    Le table;
    table.u8(2).u32(4 * 3 + 8 * 2);
    for (std::uint32_t i = 0; i <= 2; ++i) table.u32(kMarks * i);
    for (int i = 0; i < 2; ++i) table.u16(0).u32(0x40000000 | (2 * at)).u16(0);
    main.put32(qw_docbin_test::fc_lcb_at(67), static_cast<std::uint32_t>(table.size()));
    auto d =
        read_with_password(qw_docbin_test::compound({{"WordDocument", main.b}, {"1Table", table.b}}), std::nullopt);
    ASSERT_FALSE(d);
    EXPECT_EQ(d.error().kind, DocbinError::Kind::LimitExceeded);
    EXPECT_EQ(d.error().message(), "limit exceeded: too large to open: more than 1,000,000 paragraphs");
    // One paragraph longer than a paragraph may be is refused too.
    auto one = read_with_password(document(std::string(quirewell::doc::budget::kMaxParagraphText + 1, 'a') + "\r"),
                                  std::nullopt);
    ASSERT_FALSE(one);
    EXPECT_EQ(one.error().message(), "limit exceeded: too large to open: a paragraph of more than 4 MiB of text");
}

// A stream whose directory entry claims more than the limit while its sectors end long before
// cannot be read, and counts as a stream the file does not have: without the Data stream the
// pictures are dropped, without the main stream the document is refused, and without the table
// stream its piece table cannot be found.
TEST(DocbinEntry, StreamsClaimingMoreThanTheirSectorsHoldAreMissing) {
    const auto original = qw_docbin_test::fixture("testPictures.doc");
    const auto whole = read_with_password(original, std::nullopt);
    ASSERT_TRUE(whole) << whole.error().message();
    ASSERT_FALSE(whole->media.empty());
    struct Case {
        std::u16string name;
        const char* error;  // empty: the document opens
    };
    const Case cases[] = {
        {u"Data", ""},
        {u"WordDocument", "not a Dore 97-2003 document: no WordDocument stream"},
        {u"1Table", "malformed document: Clx at "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name.begin(), c.name.end()));
        // The stream's directory entry: its name in UTF-16 at the start of a 128-byte entry,
        // the name's byte count at 64 and the stream's size at 120.
        auto bytes = original;
        std::size_t entry = 0;
        for (std::size_t at = 512; at + 128 <= bytes.size() && entry == 0; at += 128) {
            bool same = bytes[at + 64] == 2 * (c.name.size() + 1);
            for (std::size_t i = 0; same && i <= c.name.size(); ++i)
                same = bytes[at + 2 * i] == (i < c.name.size() ? c.name[i] : 0) && bytes[at + 2 * i + 1] == 0;
            if (same) entry = at;
        }
        ASSERT_NE(entry, 0u);
        for (std::size_t i = 0; i < 4; ++i) bytes[entry + 120 + i] = i == 3 ? 0x7F : 0xFF;
        auto file = quirewell::cfb::File::open(bytes);
        ASSERT_TRUE(file);
        const std::string path = "/" + std::string(c.name.begin(), c.name.end());
        ASSERT_GT(*file->stream_size(path), std::uint64_t{0x40000000});
        EXPECT_FALSE(stream(*file, path.substr(1)));
        auto d = read_with_password(bytes, std::nullopt);
        if (*c.error) {
            ASSERT_FALSE(d);
            EXPECT_TRUE(d.error().message().starts_with(c.error)) << d.error().message();
            continue;
        }
        ASSERT_TRUE(d) << d.error().message();
        EXPECT_TRUE(d->media.empty());
        EXPECT_EQ(blocks_text(d->body), blocks_text(whole->body));
    }
}

TEST(DocbinEntry, StreamAndPieceTableErrors) {
    auto error = [](const std::vector<std::uint8_t>& bytes) {
        auto d = read_with_password(bytes, std::nullopt);
        return d ? std::string() : d.error().message();
    };
    EXPECT_TRUE(error({1, 2, 3}).starts_with("not a Dore document (compound file): "));
    EXPECT_FALSE(is_encrypted(std::vector<std::uint8_t>{1, 2, 3}));
    auto other = qw_docbin_test::compound({{"Other", {1, 2, 3}}});
    EXPECT_EQ(error(other), "not a Dore 97-2003 document: no WordDocument stream");
    Le main = qw_docbin_test::fib_header(0x00C1, 0x5D);
    EXPECT_EQ(error(qw_docbin_test::compound({{"WordDocument", main.b}})),
              "malformed document: the FIB has no piece table (Clx)");
    // The table flag names 1Table; 0Table is read when that one is missing.
    auto doc = document("hi\r");
    auto file = quirewell::cfb::File::open(doc);
    auto main_bytes = *file->read("/WordDocument");
    auto table_bytes = *file->read("/1Table");
    main_bytes[11] |= 0x02;
    auto swapped = qw_docbin_test::compound({{"WordDocument", main_bytes}, {"0Table", table_bytes}});
    auto d = read_with_password(swapped, std::nullopt);
    ASSERT_TRUE(d) << d.error().message();
    EXPECT_EQ(paragraphs(*d)[0], "hi");
    // An encrypted document without a password asks for one, whatever else it holds.
    auto enc = qw_docbin_test::fib_header(0x00C1, 0x5D);
    enc.b[11] |= 0x01;
    auto enc_file = qw_docbin_test::compound({{"WordDocument", enc.b}});
    EXPECT_TRUE(is_encrypted(enc_file));
    EXPECT_EQ(error(enc_file), "this document is protected with a password");
    auto short_enc = std::vector<std::uint8_t>(enc.b.begin(), enc.b.begin() + 67);
    EXPECT_FALSE(is_encrypted(qw_docbin_test::compound({{"WordDocument", short_enc}})));
    // Too short to be encrypted, it is read as a plain one and is too short for that too.
    EXPECT_EQ(error(qw_docbin_test::compound({{"WordDocument", short_enc}})),
              "not a Dore 97-2003 document: WordDocument stream is 67 bytes");
}

}  // namespace

namespace {

// Form-field data as a binary document holds it, as the markup the model keeps: a check box of an
// exact size and its state (25 standing for the default), and data that is cut short or is no
// form-field data give none.
TEST(FormFieldData, BecomesTheMarkupTheModelKeeps) {
    auto xstz = [](Bytes& b, std::u16string_view s) {
        b.push_back(static_cast<std::uint8_t>(s.size()));
        b.push_back(0);
        for (char16_t c : s) {
            b.push_back(static_cast<std::uint8_t>(c & 0xFF));
            b.push_back(static_cast<std::uint8_t>(c >> 8));
        }
        b.push_back(0);
        b.push_back(0);
    };
    auto box = [&](unsigned res, bool exact) {
        Bytes b = {0xFF, 0xFF, 0xFF, 0xFF};
        const unsigned bits = 1 | res << 2 | (exact ? 1u << 10 : 0u);
        b.push_back(static_cast<std::uint8_t>(bits & 0xFF));
        b.push_back(static_cast<std::uint8_t>(bits >> 8));
        for (std::uint8_t x : {0, 0, 24, 0}) b.push_back(x);  // no limit; 12 pt
        xstz(b, u"Tick & go");
        b.push_back(1);  // default: ticked
        b.push_back(0);
        for (int i = 0; i < 5; ++i) xstz(b, u"");
        return b;
    };
    EXPECT_EQ(form_field_markup(box(0, true)),
              R"(<w:ffData><w:name w:val="Tick &amp; go"/><w:enabled/><w:checkBox><w:size w:val="24"/>)"
              R"(<w:default w:val="1"/><w:checked w:val="0"/></w:checkBox></w:ffData>)");
    EXPECT_EQ(form_field_markup(box(25, false)),
              R"(<w:ffData><w:name w:val="Tick &amp; go"/><w:enabled/><w:checkBox><w:sizeAuto/>)"
              R"(<w:default w:val="1"/></w:checkBox></w:ffData>)");
    Bytes cut = box(1, false);
    cut.resize(14);
    EXPECT_EQ(form_field_markup(cut), "");
    Bytes other = box(1, false);
    other[0] = 0;
    EXPECT_EQ(form_field_markup(other), "");
}

}  // namespace
