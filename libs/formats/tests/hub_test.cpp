/*
 * Checks the flow, the in-between form that importers and exporters share, and the helpers round
 * it. A document becomes a flow through flow_of, and a flow becomes a document through to_doc_in,
 * which also builds the numbering, revisions, styles and shared property records. Around these two
 * stand the codecs for colours, base64, data URIs and pictures, the dispatch from a file extension
 * to a reader or writer, and the appendix that adds comments to exported text. The tests build
 * their input in memory and share no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "formats/hub/codecs.hpp"
#include "formats/hub/comments.hpp"
#include "formats/hub/dispatch.hpp"
#include "formats/hub/flow.hpp"
#include "formats/hub/to_doc.hpp"

namespace quirewell::formats {
namespace {

using namespace model;
namespace props = doc::props;

// Sets the inlines directly instead of going through push_text, so neighbouring runs stay apart
// exactly as a test lists them, even where their formats are equal.
Para para_of(std::initializer_list<Inline> ins) {
    Para p;
    p.inlines = ins;
    return p;
}

Fmt bold() {
    Fmt f;
    f.bold = true;
    return f;
}

TEST(InterchangeModel, PushTextMergesEqualFormatsOnly) {
    Para p;
    p.push_text("a", Fmt{});
    p.push_text("b", Fmt{});
    p.push_text("c", Fmt{});
    ASSERT_EQ(p.inlines.size(), 1u);
    // "abc" is one run by now. The new size starts a second run, the picture is the third inline
    // and "e" the fourth, as text cannot be merged across a picture. text() passes over the
    // picture and gives "abcde".
    Fmt bigger;
    bigger.size = 12.5f;
    p.push_text("d", bigger);
    p.inlines.emplace_back(Img{});
    p.push_text("e", Fmt{});
    EXPECT_EQ(p.inlines.size(), 4u);
    EXPECT_EQ(p.text(), "abcde");
}

TEST(InterchangeModel, TrimStopsAtAPicture) {
    Fmt it;
    it.italic = true;
    // Trimming works across runs of different formats. At the front the bold run is all spaces and
    // goes entirely, and the italic one loses its two leading spaces. At the end the picture comes
    // first, so the space after "a" stays.
    Para p = para_of({Text{"  ", bold()}, Text{"  a ", it}, Img{}});
    p.trim_with(U" ", U" ");
    ASSERT_EQ(p.inlines.size(), 2u);
    EXPECT_EQ(std::get<Text>(p.inlines[0]).text, "a ");
    // With no picture or letter to stop at, trimming removes the runs themselves and leaves no
    // empty ones behind.
    Para blank = para_of({Text{" ", Fmt{}}, Text{"  ", bold()}});
    blank.trim_with(U" ", U" ");
    EXPECT_TRUE(blank.inlines.empty());
}

TEST(InterchangeModel, CellTextJoinsParagraphsAndNestedCells) {
    FTable inner;
    Cell x, y;
    x.blocks.emplace_back(para_of({Text{"x", Fmt{}}}));
    y.blocks.emplace_back(para_of({Text{"y", Fmt{}}}));
    inner.rows.push_back({x, y});
    Cell c;
    c.blocks.emplace_back(para_of({Text{"a", Fmt{}}}));
    c.blocks.emplace_back(para_of({Text{"b", Fmt{}}}));
    // The cell's own blocks are joined by newlines, while the cells in a row of the nested table
    // are joined by a space.
    c.blocks.emplace_back(inner);
    EXPECT_EQ(c.text(), "a\nb\nx y");
}

TEST(InterchangeModel, InsertCoveredPlacesPlaceholdersInSpannedRows) {
    auto cell = [](std::uint32_t rs, std::uint32_t cs = 1) {
        Cell c;
        c.row_span = rs;
        c.col_span = cs;
        return c;
    };
    FTable t;
    // The first cell spans three rows and two columns, so it reaches into rows 1 and 2. Each of
    // these gets a single placeholder of col_span 2 in front of its own cell, not one placeholder
    // for each column. Row 3 lies just past the span and must stay empty.
    t.rows = {{cell(3, 2), cell(1)}, {cell(1)}, {cell(1)}, {}};
    t.insert_covered();
    ASSERT_EQ(t.rows[1].size(), 2u);
    EXPECT_TRUE(t.rows[1][0].covered);
    EXPECT_EQ(t.rows[1][0].col_span, 2u);
    EXPECT_TRUE(t.rows[2][0].covered);
    EXPECT_TRUE(t.rows[3].empty());
}

TEST(InterchangeModel, ListLabels) {
    ListCounter c;
    std::vector<std::string> got;
    // Level 0 counts in figures and level 1 in letters. Going down to level 1 and back does not
    // disturb the outer count, so the last item is "3.".
    for (auto [ordered, level] :
         std::vector<std::pair<bool, int>>{{true, 0}, {true, 0}, {true, 1}, {true, 1}, {true, 0}})
        got.push_back(c.label(ordered, static_cast<std::uint8_t>(level)));
    EXPECT_EQ(got, (std::vector<std::string>{"1.", "2.", "a.", "b.", "3."}));
    // A bullet has no number, but it ends the numbered list at its level: the next ordered label
    // starts again at "1.".
    EXPECT_EQ(c.label(false, 0), "\u2022");
    EXPECT_EQ(c.label(true, 0), "1.");
    ListCounter r;
    // An item may start at a deep level with nothing counted above it. Level 2 uses Roman
    // numerals.
    EXPECT_EQ(r.label(true, 2), "i.");
    ListCounter letters;
    // The 27 calls use up "a." to "z." and "aa.". The letters are doubled after z, not counted
    // like spreadsheet columns, so the 28th label is "bb." and not "ab.".
    for (int i = 0; i < 27; ++i) letters.label(true, 1);
    EXPECT_EQ(letters.label(true, 1), "bb.");
    ListCounter high;
    // Uses the deepest slot once, so that the call with level 200 has something to count on from.
    high.label(true, 8);
    EXPECT_EQ(high.label(true, 200), "ii.");  // 200 % 3 == 2: Roman, in the same slot as level 8
}

doc::Document doc_of(std::vector<doc::para::Paragraph> paras) {
    doc::Document d;
    std::vector<doc::SharedBlock> blocks;
    // The paragraphs were taken by value, so they can be moved into their blocks.
    for (auto& p : paras) blocks.push_back(doc::para_block(std::move(p)));
    d.body = doc::Blocks(std::move(blocks));
    return d;
}

TEST(FlowOf, PageBreaksSplitParagraphs) {
    // The literal is split because a hex escape takes in as many hex digits as follow: written in
    // one piece, the B would become part of the escape.
    auto p = doc::para::Paragraph::with_text(
        "A\x0C"
        "B",
        {});
    auto flow = flow_of(doc_of({p}), false);
    ASSERT_EQ(flow.blocks.size(), 2u);
    EXPECT_EQ(flow.blocks[0].para()->text(), "A");
    EXPECT_FALSE(flow.blocks[0].para()->page_break_before);
    EXPECT_EQ(flow.blocks[1].para()->text(), "B");
    EXPECT_TRUE(flow.blocks[1].para()->page_break_before);
    // A break right at the start has no text before it, so no empty paragraph is made for the part
    // in front.
    auto lead = doc::para::Paragraph::with_text(
        "\x0C"
        "B",
        {});
    EXPECT_EQ(flow_of(doc_of({lead}), false).blocks.size(), 1u);
}

TEST(FlowOf, RunFormatsAndRevisions) {
    doc::para::Paragraph p = doc::para::Paragraph::with_text("abc", {});
    props::CharProps mono;
    // A monospaced font is taken as a mark of code: the flow sets the code flag and drops the font
    // name.
    mono.font = "Courier New";
    props::CharProps link;
    link.link = "https://example.com";
    // The underline belongs to the way a link looks, so the flow keeps the target and drops the
    // underline.
    link.underline = props::Underline::single;
    props::CharProps del;
    // The document has no revisions at all, so index 7 points at nothing. The run still counts as
    // deleted: it is left out when revisions are not wanted, and otherwise carries a mark with
    // empty author and date.
    del.del = 7;  // past the end of the revisions
    // Each run covers one byte of "abc", so the lengths add up to the length of the text.
    p.runs = {{1, mono}, {1, link}, {1, del}};
    doc::Document d = doc_of({p});
    auto without = flow_of(d, false);
    const Para& a = *without.blocks[0].para();
    ASSERT_EQ(a.inlines.size(), 2u);
    EXPECT_TRUE(std::get<Text>(a.inlines[0]).fmt.code);
    EXPECT_FALSE(std::get<Text>(a.inlines[0]).fmt.font);
    EXPECT_EQ(std::get<Text>(a.inlines[1]).fmt.link, "https://example.com");
    EXPECT_FALSE(std::get<Text>(a.inlines[1]).fmt.underline);
    auto with = flow_of(d, true);
    const Para& b = *with.blocks[0].para();
    ASSERT_EQ(b.inlines.size(), 3u);
    EXPECT_EQ(std::get<Text>(b.inlines[2]).fmt.del, (RevMark{"", "", std::nullopt}));
}

TEST(Classify, CodeStylesAndMonoFonts) {
    for (auto name : {"HTML Preformatted", "Source Code", "Plain_Text", "code-block", "Code"})
        EXPECT_TRUE(is_code_style(name)) << name;
    // A longer word that merely begins with a code name must not match.
    EXPECT_FALSE(is_code_style("Coder"));
    for (auto f : {"Courier New", "DejaVu Sans Mono", "Source Code Pro", "Menlo", "Monaco"})
        EXPECT_TRUE(is_mono(f)) << f;
    // "Monaco" counts only as the whole name, unlike "Mono", which is found at the end of a longer
    // one.
    EXPECT_FALSE(is_mono("Monaco Bold"));
    EXPECT_FALSE(is_mono("Lucida Console"));
}

// A list paragraph of the flow, and a plain one between lists.
FBlock item(bool ordered, std::uint8_t level) {
    Para p = para_of({Text{"i", Fmt{}}});
    p.list = ListMark{ordered, level};
    return FBlock(p);
}
FBlock between() { return FBlock(para_of({Text{"p", Fmt{}}})); }

TEST(ToDoc, ListRunsBecomeListsOfTheirOwn) {
    Flow f;
    f.blocks = {item(false, 0), item(false, 0), item(false, 0), between(), item(true, 0), item(true, 0)};
    doc::Document d = to_doc_in(doc::section::SectionProps{}, f);
    // Three bullets, a plain paragraph and two numbered items make two lists, because a list ends
    // where the run of list paragraphs does. Definitions are numbered from 0 and the instances
    // that point at them from 1.
    ASSERT_EQ(d.numbering.abstracts.size(), 2u);
    EXPECT_EQ(d.numbering.abstracts[0].id, 0u);
    EXPECT_EQ(d.numbering.abstracts[1].id, 1u);
    ASSERT_EQ(d.numbering.nums.size(), 2u);
    EXPECT_EQ(d.numbering.nums[0].id, 1u);
    EXPECT_EQ(d.numbering.nums[1].id, 2u);
    // Block 4 is the first numbered item: it refers to instance 2, at level 0.
    EXPECT_EQ(d.body[4]->para()->props->numbering, (props::NumRef{2, 0}));
}

TEST(ToDoc, ListsOfOneShapeEachGetADefinitionOfTheirOwnAndCountFromOne) {
    Flow f;
    // Three numbered lists (the second nested), a bulleted one between them.
    f.blocks = {item(true, 0), item(true, 0), between(),      item(true, 0), item(true, 1), item(true, 1),
                item(true, 0), between(),     item(false, 0), between(),     item(true, 0), item(true, 0)};
    doc::Document d = to_doc_in(doc::section::SectionProps{}, f);
    ASSERT_EQ(d.numbering.abstracts.size(), 4u);
    ASSERT_EQ(d.numbering.nums.size(), 4u);
    for (std::uint32_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(d.numbering.abstracts[k].id, k);
        EXPECT_EQ(d.numbering.nums[k].id, k + 1);
        EXPECT_EQ(d.numbering.nums[k].abstractId, k);
        // Counting starts anew because each list has its own definition. Were a definition shared,
        // the instances would need a start override to begin at one again.
        EXPECT_TRUE(d.numbering.nums[k].startOverrides.empty());
        EXPECT_TRUE(d.numbering.nums[k].levelOverrides.empty());
    }

    // The labels in document order, as layout counts them.
    doc::numbering::Counters counters;
    std::vector<std::string> labels;
    for (const auto& b : d.body) {
        const auto& n = b->para()->props->numbering;
        // The plain paragraphs between the lists carry no numbering and add no label.
        if (!n) continue;
        auto l = counters.next_label(d.numbering, n->num, n->level);
        // A missing label shows up as "?" in the comparison below instead of stopping the test.
        labels.push_back(l ? l->text : "?");
    }
    // The nested list reads 1., a., b., 2.: the two items at level 1 leave the count at level 0
    // alone.
    EXPECT_EQ(labels, (std::vector<std::string>{"1.", "2.", "1.", "a.", "b.", "2.", "\u2022", "1.", "2."}));
}

TEST(ToDoc, RevisionsAreSharedByKindAndMark) {
    Fmt ins;
    // A revision is told apart by its kind together with its author and date. "a" and "c" share
    // one although a plain run stands between them, "d" has the same mark but is a deletion, and
    // "e" differs in its date. That makes three.
    ins.ins = RevMark{"ann", "2024-01-01T00:00:00Z", std::nullopt};
    Fmt ins2 = ins;
    Fmt del;
    del.del = ins.ins;
    Fmt later;
    later.ins = RevMark{"ann", "2024-02-01T00:00:00Z", std::nullopt};
    Flow f;
    f.blocks = {
        FBlock(para_of({Text{"a", ins}, Text{"b", bold()}, Text{"c", ins2}, Text{"d", del}, Text{"e", later}}))};
    doc::Document d = to_doc_in(doc::section::SectionProps{}, f);
    ASSERT_EQ(d.revisions.size(), 3u);
    EXPECT_EQ(d.revisions[0].kind, doc::RevisionKind::insert);
    EXPECT_EQ(d.revisions[1].kind, doc::RevisionKind::delete_);
}

// A long flow holds millions of runs in a few formats: runs and paragraphs formatted alike share
// one record, while every format keeps its own value.
TEST(ToDoc, RunsAndParagraphsFormattedAlikeShareOneRecord) {
    Fmt it;
    it.italic = true;
    Fmt linked;
    linked.link = "https://example.org/";
    Flow f;
    for (int i = 0; i < 12; ++i) {
        // Four different formats in one paragraph, repeated twelve times, so sharing has to work
        // over more than just the format used last.
        Para p = para_of({Text{"a", bold()}, Text{"b", it}, Text{"c", linked}, Text{"d", Fmt{}}});
        p.align = doc::props::Align::center;
        f.blocks.emplace_back(std::move(p));
    }
    Para quote = para_of({Text{"q", bold()}});
    quote.kind = ParaKind::Quote;
    f.blocks.emplace_back(std::move(quote));
    const doc::Document d = to_doc_in(doc::section::SectionProps{}, f);
    const auto& first = *d.body[0]->para();
    ASSERT_EQ(first.runs.size(), 4u);
    EXPECT_EQ(first.runs[0].props->bold, true);
    EXPECT_EQ(first.runs[1].props->italic, true);
    EXPECT_EQ(first.runs[2].props->link, "https://example.org/");
    // The plain run still has a record, and its value is that of default properties.
    EXPECT_EQ(first.runs[3].props.get(), props::CharProps{});
    for (std::size_t b = 1; b < 12; ++b) {
        const auto& p = *d.body[b]->para();
        // same() asks whether both hold the very same record. Comparing values would pass without
        // any sharing.
        EXPECT_TRUE(doc::Cow<props::ParaProps>::same(p.props, first.props)) << b;
        for (std::size_t r = 0; r < 4; ++r)
            EXPECT_TRUE(doc::Cow<props::CharProps>::same(p.runs[r].props, first.runs[r].props)) << b << "/" << r;
    }
    const auto& q = *d.body[12]->para();
    EXPECT_EQ(q.props->style, "Quote");
    EXPECT_EQ(first.props->style, std::nullopt);
    EXPECT_EQ(first.props->align, doc::props::Align::center);
    // Runs are shared apart from paragraphs: the quote has other paragraph properties, yet its
    // bold run uses the record made for the first paragraph.
    EXPECT_TRUE(doc::Cow<props::CharProps>::same(q.runs[0].props, first.runs[0].props));
}

TEST(ToDoc, TablesAreHeldToTheirLimits) {
    Flow f;
    FTable t;
    // A table keeps at most 63 columns, so the last seven of these 70 cells are dropped and the
    // grid and the row stay the same length.
    t.rows.push_back(std::vector<Cell>(70));
    // The widths lie below the smallest column width and are raised from 3 to 6.
    t.widths = std::vector<float>(63, 3.0f);
    f.blocks = {FBlock(t)};
    doc::Document d = to_doc_in(doc::section::SectionProps{}, f);
    const auto* table = d.body[0]->table();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->grid.size(), 63u);
    EXPECT_EQ(table->rows[0].cells.size(), 63u);
    EXPECT_EQ(table->grid[0], 6.0f);
    // The table is the flow's only block, yet the body must end in a paragraph, so one is added
    // after it.
    EXPECT_TRUE(d.body.back()->is_para());
    FTable empty;
    // A row without cells gives no column to build a table from, so the body gets a paragraph in
    // its place.
    empty.rows.push_back({});
    Flow g;
    g.blocks = {FBlock(empty)};
    EXPECT_TRUE(to_doc_in(doc::section::SectionProps{}, g).body[0]->is_para());
}

TEST(ToDoc, CodeStyleOnlyWhenUsed) {
    Flow plain;
    plain.blocks = {FBlock(para_of({Text{"x", Fmt{}}}))};
    EXPECT_EQ(to_doc_in({}, plain).styles.find("Code"), nullptr);
    Para code = para_of({Text{"x", Fmt{}}});
    code.kind = ParaKind::Code;
    // The code paragraph lies inside a table cell, so the search for code has to go down into
    // tables and not stop at the top blocks. Otherwise the paragraph would name a style the
    // document does not have.
    FTable t;
    Cell c;
    c.blocks.emplace_back(code);
    t.rows.push_back({c});
    Flow f;
    f.blocks = {FBlock(t)};
    EXPECT_NE(to_doc_in({}, f).styles.find("Code"), nullptr);
}

TEST(ToDoc, CleanTextKeepsTabsAndBreaks) {
    // Tab, newline, form feed and U+000E stay. Other control characters go, and so does U+FFFC,
    // the object replacement character, which would look like an inline object with no object
    // behind it.
    EXPECT_EQ(clean_text("a\tb\nc\x0C\x0E\x01\x7F\u0085\uFFFC"
                         "d"),
              "a\tb\nc\x0C\x0E"
              "d");
    // Printable ASCII around what is dropped and a byte of no character, which stays.
    EXPECT_EQ(clean_text("one \x02two\xFF three\u0080~"), "one two\xFF three~");
}

TEST(Codecs, Colours) {
    // Names are matched without regard to case or to spaces round them.
    EXPECT_EQ(parse_color(" RED "), Rgb::from_u32(0xFF0000));
    EXPECT_EQ(parse_color("#FFF"), Rgb::from_u32(0xFFFFFF));
    // Four digits, the short form with alpha, are refused rather than read in part.
    EXPECT_FALSE(parse_color("#fff0"));
    EXPECT_FALSE(parse_color("#ggg"));
    // A number parser that takes a sign would let this through, so the digits themselves have to
    // be checked.
    EXPECT_FALSE(parse_color("#+12"));
    // Percentages are scaled to 255 and rounded: 50% is 127.5, which gives 128 or 0x80.
    EXPECT_EQ(parse_color("rgb(255, 0, 50%)"), Rgb::from_u32(0xFF0080));
    EXPECT_EQ(parse_color("rgba(10,20,30,0.5)"), Rgb::from_u32(0x0A141E));
    // Values out of range are held to 0 and 255, so 300 gives FF and -5 gives 00, while 10% is
    // 25.5 and gives 1A. The missing closing bracket is tolerated.
    EXPECT_EQ(parse_color("rgb(300,-5,10%"), Rgb::from_u32(0xFF001A));
    EXPECT_FALSE(parse_color("rgb(1,2)"));
    // An empty component is an error. Skipping it would leave three good numbers and hide the
    // mistake.
    EXPECT_FALSE(parse_color("rgb(1,,2,3)"));
    EXPECT_FALSE(parse_color("hsl(0,0%,0%)"));
}

TEST(Codecs, Base64PercentAndDataUris) {
    auto bytes = [](std::string_view s) { return std::vector<std::uint8_t>(s.begin(), s.end()); };
    EXPECT_EQ(base64_encode(bytes("abc")), "YWJj");
    EXPECT_EQ(base64_encode(bytes("ab")), "YWI=");
    // White space may stand anywhere in the data, as in text broken into lines.
    EXPECT_EQ(base64_decode("YW Jj"), bytes("abc"));
    // The first "=" ends the data and what follows it is not looked at. The same stray character
    // before the padding makes the whole input fail, as the refusal of "YW*I" shows.
    EXPECT_EQ(base64_decode("YWI=*!"), bytes("ab"));
    EXPECT_EQ(base64_decode("YWI"), bytes("ab"));
    EXPECT_FALSE(base64_decode("YW*I"));
    // An escape that is cut short or has wrong digits stays as it was written. A plus sign stays a
    // plus, since this is not form encoding.
    EXPECT_EQ(percent_decode("a%20b%"), bytes("a b%"));
    EXPECT_EQ(percent_decode("%zz+"), bytes("%zz+"));
    // Without ";base64" the part after the comma is percent-decoded.
    EXPECT_EQ(data_uri("data:,hello%21"), bytes("hello!"));
    EXPECT_EQ(data_uri("data:image/png;base64,YWJj"), bytes("abc"));
    // The scheme is matched in lower case only, and a URI without a comma has no data part.
    EXPECT_FALSE(data_uri("DATA:,x"));
    EXPECT_FALSE(data_uri("data:x"));
    EXPECT_EQ(mime_of("jpg"), "image/jpeg");
    // The name is expected in lower case, as make_img gives it; anything else falls back to the
    // general binary type.
    EXPECT_EQ(mime_of("PNG"), "application/octet-stream");
    // Metafiles have no media type of their own among the pictures'.
    EXPECT_EQ(mime_of("emf"), "application/octet-stream");
    EXPECT_EQ(mime_of("wmf"), "application/octet-stream");
}

TEST(Codecs, PictureSizes) {
    // These four bytes open a little-endian TIFF file, which is not among the picture formats
    // taken, so no picture is made.
    EXPECT_FALSE(make_img(std::vector<std::uint8_t>{'I', 'I', '*', 0}, std::nullopt, std::nullopt, ""));
    // A BMP header whose size cannot be read is 72 pt square.
    auto img = make_img(std::vector<std::uint8_t>{'B', 'M'}, std::nullopt, std::nullopt, "alt");
    ASSERT_TRUE(img);
    EXPECT_EQ(img->format, "bmp");
    EXPECT_EQ(img->width, 72);
    // Too wide a picture is scaled as a whole to 468 pt: 936 is halved, so the height goes from 72
    // to 36 and the proportions stay.
    auto wide = make_img(std::vector<std::uint8_t>{'B', 'M'}, 936.0f, 72.0f, "");
    EXPECT_EQ(wide->width, 468);
    EXPECT_EQ(wide->height, 36);
}

TEST(Dispatch, ExtensionsAndUnsupported) {
    EXPECT_TRUE(import("TXT", "a"));
    // Leading dots are dropped and case is ignored, but nothing is trimmed at the end: a trailing
    // space or dot makes the extension unknown.
    EXPECT_TRUE(import("..Txt", "a"));
    EXPECT_FALSE(import("txt ", "a"));
    EXPECT_FALSE(import("txt.", "a"));
    EXPECT_FALSE(import("...", "a"));
    EXPECT_FALSE(import("", "a"));
    for (auto e : {"docx", "doc", "json", "pdf"}) EXPECT_FALSE(import(e, "a")) << e;
    auto empty = import("txt", "");
    // The result has two layers: the outer one is empty when the extension has no reader here, and
    // the inner one tells whether reading gave a document.
    ASSERT_TRUE(empty && *empty);
    // Empty input still gives a body with one block, so later code finds a place to put text.
    EXPECT_EQ((*empty)->body.size(), 1u);
    doc::section::SectionProps page;
    page.pageW = 400;
    auto on = import_on("txt", "x", page);
    EXPECT_EQ((*on)->lastSection.pageW, 400);
    EXPECT_FALSE(export_with("pdf", doc::Document(), true));
}

TEST(Dispatch, FormatsWithoutAPageOfTheirOwnTakeTheCallersPage) {
    doc::section::SectionProps page;
    page.pageW = 400;
    page.pageH = 500;
    const doc::section::SectionProps standard;
    for (auto e : {"txt", "md", "markdown", "htm", "html", ".XHTML"}) {
        // The same markup goes to each reader. What it is read as does not matter here, only that
        // the page given by the caller ends up on the last section.
        auto on = import_on(e, "<p>x</p>", page);
        ASSERT_TRUE(on && *on) << e;
        EXPECT_EQ((*on)->lastSection.pageW, 400) << e;
        EXPECT_EQ((*on)->lastSection.pageH, 500) << e;
        // Read without a page, the document must not have 400, which shows that the width above
        // came from the caller and not from the reader.
        auto own = import(e, "<p>x</p>");
        ASSERT_TRUE(own && *own) << e;
        EXPECT_NE((*own)->lastSection.pageW, 400) << e;
    }
    auto tex = import_on("tex", "x", page);
    ASSERT_TRUE(tex && *tex);
    EXPECT_NE((*tex)->lastSection.pageW, 400) << "LaTeX keeps its reader's page";
}

TEST(CommentsAppendix, PlainTextWithQuoteAndReplies) {
    doc::Document d;
    // Blocks are shared, so make_mut is needed to get a paragraph that may be written to.
    auto& p = *d.body[0].make_mut().para();
    p = doc::para::Paragraph::with_text("see here", {});
    // The range starts at offset 4, just before "here". The start mark takes up room in the text,
    // so the end mark's offset has to be read from p.text.size() after this insertion.
    ASSERT_TRUE(p.insert_object(4, doc::para::InlineObject(doc::para::obj::CommentStart{1}), {}));
    ASSERT_TRUE(p.insert_object(p.text.size(), doc::para::InlineObject(doc::para::obj::CommentEnd{1}), {}));
    auto part = [&](std::string_view text) {
        return d.add_part(doc::PartKind::comment,
                          doc::Blocks({doc::para_block(doc::para::Paragraph::with_text(text, {}))}));
    };
    auto comment = [&](std::string author, std::optional<std::uint32_t> parent, std::string_view text) {
        doc::Comment c;
        c.author = std::move(author);
        c.parent = parent;
        c.part = part(text);
        return c;
    };
    // An author of spaces only is shown as "Author", and the double space in the text is collapsed
    // to one.
    d.comments[1] = comment("  ", std::nullopt, "Look  again");
    d.comments[2] = comment("Bo", 1, "ok");
    // This answers comment 2, which is itself a reply. Threads are shown one level deep, so it is
    // listed under comment 1 with the same indent as "Bo".
    d.comments[3] = comment("Cy", 2, "fine");
    const std::string out = comments::append("txt", d, "body");
    EXPECT_EQ(
        out,
        "body\r\n\r\nComments\r\n\r\n[1] Author on \u201Chere\u201D: Look again\r\n    Bo: ok\r\n    Cy: fine\r\n");
    EXPECT_EQ(comments::append("HTML", d, "x"), "x");
    const std::string html = comments::append("html", d, "<body></body><body></body>");
    EXPECT_NE(html.find("</section>\n</body>"), std::string::npos);
    // With two closing body tags the section goes in front of the last one, so it starts right
    // after the second opening tag, at offset 19.
    EXPECT_EQ(html.find("<section"), std::string("<body></body><body>").size());
}

// A comment part holding `text`, and a comment of `author` in it.
doc::Comment comment_in(doc::Document& d, std::string author, std::optional<std::uint32_t> parent,
                        std::string_view text) {
    doc::Comment c;
    c.author = std::move(author);
    c.parent = parent;
    c.part =
        d.add_part(doc::PartKind::comment, doc::Blocks({doc::para_block(doc::para::Paragraph::with_text(text, {}))}));
    return c;
}

// The quote is the range's text with white space collapsed, joined across paragraphs by one
// space, cut at 200 characters with an ellipsis only when more than 200 are left.
TEST(CommentsAppendix, QuotesOfRanges) {
    struct Case {
        std::vector<std::string> paras;  // the range covers all of them, start to end
        std::string quote;
    };
    const std::string a200(200, 'a');
    const Case cases[] = {
        {{std::string(250, 'a')}, a200 + "\u2026"},
        {{a200}, a200},
        {{a200 + " more words"}, a200},
        {{"ab  ", "cd"}, "ab cd"},
    };
    for (const auto& c : cases) {
        doc::Document d;
        std::vector<doc::SharedBlock> blocks;
        for (std::size_t k = 0; k < c.paras.size(); ++k) {
            auto p = doc::para::Paragraph::with_text(c.paras[k], {});
            // The start mark goes into the first paragraph and the end mark into the last. With a
            // single paragraph both go into it: the end mark is put in first, and inserting the
            // start at 0 then pushes it along.
            if (k + 1 == c.paras.size()) {
                ASSERT_TRUE(p.insert_object(p.text.size(), doc::para::InlineObject(doc::para::obj::CommentEnd{1}), {}));
            }
            if (k == 0) {
                ASSERT_TRUE(p.insert_object(0, doc::para::InlineObject(doc::para::obj::CommentStart{1}), {}));
            }
            blocks.push_back(doc::para_block(std::move(p)));
        }
        d.body = doc::Blocks(std::move(blocks));
        d.comments[1] = comment_in(d, "Al", std::nullopt, "t");
        const auto notes = comments::notes(d);
        ASSERT_EQ(notes.size(), 1u) << c.quote;
        // The marks take up room in the paragraph's text, so this also checks that they do not
        // show up in the quote or count towards its length.
        EXPECT_EQ(notes[0].quote, c.quote);
    }
}

// Threads: a reply of a reply goes under the top, a loop of parents leaves both on top with no
// replies, a missing parent leaves the comment on top; comments anchored in the text come first,
// the rest by id; the 65th range open at once collects no quote.
TEST(CommentsAppendix, ThreadsOrderAndTheOpenRangeLimit) {
    doc::Document d;
    auto p = doc::para::Paragraph::with_text("q", {});
    // Ranges 100..164 all open before the text, 100 anchored first.
    for (std::uint32_t id = 164; id >= 100; --id)
        ASSERT_TRUE(p.insert_object(0, doc::para::InlineObject(doc::para::obj::CommentStart{id}), {}));
    d.body = doc::Blocks({doc::para_block(std::move(p))});
    for (std::uint32_t id = 100; id <= 164; ++id) d.comments[id] = comment_in(d, "R", std::nullopt, "r");
    d.comments[1] = comment_in(d, "A", std::nullopt, "top");
    d.comments[2] = comment_in(d, "B", 1, "reply");
    d.comments[3] = comment_in(d, "C", 2, "reply of reply");
    // Comments 4 and 5 name each other as parent, so a plain walk up the parents would not come to
    // an end.
    d.comments[4] = comment_in(d, "D", 5, "loop");
    d.comments[5] = comment_in(d, "E", 4, "loop");
    // No comment has the id 99.
    d.comments[6] = comment_in(d, "F", 99, "orphan");
    const auto notes = comments::notes(d);
    // The 65 anchored comments come first, then 1, 4, 5 and 6. Comments 2 and 3 appear only as
    // replies.
    ASSERT_EQ(notes.size(), 65u + 4u);
    EXPECT_EQ(notes[0].quote, "q");
    EXPECT_EQ(notes[63].quote, "q");
    EXPECT_EQ(notes[64].quote, "") << "the 65th open range";
    // Comment 1 has the lowest id but no place in the text, so it comes after the anchored ones.
    const auto& top = notes[65];
    EXPECT_EQ(top.text, "top");
    using Replies = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(top.replies, (Replies{{"B", "reply"}, {"C", "reply of reply"}}));
    EXPECT_EQ(notes[66].text, "loop");
    EXPECT_TRUE(notes[66].replies.empty());
    EXPECT_EQ(notes[67].text, "loop");
    EXPECT_TRUE(notes[67].replies.empty());
    EXPECT_EQ(notes[68].text, "orphan");
}

}  // namespace
}  // namespace quirewell::formats
