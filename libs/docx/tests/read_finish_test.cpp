// The passes that run once the stories are read: contents fields, moves, text-box chains and
// connector ids; and enclosed-character fields.
#include <gtest/gtest.h>

#include "docx/read/read.hpp"
#include "docx/read/reader.hpp"
#include "helpers.hpp"
#include "read_helpers.hpp"

namespace quirewell::docx::testing {
namespace {

namespace obj = doc::para::obj;

// The UTF-8 bytes of U+FFFC, the character that holds an inline object's place in paragraph text.
// Each object takes these three bytes, so text offsets around objects move in steps of three.
const std::string kFfc = "\xEF\xBF\xBC";

// Runs the whole read, finishing passes included, on a package built in memory. ASSERT_TRUE cannot
// be used in a function that returns a value, so a failed read is recorded with its message and an
// empty document comes back; para() then throws on the missing block instead of reading past the
// end.
doc::Document open_finish(const Pkg& p) {
    auto d = read::read_opened(p.build());
    EXPECT_TRUE(d) << (d ? "" : d.error().message());
    return d ? std::move(*d) : doc::Document();
}

// Block `i` must be a paragraph, not a table. The reference points into `d`, so the document has
// to outlive it.
const doc::para::Paragraph& para(const doc::Document& d, std::size_t i) { return *d.body.at(i)->para(); }

// The properties of the run that covers the first byte of `needle`.
doc::props::CharProps props_of(const doc::para::Paragraph& p, const std::string& needle) {
    // Runs store only byte lengths, so `end` adds them up until it passes the match. With runs of
    // 8 and 3 bytes and a match at 8, the first run fails (8 < 8) and the second is taken (8 <
    // 11).
    std::size_t at = p.text.find(needle), end = 0;
    EXPECT_NE(at, std::string::npos) << needle;
    for (const auto& run : p.runs) {
        end += run.len;
        if (at < end) return run.props;
    }
    // Reached when the needle is missing too: npos is below no running total, so default
    // properties are returned after the failed expectation.
    return {};
}

// Leaves the field open after its separator. The caller adds the result and kFieldEnd, which may
// sit in a later paragraph. `rpr` formats only the run with the begin mark, which lets a test tell
// that run's look from the rest.
std::string field_begin(const std::string& instr, const std::string& rpr = "") {
    return "<w:r>" + rpr + R"(<w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText xml:space="preserve">)" +
           instr + R"(</w:instrText></w:r><w:r><w:fldChar w:fldCharType="separate"/></w:r>)";
}
const std::string kFieldEnd = R"(<w:r><w:fldChar w:fldCharType="end"/></w:r>)";
std::string linked(const std::string& text) {
    return R"(<w:hyperlink w:anchor="_Toc1"><w:r><w:rPr><w:rStyle w:val="Hyperlink"/></w:rPr><w:t>)" + text +
           "</w:t></w:r></w:hyperlink>";
}
std::string styled_para(const std::string& style, const std::string& content) {
    return R"(<w:p><w:pPr><w:pStyle w:val=")" + style + R"("/></w:pPr>)" + content + "</w:p>";
}

// Both conditions matter: "Intro" is a link inside the field and loses the style but keeps its
// target, "Plain" is inside without a link, and "Outside" is a link after the field has closed.
// The instruction is lower case with leading spaces, so it must be recognised in that form as
// well.
TEST(ReadFinish, HyperlinkStyleDroppedOnlyInsideContentsFields) {
    auto d = open_finish(Pkg{"<w:p>" + field_begin("  toc \\o \"1-3\" ") + linked("Intro") +
                             R"(<w:r><w:rPr><w:rStyle w:val="Hyperlink"/></w:rPr><w:t>Plain</w:t></w:r></w:p>)"
                             "<w:p>" +
                             kFieldEnd + "</w:p><w:p>" + linked("Outside") + "</w:p>"});
    auto intro = props_of(para(d, 0), "Intro");
    EXPECT_EQ(intro.link, "#_Toc1");
    EXPECT_EQ(intro.style, std::nullopt);
    EXPECT_EQ(props_of(para(d, 0), "Plain").style, "Hyperlink");
    EXPECT_EQ(props_of(para(d, 2), "Outside").style, "Hyperlink");
}

TEST(ReadFinish, ContentsFieldMovesIntoItsHeading) {
    const std::string heading = styled_para("TOCHeading", "<w:r><w:t>Contents</w:t></w:r>");
    const std::string nested = field_begin("ADDIN x") + "<w:r><w:t>n</w:t></w:r>" + kFieldEnd;
    // The field opens in the TOC1 paragraph and closes in TOC2, after a complete nested field.
    // `tail_of_last` lands behind the closing mark in the same paragraph, `after` in the
    // paragraphs that follow.
    auto layout = [&](const std::string& tail_of_last, const std::string& after) {
        return Pkg{
            heading +
            styled_para("TOC1", field_begin("TOC \\o \"1-3\"", "<w:rPr><w:b/></w:rPr>") + "<w:r><w:t>One</w:t></w:r>") +
            styled_para("TOC2", "<w:r><w:t>Two</w:t></w:r>" + nested + kFieldEnd + tail_of_last) + after};
    };
    auto d = open_finish(layout("", "<w:p><w:r><w:t>Body</w:t></w:r></w:p>"));
    const auto& h = para(d, 0);
    EXPECT_EQ(h.text, "Contents" + kFfc);
    ASSERT_EQ(h.objects.size(), 1u);
    const auto* f = h.objects[0].as<obj::Field>();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->instr, "TOC \\o \"1-3\"");
    // The entries stay in the body as ordinary paragraphs, so the field in the heading carries no
    // result text of its own.
    EXPECT_EQ(f->result, "");
    // Bold was set on the begin run alone, so it can only have come from there.
    EXPECT_EQ(props_of(h, kFfc).bold, true);
    EXPECT_EQ(para(d, 1).text, "One");
    EXPECT_TRUE(para(d, 1).objects.empty());
    // The nested range keeps its own start and end; the contents field's end is gone.
    const auto& last = para(d, 2);
    EXPECT_EQ(last.text, "Two" + kFfc + "n" + kFfc);
    ASSERT_EQ(last.objects.size(), 2u);
    EXPECT_TRUE(last.objects[0].is<obj::FieldStart>());
    EXPECT_TRUE(last.objects[1].is<obj::FieldEnd>());

