// Table, row and cell properties: exact markup, limits, tracked changes, and round trips through
// the table-property reader.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "docx/read/props.hpp"
#include "docx/write/props.hpp"
#include "helpers.hpp"
#include "read_helpers.hpp"

namespace quirewell::docx::testing {
namespace {

using namespace doc::props;
using doc::para::Anchor;
using doc::para::FloatAlign;
namespace wp = write::props;

// Gives f a fresh writer and returns exactly the markup it produced. The tests compare that whole
// string, so element order and attribute order count as much as the values.
template <class F>
std::string written(F f) {
    W w;
    f(w);
    return w.take();
}

// Parses markup written by `f` inside a root that declares the namespaces.
template <class F>
xml::Tree parsed_table(F f) {
    // The prefix w has to be bound before a namespace-aware parse can succeed, hence the throwaway
    // root around the markup. f must write at least one element, because the first child of that
    // root is what gets returned; an empty RowProps, which writes nothing, cannot go through here.
    W w;
    w.raw(std::string("<w:x") + kNs + ">");
    f(w);
    w.raw("</w:x>");
    // Takes the text from a copy of the writer, so w still holds the markup for the failure
    // message below.
    auto root = parse_ns(xml::W(w).take());
    EXPECT_TRUE(root) << xml::W(w).take();
    // EXPECT_TRUE does not stop the test, so a failed parse falls back to an empty element instead
    // of dereferencing a null root. The reader then returns something that can be compared.
    return xml::Tree::of(root ? *root->els()[0] : El());
}

// With no change attributes, the element is written without its tracked change, even if
// p.fmtChange is set.
std::string table_xml(const TableProps& p, const std::optional<Attrs>& change = std::nullopt) {
    return written([&](W& w) { wp::tblpr(w, p, change); });
}

// What the writer emits when the look is left alone. The hex value repeats the flags beside it:
// 0x0020 first row + 0x0080 first column + 0x0400 no vertical bands = 04A0.
const std::string kLookDefault =
    R"(<w:tblLook w:val="04A0" w:firstRow="1" w:lastRow="0" w:firstColumn="1" w:lastColumn="0" w:noHBand="0" w:noVBand="1"/>)";

// Sets nearly every table member, and serves both the exact-markup test and the round trip.
// Lengths are in points and come out as twentieths: 36 becomes 720. They are picked to land on
// whole twentieths (5.4 gives 108, 4.5 gives 90), so reading them back loses nothing.
TableProps full_table() {
    TableProps p;
    p.style = "TableGrid";
    TableFloat f;
    f.hRel = Anchor::page;
    f.vRel = Anchor::margin;
    f.x = 36;
    f.y = 72;
    // The order is left, top, right, bottom: 9, 0, 9, 4.5 is written as left 180, top 0, right
    // 180, bottom 90.
    f.dist = {9, 0, 9, 4.5f};
    f.overlap = false;
    p.float_ = f;
    p.bidiVisual = true;
    // Both widths are set on purpose: for a table the percentage wins and the 300 points are
    // dropped.
    p.widthPct = 100;
    p.width = 300;
    p.align = Align::center;
    p.indent = -5.4f;
    Border b{BorderStyle::single, 0.5f, std::nullopt, 0};
    p.borders = Borders{b, b, b, b, b, b};
    p.shading = Rgb{0xEE, 0xEE, 0xEE};
    p.fixed = true;
    // The order here is top, left, bottom, right, unlike the float distances above.
    p.cellMargins = std::array<float, 4>{0, 5.4f, 0, 5.4f};
    // The order is first row, last row, horizontal bands, first column, last column, vertical
    // bands. The file format stores the bands negated, so false in third place becomes noHBand 1
    // and true in last place becomes noVBand 0.
    p.look = TableLook{true, true, false, false, true, true};
    p.caption = "Sales";
    p.description = "Sales by quarter";
    return p;
}

TEST(WritePropsTable, EveryTableMemberInSchemaOrder) {
    // The common tail of each border. Border sizes are in eighths of a point, so 0.5 gives 4, and
    // a border without a colour is written as auto.
    const std::string side = R"( w:val="single" w:sz="4" w:space="0" w:color="auto"/>)";
    EXPECT_EQ(table_xml(full_table()),
              R"(<w:tblPr><w:tblStyle w:val="TableGrid"/>)"
              R"(<w:tblpPr w:leftFromText="180" w:rightFromText="180" w:topFromText="0" w:bottomFromText="90")"
              R"( w:vertAnchor="margin" w:horzAnchor="page" w:tblpX="720" w:tblpY="1440"/>)"
              R"(<w:tblOverlap w:val="never"/><w:bidiVisual/><w:tblW w:w="5000" w:type="pct"/>)"
              R"(<w:jc w:val="center"/><w:tblInd w:w="-108" w:type="dxa"/>)"
              "<w:tblBorders><w:top" +
                  side + "<w:left" + side + "<w:bottom" + side + "<w:right" + side + "<w:insideH" + side +
                  "<w:insideV" + side + "</w:tblBorders>" +
                  R"(<w:shd w:val="clear" w:color="auto" w:fill="EEEEEE"/><w:tblLayout w:type="fixed"/>)"
                  R"(<w:tblCellMar><w:top w:w="0" w:type="dxa"/><w:left w:w="108" w:type="dxa"/>)"
                  R"(<w:bottom w:w="0" w:type="dxa"/><w:right w:w="108" w:type="dxa"/></w:tblCellMar>)"
                  R"(<w:tblLook w:val="0360" w:firstRow="1" w:lastRow="1" w:firstColumn="0" w:lastColumn="1")"
                  R"( w:noHBand="1" w:noVBand="0"/>)"
                  R"(<w:tblCaption w:val="Sales"/><w:tblDescription w:val="Sales by quarter"/></w:tblPr>)");
    // Even an empty TableProps yields a width of type auto and the default look.
    EXPECT_EQ(table_xml(TableProps{}), R"(<w:tblPr><w:tblW w:w="0" w:type="auto"/>)" + kLookDefault + "</w:tblPr>");
}

// Percentages are written in fiftieths of a percent, so 100 becomes 5000, and are cut off at
// 50000, which is 1000 percent. Negative or NaN points become 0 but keep the type dxa, so they
// stay distinct from an unset width, which is auto. Justify and distribute fall back to left.
TEST(WritePropsTable, TableWidthsAndAlignment) {
    struct Case {
        const char* what;
        std::optional<float> width, pct;
        std::optional<Align> align;
        std::string xml;
    };
    const Case cases[] = {
        {"points", 300, std::nullopt, std::nullopt, R"(<w:tblW w:w="6000" w:type="dxa"/>)"},
        {"percentage over points", 300, 100, std::nullopt, R"(<w:tblW w:w="5000" w:type="pct"/>)"},
        {"percentage limit", std::nullopt, 2000, std::nullopt, R"(<w:tblW w:w="50000" w:type="pct"/>)"},
        {"negative points", -5, std::nullopt, std::nullopt, R"(<w:tblW w:w="0" w:type="dxa"/>)"},
        {"points not a number", kNaN, std::nullopt, std::nullopt, R"(<w:tblW w:w="0" w:type="dxa"/>)"},
        {"justify", std::nullopt, std::nullopt, Align::justify,
         R"(<w:tblW w:w="0" w:type="auto"/><w:jc w:val="left"/>)"},
        {"distribute", std::nullopt, std::nullopt, Align::distribute,
         R"(<w:tblW w:w="0" w:type="auto"/><w:jc w:val="left"/>)"},
        {"right", std::nullopt, std::nullopt, Align::right, R"(<w:tblW w:w="0" w:type="auto"/><w:jc w:val="right"/>)"},
    };
    for (const auto& c : cases) {
        TableProps p;
        p.width = c.width;
        p.widthPct = c.pct;
        p.align = c.align;
        EXPECT_EQ(written([&](W& w) { wp::tblpr_inner(w, p); }), c.xml + kLookDefault) << c.what;
    }
}

TEST(WritePropsTable, FloatingPlacement) {
    // Keeps what comes before the table width, which is where the float elements sit. The cut
    // works because a width element is written even when no width is set.
    auto float_xml = [](const TableFloat& f) {
        TableProps p;
        p.float_ = f;
        std::string xml = written([&](W& w) { wp::tblpr_inner(w, p); });
        return xml.substr(0, xml.find("<w:tblW"));
    };
    TableFloat f;
    // Paragraph as a horizontal anchor and column as a vertical one both become text.
    f.hRel = Anchor::paragraph;
    f.vRel = Anchor::column;
    f.hAlign = FloatAlign::end;
    f.vAlign = FloatAlign::start;
    // Has no effect on the markup: the horizontal alignment takes precedence, so the expected text
    // has tblpXSpec and no tblpX.
    f.x = 36;
    // Infinity, a negative value and NaN each become 0. 2000 points would be 40000 twentieths and
    // is cut to 31680.
    f.dist = {kInf, -3, 2000, kNaN};
    f.overlap = true;
    EXPECT_EQ(float_xml(f), R"(<w:tblpPr w:leftFromText="0" w:rightFromText="31680" w:topFromText="0")"
                            R"( w:bottomFromText="0" w:vertAnchor="text" w:horzAnchor="text" w:tblpXSpec="right")"
                            R"( w:tblpYSpec="top"/>)");
    // One alignment value has a different name on each axis: start is left or top, end is right or
    // bottom. The other three share one name.
    const std::pair<FloatAlign, std::pair<const char*, const char*>> alignments[] = {
        {FloatAlign::start, {"left", "top"}},
        {FloatAlign::center, {"center", "center"}},
        {FloatAlign::end, {"right", "bottom"}},
        {FloatAlign::inside, {"inside", "inside"}},
        {FloatAlign::outside, {"outside", "outside"}}};
    for (auto [a, names] : alignments) {
        TableFloat g;
        g.hAlign = a;
        g.vAlign = a;
        // The format's horizontal anchors are margin, page and text, so leftMargin has no name of
        // its own and is written as text.
        g.hRel = Anchor::leftMargin;
        g.overlap = true;
        std::string xml = float_xml(g);
        EXPECT_NE(xml.find(std::string("w:tblpXSpec=\"") + names.first + "\""), std::string::npos) << xml;
        EXPECT_NE(xml.find(std::string("w:tblpYSpec=\"") + names.second + "\""), std::string::npos) << xml;
        EXPECT_NE(xml.find(R"(w:horzAnchor="text")"), std::string::npos) << xml;
    }
    TableFloat h;
    h.x = 36;
    // -20000 points would be -400000 twentieths; the position is held at -288000, which is -14400
    // points.
    h.y = -20000;
    h.overlap = false;
    EXPECT_EQ(float_xml(h), R"(<w:tblpPr w:leftFromText="0" w:rightFromText="0" w:topFromText="0")"
                            R"( w:bottomFromText="0" w:vertAnchor="text" w:horzAnchor="text" w:tblpX="720")"
                            R"( w:tblpY="-288000"/><w:tblOverlap w:val="never"/>)");
}

TEST(WritePropsTable, LookBits) {
    struct Case {
        TableLook look;
        const char* val;
    };
    // The second case turns on just the two band flags, and since these are stored negated, the
    // value is 0000. The third has both bands off and the other four on, which sets all six bits:
    // 0x20 + 0x40 + 0x80 + 0x100 + 0x200 + 0x400 = 07E0.
    const Case cases[] = {
        {{true, false, true, true, false, false}, "04A0"},
        {{false, false, true, false, false, true}, "0000"},
        {{true, true, false, true, true, false}, "07E0"},
    };
    for (const auto& c : cases) {
        TableProps p;
        p.look = c.look;
        std::string xml = written([&](W& w) { wp::tblpr_inner(w, p); });
        EXPECT_NE(xml.find(std::string("<w:tblLook w:val=\"") + c.val + "\""), std::string::npos) << xml;
        auto back = read::props::PropCtx{}.tblpr(parsed_table([&](W& w) { wp::tblpr(w, p); }));
        EXPECT_EQ(back.look, c.look) << c.val;
    }
}

TEST(WritePropsTable, TableChangeWrittenLastOnlyWithAttributes) {
    TableProps p;
    p.style = "New";
    TableProps old;
    old.style = "Old";
    old.width = 100;
    // The 3 does not reach the markup: the id and author come from the attributes passed to the
    // writer, here 7 and Ann.
    p.fmtChange = PropChange<TableProps>{3, old};
    Attrs change{{"w:id", "7"}, {"w:author", "Ann"}};
    EXPECT_EQ(table_xml(p, change), R"(<w:tblPr><w:tblStyle w:val="New"/><w:tblW w:w="0" w:type="auto"/>)" +
                                        kLookDefault +
                                        R"(<w:tblPrChange w:id="7" w:author="Ann"><w:tblPr><w:tblStyle w:val="Old"/>)"
                                        R"(<w:tblW w:w="2000" w:type="dxa"/>)" +
                                        kLookDefault + "</w:tblPr></w:tblPrChange></w:tblPr>");
    // No attributes, or no change: no change element.
    EXPECT_EQ(table_xml(p),
              R"(<w:tblPr><w:tblStyle w:val="New"/><w:tblW w:w="0" w:type="auto"/>)" + kLookDefault + "</w:tblPr>");
    p.fmtChange.reset();
    EXPECT_EQ(table_xml(p, change).find("w:tblPrChange"), std::string::npos);
}

// Only values that the markup can tell apart survive a round trip. Justify would return as left,
// and a horizontal paragraph anchor as column, because the writer gives each pair the same text.
TEST(WritePropsTable, TableRoundTripsThroughTheReader) {
    std::vector<TableProps> cases;
    TableProps a = full_table();
    a.width.reset();  // the percentage wins, so the width is not written
    cases.push_back(a);
    TableProps b;
    b.width = 432;
    b.align = Align::right;
    b.indent = 0;
    TableFloat f;
    f.hRel = Anchor::margin;
    f.vRel = Anchor::page;
    f.hAlign = FloatAlign::outside;
    f.vAlign = FloatAlign::center;
    // Four different distances, so that swapping any two sides would show.
    f.dist = {1, 2, 3, 4};
    f.overlap = true;
    b.float_ = f;
    b.look = TableLook{false, false, true, false, false, true};
    // A Borders with no side set is an edge value, and so is the zero indent above; both must come
    // back equal.
    b.borders = Borders{};
    cases.push_back(b);
    TableProps c;
    TableFloat g;
    // Column horizontally and paragraph vertically are what the reader makes of the anchor text,
    // so this pair returns unchanged.
    g.hRel = Anchor::column;
    g.vRel = Anchor::paragraph;
    g.x = -36;
    g.y = 18;
    c.float_ = g;
    c.align = Align::left;
    cases.push_back(c);
    cases.push_back(TableProps{});
    for (const auto& p : cases)
        EXPECT_EQ(read::props::PropCtx{}.tblpr(parsed_table([&](W& w) { wp::tblpr(w, p); })), p) << table_xml(p);
}

TEST(WritePropsRow, RowMarkupAndWhenNothingIsWritten) {
    auto row_xml = [](const RowProps& p, const std::optional<Attrs>& change = std::nullopt) {
        return written([&](W& w) { wp::trpr(w, p, change); });
    };
    RowProps empty;
    // A height rule without a height is not enough to produce a row element.
    empty.heightRule = HeightRule::exact;
    EXPECT_EQ(row_xml(empty), "");
    RowProps all;
    all.gridBefore = 2;
    all.gridAfter = 1;
    all.wBefore = 36;
    all.wAfter = 18;
    all.cantSplit = true;
    // The sign is dropped: -20 points is written as 400, not as 0 like a negative table width.
    all.height = -20;
    all.heightRule = HeightRule::exact;
    all.header = true;
    EXPECT_EQ(row_xml(all), R"(<w:trPr><w:gridBefore w:val="2"/><w:gridAfter w:val="1"/>)"
                            R"(<w:wBefore w:w="720" w:type="dxa"/><w:wAfter w:w="360" w:type="dxa"/><w:cantSplit/>)"
                            R"(<w:trHeight w:val="400" w:hRule="exact"/><w:tblHeader/></w:trPr>)");
    RowProps tall;
    // 20000 points is capped at 14400, written as 288000. The rule was left alone and still
    // appears, as auto.
    tall.height = 20000;
    EXPECT_EQ(row_xml(tall), R"(<w:trPr><w:trHeight w:val="288000" w:hRule="auto"/></w:trPr>)");
    tall.height = kNaN;
    tall.heightRule = HeightRule::atLeast;
    EXPECT_EQ(row_xml(tall), R"(<w:trPr><w:trHeight w:val="0" w:hRule="atLeast"/></w:trPr>)");
    // A change alone still writes the element, holding only the change.
    RowProps changed;
    RowProps old;
    old.cantSplit = true;
    // The properties are otherwise empty, so the change is the sole reason for the outer element.
    // It takes both the stored change and the attributes; the two checks after the markup remove
    // one each and expect an empty string.
    changed.fmtChange = PropChange<RowProps>{1, old};
    Attrs attrs{{"w:id", "2"}, {"w:author", "Bo"}, {"w:date", "2024-05-06T07:08:09Z"}};
    EXPECT_EQ(row_xml(changed, attrs), R"(<w:trPr><w:trPrChange w:id="2" w:author="Bo" w:date="2024-05-06T07:08:09Z">)"
                                       R"(<w:trPr><w:cantSplit/></w:trPr></w:trPrChange></w:trPr>)");
    EXPECT_EQ(row_xml(changed), "");
    EXPECT_EQ(row_xml(RowProps{}, attrs), "");
    // A tracked insertion or deletion of the row, after its properties and before their change.
    Attrs ins{{"w:id", "3"}, {"w:author", "Al"}}, del{{"w:id", "4"}, {"w:author", "Cy"}};
    EXPECT_EQ(written([&](W& w) { wp::trpr(w, RowProps{}, std::nullopt, std::nullopt, del); }),
              R"(<w:trPr><w:del w:id="4" w:author="Cy"/></w:trPr>)");
    // The row now has a property, a tracked insertion, a deletion and a change at once, which
    // fixes their relative order.
    changed.cantSplit = true;
    EXPECT_EQ(written([&](W& w) { wp::trpr(w, changed, attrs, ins, del); }),
              R"(<w:trPr><w:cantSplit/><w:ins w:id="3" w:author="Al"/><w:del w:id="4" w:author="Cy"/>)"
              R"(<w:trPrChange w:id="2" w:author="Bo" w:date="2024-05-06T07:08:09Z">)"
              R"(<w:trPr><w:cantSplit/></w:trPr></w:trPrChange></w:trPr>)");
}

TEST(WritePropsRow, RowRoundTripsThroughTheReader) {
    std::vector<RowProps> cases;
    // Each rule needs a height beside it, since the writer drops a rule that stands alone.
    for (auto rule : {HeightRule::auto_, HeightRule::atLeast, HeightRule::exact}) {
        RowProps r;
        r.height = 24;
        r.heightRule = rule;
        cases.push_back(r);
    }
    RowProps all;
    all.gridBefore = 3;
    all.gridAfter = 63;
    all.wBefore = 10;
    all.wAfter = 0;
    all.cantSplit = true;
    all.header = true;
    cases.push_back(all);
    for (const auto& p : cases) EXPECT_EQ(read::props::trpr(parsed_table([&](W& w) { wp::trpr(w, p); })), p);
}

// Returns the cell's properties without the enclosing tcPr element, so expected strings start at
// tcW.
std::string cell_xml(const CellProps& p) {
    return written([&](W& w) { wp::tcpr_inner(w, p); });
}

TEST(WritePropsCell, CellMarkup) {
    CellProps all;
    // For cells the points win over the percentage, the reverse of the table rule: 72 points gives
    // 1440 and the 50 percent is ignored.
    all.width = 72;
    all.widthPct = 50;
    // Spans are capped at 63.
    all.span = 100;
    all.vmerge = VMerge::restart;
    Border b{BorderStyle::dotted, 1, Rgb{0xAB, 0xCD, 0xEF}, 0};
    // Just the top and the two inside borders are set; the unset sides must leave no element
    // behind.
    all.borders = Borders{b, std::nullopt, std::nullopt, std::nullopt, b, b};
    all.shading = Rgb{0, 0, 0};
    all.noWrap = true;
    all.margins = std::array<float, 4>{1, 2, 3, 4};
    all.textDirection = TextDirection::up;
    all.valign = VAlign::bottom;
    all.hideMark = true;
    const std::string side = R"( w:val="dotted" w:sz="8" w:space="0" w:color="ABCDEF"/>)";
    EXPECT_EQ(cell_xml(all), R"(<w:tcW w:w="1440" w:type="dxa"/><w:gridSpan w:val="63"/><w:vMerge w:val="restart"/>)"
                             "<w:tcBorders><w:top" +
                                 side + "<w:insideH" + side + "<w:insideV" + side + "</w:tcBorders>" +
                                 R"(<w:shd w:val="clear" w:color="auto" w:fill="000000"/><w:noWrap/>)"
                                 R"(<w:tcMar><w:top w:w="20" w:type="dxa"/><w:left w:w="40" w:type="dxa"/>)"
                                 R"(<w:bottom w:w="60" w:type="dxa"/><w:right w:w="80" w:type="dxa"/></w:tcMar>)"
                                 R"(<w:textDirection w:val="btLr"/><w:vAlign w:val="bottom"/><w:hideMark/>)");
    struct Case {
        const char* what;
        CellProps props;
        std::string xml;
    };
    // Builds a CellProps with the given members set and the rest at their defaults, so each case
    // fits in one initializer.
    auto with = [](auto set) {
        CellProps p;
        set(p);
        return p;
    };
    // Cell percentages stop at 100, where table percentages run to 1000: 150 still gives 5000.
    // Spans of 0 and 1 write no gridSpan.
    const std::vector<Case> cases = {
        {"nothing", CellProps{}, R"(<w:tcW w:w="0" w:type="auto"/>)"},
        {"percentage", with([](CellProps& p) { p.widthPct = 100; }), R"(<w:tcW w:w="5000" w:type="pct"/>)"},
        {"percentage limit", with([](CellProps& p) { p.widthPct = 150; }), R"(<w:tcW w:w="5000" w:type="pct"/>)"},
        {"width limit", with([](CellProps& p) { p.width = 20000; }), R"(<w:tcW w:w="288000" w:type="dxa"/>)"},
        {"span 0", with([](CellProps& p) { p.span = 0; }), R"(<w:tcW w:w="0" w:type="auto"/>)"},
        {"span 1", with([](CellProps& p) { p.span = 1; }), R"(<w:tcW w:w="0" w:type="auto"/>)"},
        {"span 2", with([](CellProps& p) { p.span = 2; }), R"(<w:tcW w:w="0" w:type="auto"/><w:gridSpan w:val="2"/>)"},
        {"continue", with([](CellProps& p) { p.vmerge = VMerge::continue_; }),
         R"(<w:tcW w:w="0" w:type="auto"/><w:vMerge/>)"},
        {"down", with([](CellProps& p) { p.textDirection = TextDirection::down; }),
         R"(<w:tcW w:w="0" w:type="auto"/><w:textDirection w:val="tbRl"/>)"},
        {"centre", with([](CellProps& p) { p.valign = VAlign::center; }),
         R"(<w:tcW w:w="0" w:type="auto"/><w:vAlign w:val="center"/>)"},
        {"top and horizontal write nothing", with([](CellProps& p) {
             // These produce the same markup as an empty CellProps, so a reader could not tell
             // them from unset values. That is why the round trips below use other values.
             p.valign = VAlign::top;
             p.textDirection = TextDirection::horizontal;
         }),
         R"(<w:tcW w:w="0" w:type="auto"/>)"},
    };
    for (const auto& c : cases) EXPECT_EQ(cell_xml(c.props), c.xml) << c.what;
}

TEST(WritePropsCell, CellRoundTripsThroughTheReader) {
    std::vector<CellProps> cases;
    CellProps a;
    a.width = 72;
    a.span = 3;
    a.vmerge = VMerge::continue_;
    Border b{BorderStyle::double_, 2, std::nullopt, 3};
    a.borders = Borders{b, b, b, b, b, b};
    a.shading = Rgb{0x10, 0x20, 0x30};
    a.noWrap = true;
    a.margins = std::array<float, 4>{0, 5.4f, 0, 5.4f};
    a.textDirection = TextDirection::down;
    a.valign = VAlign::center;
    a.hideMark = true;
    cases.push_back(a);
    CellProps b2;
    b2.widthPct = 25;
    // A span of 1 is not written, so this checks that the reader supplies 1 when gridSpan is
    // absent. A span of 0 would also come back as 1.
    b2.span = 1;
    b2.vmerge = VMerge::restart;
    b2.textDirection = TextDirection::up;
    b2.valign = VAlign::bottom;
    cases.push_back(b2);
    CellProps c;
    c.span = 1;
    cases.push_back(c);
    for (const auto& p : cases) {
        auto [back, hmerge] = read::props::PropCtx{}.tcpr(parsed_table([&](W& w) {
            // The wrapper is needed because parsed_table returns the first child of its root:
            // without it the reader would be handed the width element alone.
            w.open("w:tcPr");
            wp::tcpr_inner(w, p);
            w.close("w:tcPr");
        }));
        EXPECT_EQ(back, p) << cell_xml(p);
        // The reader returns a second value next to the properties, and it must stay unset for a
        // merge expressed through gridSpan and vMerge.
        EXPECT_FALSE(hmerge);
    }
}

}  // namespace
}  // namespace quirewell::docx::testing