    // Left alone: text after the end in its paragraph, or a further entry after it.
    for (const auto& pkg :
         {layout("<w:r><w:t>more</w:t></w:r>", ""), layout("", styled_para("TOC3", "<w:r><w:t>Three</w:t></w:r>"))}) {
        auto u = open_finish(pkg);
        EXPECT_EQ(para(u, 0).text, "Contents");
        ASSERT_FALSE(para(u, 1).objects.empty());
        EXPECT_TRUE(para(u, 1).objects[0].is<obj::FieldStart>());
    }
}

// The contents field moved into its heading keeps the look of its own field start: the first
// entry's text is a link to the heading it lists, which the heading's field must not become.
TEST(ReadFinish, AContentsFieldMovedIntoItsHeadingIsNoLink) {
    const std::string heading = styled_para("TOCHeading", "<w:r><w:t>Contents</w:t></w:r>");
    auto d = open_finish(Pkg{heading + styled_para("TOC1", field_begin("TOC \\o \"1-3\" \\h") + linked("One")) +
                             styled_para("TOC1", linked("Two") + kFieldEnd) + "<w:p/>"});
    const auto& h = para(d, 0);
    ASSERT_EQ(h.objects.size(), 1u);
    ASSERT_TRUE(h.objects[0].is<obj::Field>());
    EXPECT_EQ(props_of(h, kFfc).link, std::nullopt);
    EXPECT_EQ(props_of(para(d, 1), "One").link, "#_Toc1");
}

// The two ranges pair up through the shared name "m1", as their ids differ (1 and 3). Without the
// closing mark of the target range, neither side keeps the name and the two changes stay a plain
// deletion and insertion.
TEST(ReadFinish, MovesNeedAllFourMarkers) {
    auto moves = [](bool to_end) {
        const std::string a = R"( w:author="A" w:date="2024-01-01T00:00:00Z")";
        return Pkg{R"(<w:p><w:moveFromRangeStart w:id="1" w:name="m1")" + a + R"(/><w:moveFrom w:id="2")" + a +
                   R"(><w:r><w:t>x</w:t></w:r></w:moveFrom><w:moveFromRangeEnd w:id="1"/></w:p>)"
                   R"(<w:p><w:moveToRangeStart w:id="3" w:name="m1")" +
                   a + R"(/><w:moveTo w:id="4")" + a + R"(><w:r><w:t>x</w:t></w:r></w:moveTo>)" +
                   (to_end ? R"(<w:moveToRangeEnd w:id="3"/>)" : "") + "</w:p>"};
    };
    auto complete = open_finish(moves(true));
    ASSERT_EQ(complete.revisions.size(), 2u);
    for (const auto& r : complete.revisions) EXPECT_EQ(r.move_name, "m1");
    auto partial = open_finish(moves(false));
    ASSERT_EQ(partial.revisions.size(), 2u);
    for (const auto& r : partial.revisions) EXPECT_EQ(r.move_name, std::nullopt);
    EXPECT_EQ(partial.revisions[0].kind, doc::RevisionKind::delete_);
    EXPECT_EQ(partial.revisions[1].kind, doc::RevisionKind::insert);
}

// The reader's own passes over what the drawing readers record.

TEST(ReadFinish, TextBoxChainsLinkFromTheBoxHoldingTheText) {
    // The pass is called directly on hand-filled records of chain, sequence and box id. Boxes 0 to
    // 4 serve chains 1 and 2, and boxes 5 to 299 the 295 entries of chain 3.
    ReaderFixture f;
    std::vector<std::uint32_t> boxes;
    for (int i = 0; i < 300; ++i) boxes.push_back(f.r.doc.add_part(doc::PartKind::textBox, {}));
    auto next = [&](std::uint32_t id) { return f.r.doc.parts.at(id).body.next; };
    // Chain 1: sequence 1 then 0, a duplicate of sequence 1 naming another box.
    f.r.box_links = {{1, 1, boxes[1]}, {1, 0, boxes[0]}, {1, 1, boxes[2]}};
    // Chain 2 has no box with sequence 0.
    f.r.box_links.push_back({2, 1, boxes[3]});
    f.r.box_links.push_back({2, 2, boxes[4]});
    // Chain 3 is longer than the links kept.
    for (std::uint32_t i = 0; i < 295; ++i) f.r.box_links.push_back({3, i, boxes[5 + i]});
    // Added after the other chains, so the entries of one chain need not be adjacent. It continues
    // chain 1 from sequence 1.
    f.r.box_links.push_back({1, 2, 999999});
    f.r.link_text_boxes();
    EXPECT_EQ(next(boxes[0]), boxes[1]);
    EXPECT_EQ(next(boxes[1]), 999999u);
    // The first box recorded for sequence 1 wins; the duplicate gets no link and is not linked to.
    EXPECT_EQ(next(boxes[2]), std::nullopt);
    EXPECT_EQ(next(boxes[3]), std::nullopt);
    EXPECT_EQ(next(boxes[4]), std::nullopt);
    EXPECT_EQ(next(boxes[5]), boxes[6]);
    // Sequence 254 still links to 255, and 255 links to nothing although 256 to 294 were recorded:
    // the chain keeps 256 boxes joined by 255 links.
    EXPECT_EQ(next(boxes[5 + 254]), boxes[5 + 255]);
    EXPECT_EQ(next(boxes[5 + 255]), std::nullopt);
}

// Id 5 is listed as glued and survives both at the top level and inside the group, while 6 and 7
// are reset to 0. The pass therefore has to descend into group children. Insert offsets 0, 3 and 6
// follow from the three-byte placeholder of each object.
TEST(ReadFinish, OnlyGluedShapeIdsStay) {
    ReaderFixture f;
    auto shape = [](std::uint32_t id) {
        obj::Shape s;
        s.extra.id = id;
        return doc::para::InlineObject(s);
    };
    doc::para::Paragraph p;
    (void)p.insert_object(0, shape(5), {});
    (void)p.insert_object(3, shape(6), {});
    obj::Group g;
    g.children.push_back({0, 0, shape(5)});
    g.children.push_back({0, 0, shape(7)});
    (void)p.insert_object(6, g, {});
    f.r.doc.body = {doc::para_block(std::move(p))};
    f.r.glued = {5};
    f.r.keep_glued_ids();
    const auto& objs = f.r.doc.body[0]->para()->objects;
    EXPECT_EQ(objs[0].as<obj::Shape>()->extra.id, 5u);
    EXPECT_EQ(objs[1].as<obj::Shape>()->extra.id, 0u);
    const auto& kids = objs[2].as<obj::Group>()->children;
    EXPECT_EQ(kids[0].obj.as<obj::Shape>()->extra.id, 5u);
    EXPECT_EQ(kids[1].obj.as<obj::Shape>()->extra.id, 0u);
}

TEST(ReadFinish, BodyEndingWithTableGetsParagraph) {
    auto d = open_finish(Pkg{R"(<w:tbl><w:tr><w:tc><w:p><w:r><w:t>c</w:t></w:r></w:p></w:tc></w:tr></w:tbl>)"});
    // The package holds only the table, so the second block was added by the reader. The cell's
    // own paragraph belongs to the table and does not count here.
    ASSERT_EQ(d.body.size(), 2u);
    EXPECT_TRUE(d.body[0]->is_table());
    EXPECT_TRUE(d.body[1]->is_para());
}

// An enclosure written as runs: the symbol run and the text run with their own sizes, inside
// a field whose first run has the field's size.
std::string enclosure_field(const std::string& field_sz, const std::string& symbol_sz, const std::string& text_sz) {
    // Sizes are in half-points, so "21" is 10.5 pt. An empty string leaves out the run properties
    // entirely, which differs from giving a size equal to the default.
    auto rpr = [](const std::string& sz) {
        return sz.empty() ? std::string() : "<w:rPr><w:sz w:val=\"" + sz + "\"/></w:rPr>";
    };
    return "<w:p><w:r>" + rpr(field_sz) +
           R"(<w:fldChar w:fldCharType="begin"/></w:r>)"
           "<w:r>" +
           rpr(field_sz) +
           R"(<w:instrText xml:space="preserve">eq \o\ac(</w:instrText></w:r>)"
           "<w:r>" +
           rpr(symbol_sz) +
           "<w:instrText>\u25CB</w:instrText></w:r>"
           "<w:r>" +
           rpr(text_sz) +
           "<w:instrText>,A)</w:instrText></w:r>"
           "<w:r>" +
           rpr(field_sz) + R"(<w:fldChar w:fldCharType="end"/></w:r></w:p>)";
}

TEST(ReadFinish, EnclosureStyleFollowsRunSizes) {
    struct Case {
        const char* field;
        const char* symbol;
        const char* text;
        bool enlarged;
    };
    // A symbol larger than its text is not enough: in the second case 21 exceeds 14, yet the text
    // is below the field's 21, so the style is not enlarged. In the first, the text matches the
    // field and the symbol stands out at 32.
    const Case cases[] = {
        {"21", "32", "21", true},   // symbol 16 pt over text 10.5 pt
        {"21", "21", "14", false},  // text below the field's size: shrunk
        {"", "", "", false},        // no sizes at all
        {"21", "32", "", true},     // text run without a size of its own
        {"21", "21", "21", false},  // equal sizes
    };
    for (const auto& c : cases) {
        auto d = open_finish(Pkg{enclosure_field(c.field, c.symbol, c.text)});
        const auto& objs = para(d, 0).objects;
        ASSERT_EQ(objs.size(), 1u) << c.symbol << "/" << c.text;
        const auto* f = objs[0].as<obj::Field>();
        ASSERT_NE(f, nullptr);
        // The instruction arrives in three runs and is expected back joined. The enlarge switch is
        // nowhere in the package; the reader derives it from the sizes.
        EXPECT_EQ(f->instr, std::string("eq \\o\\ac(\u25CB,A)") + (c.enlarged ? " \\* enlarge" : ""))
            << c.field << "/" << c.symbol << "/" << c.text;
        // The field has no separator and no result runs, so "A" is taken from the instruction's
        // own argument.
        EXPECT_EQ(f->result, "A");
    }
}

}  // namespace
}  // namespace quirewell::docx::testing
