#include <gtest/gtest.h>

#include <filesystem>

#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "doc/model/form_field.hpp"
#include "doc/model/form_field_internal.hpp"
#include "doc/styles/numbering.hpp"
#include "docx/read/read.hpp"
#include "formats/hub/flow.hpp"
#include "formats/rtf/common.hpp"
#include "formats/rtf/rtf.hpp"
#include "formats/tests/flow_text.hpp"
#include "picture/picture.hpp"
#include "testing/testdata.hpp"

namespace quirewell::formats::rtf {
namespace {

namespace props = doc::props;

doc::SharedBlock para(std::string_view text, const props::CharProps& c = {}) {
    return doc::para_block(doc::para::Paragraph::with_text(text, c));
}

doc::Document doc_of(std::vector<doc::SharedBlock> blocks) {
    doc::Document d;
    d.body = doc::Blocks(std::move(blocks));
    return d;
}

// The body text after the page words and the first section's setup.
std::string body_of(const std::string& rtf) {
    std::size_t at = rtf.find("\\viewkind4\n");
    if (at == std::string::npos) return rtf;
    at += 11;
    if (rtf.compare(at, 6, "\\sectd") == 0) at = rtf.find('\n', at) + 1;
    return rtf.substr(at);
}

TEST(RtfWrite, EscapesText) {
    EXPECT_EQ(esc("a\\b{c}\t\n\x0C\u00A0\u00AD\u2011\x01\x7F"), "a\\\\b\\{c\\}\\tab \\line \\page \\~\\-\\_");
    EXPECT_EQ(esc("\u00E9\uFFFC\U0001F600"), "\\u233?\\u-4?\\u-10179?\\u-8704?");
}

TEST(RtfWrite, HeaderTablesAndEmptyParagraph) {
    const std::string rtf = export_(doc::Document());
    EXPECT_TRUE(
        rtf.starts_with("{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033\\uc1\n{\\fonttbl{\\f0\\fswiss\\fcharset0 "));
    EXPECT_NE(rtf.find("{\\*\\generator Velmarrow Dore;}"), std::string::npos);
    // Normal's 8 points after and lines of 1.15, in its entry and again on each of its paragraphs,
    // for the readers that take a paragraph's look from its own words alone.
    EXPECT_NE(rtf.find("{\\s0\\snext0\\sb0\\sa160\\sl276\\slmult1\\dbch\\af0 Normal;}"), std::string::npos) << rtf;
    EXPECT_EQ(body_of(rtf), "\\pard\\plain\\ql\\sa160\\sl276\\slmult1 \\par\n}\n");
    EXPECT_NE(rtf.find("\\paperw12240\\paperh15840\\margl1440\\margr1440\\margt1440\\margb1440"), std::string::npos);
    doc::Document mono;
    mono.styles.defaultChr.font = "Courier New";
    const std::string m = export_(mono);
    EXPECT_NE(m.find("{\\fonttbl{\\f0\\fmodern\\fcharset0 Courier New;}}"), std::string::npos);
}

TEST(RtfWrite, RunsLinksAndRevisions) {
    props::CharProps bold;
    bold.bold = true;
    bold.size = 0.5f;
    props::CharProps big;
    big.size = 2000;
    props::CharProps link;
    link.link = "https://example.com/a\"b";
    props::CharProps bad;
    bad.link = "javascript:alert(1)";
    props::CharProps ins;
    ins.ins = 0;
    doc::Document d = doc_of({para("b", bold), para("B", big), para("l", link), para("x", bad), para("i", ins)});
    d.revisions.push_back(doc::Revision{doc::RevisionKind::insert, "A;B", "2024-01-01T10:30:00Z", std::nullopt});
    const std::string body = body_of(export_(d));
    EXPECT_NE(body.find("{\\b\\fs2 b}"), std::string::npos) << body;
    EXPECT_NE(body.find("{\\fs3276 B}"), std::string::npos) << body;
    EXPECT_NE(body.find("{\\field{\\*\\fldinst{HYPERLINK \"https://example.com/a%22b\"}}{\\fldrslt{{\\ul\\cf1 l}}}}"),
              std::string::npos)
        << body;
    EXPECT_NE(body.find(" {\\ul\\cf1 x}\\par"), std::string::npos) << body;
    const auto dttm = iso_to_dttm("2024-01-01T10:30:00Z");
    EXPECT_NE(body.find("{\\revised\\revauth1\\revdttm" + std::to_string(static_cast<std::int32_t>(*dttm)) + " i}"),
              std::string::npos)
        << body;
    const std::string all = export_(d);
    EXPECT_NE(all.find("{\\*\\revtbl {Unknown;}{A,B;}}"), std::string::npos);
    EXPECT_NE(all.find("\\red5\\green99\\blue193;"), std::string::npos);
}

TEST(RtfWrite, ListsTablesAndInfo) {
    doc::Document d;
    auto bullets = d.numbering.try_add_levels(doc::numbering::levels_for({doc::numbering::ListKind::bullet}), {});
    auto numbers = d.numbering.try_add_levels(doc::numbering::levels_for({doc::numbering::ListKind::number}), {});
    auto item = [&](std::uint32_t num, std::string_view text, std::uint8_t level = 0) {
        auto p = doc::para::Paragraph::with_text(text, {});
        p.props.mut().numbering = props::NumRef{num, level};
        return doc::para_block(std::move(p));
    };
    doc::table::Table t(1, 3, 300);
    t.grid.clear();  // no widths: equal columns of the 6.5-inch text
    d.body = doc::Blocks(
        {item(*bullets, "b1"), item(*bullets, "b2"), item(*numbers, "n1"), doc::SharedBlock::make(t), para("")});
    d.core.title = "T";
    d.core.created = "2024-05-07T09:30:00Z";
    const std::string rtf = export_(d);
    EXPECT_NE(rtf.find("\\listid1}"), std::string::npos);
    EXPECT_NE(rtf.find("\\listid2}"), std::string::npos);
    EXPECT_EQ(rtf.find("\\listid3}"), std::string::npos);
    EXPECT_NE(rtf.find("{\\listlevel\\levelnfc4\\levelnfcn4"), std::string::npos);
    EXPECT_NE(rtf.find("\\cellx3120\\clbrdrt"), std::string::npos);
    EXPECT_NE(rtf.find("\\cellx9360\n"), std::string::npos);
    EXPECT_NE(rtf.find("{\\info{\\title T}{\\creatim\\yr2024\\mo5\\dy7\\hr9\\min30}}"), std::string::npos);
    // The bullet's label in the font its level gives it (Arial, the font table's second).
    EXPECT_NE(rtf.find("{\\f1\\fswiss\\fcharset0 Arial;}"), std::string::npos) << rtf;
    EXPECT_NE(rtf.find("\\ls1\\ilvl0\\fi-360\\li720 {\\listtext\\pard\\plain \\f1 \\u8226?\\tab}b1\\par"),
              std::string::npos)
        << body_of(rtf);
}

// The category goes into the information group and the custom properties into the user
// properties after it, of their types, as the office suite writes them (a date as text, a value
// only the full format holds left out); read back, they leave the text as it was.
TEST(RtfWrite, CategoryAndCustomPropertiesAreWrittenAndReadBack) {
    doc::Document d = doc_of({para("x")});
    d.core.category = "Reports & {plans}";
    d.customProps = {{"Client", "lpwstr", "A {B}"},
                     {"Count", "i4", "42"},
                     {"Ratio", "r8", "2.5"},
                     {"Checked", "bool", "true"},
                     {"Due", "filetime", "2024-05-01T10:20:30Z"},
                     {"Blob", "raw", "<vt:vector/>"}};
    const std::string rtf = export_(d);
    EXPECT_NE(rtf.find("{\\category Reports & \\{plans\\}}}"), std::string::npos) << rtf;
    EXPECT_NE(rtf.find("{\\*\\userprops {\\propname Client}\\proptype30{\\staticval A \\{B\\}}"
                       "{\\propname Count}\\proptype3{\\staticval 42}{\\propname Ratio}\\proptype5{\\staticval 2.5}"
                       "{\\propname Checked}\\proptype11{\\staticval 1}"
                       "{\\propname Due}\\proptype30{\\staticval 2024-05-01T10:20:30Z}}\n"),
              std::string::npos)
        << rtf;
    auto back = import(rtf);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->body.size(), 1u);
    EXPECT_EQ(back->body[0]->para()->text, "x");
    EXPECT_EQ(export_(doc_of({para("x")})).find("userprops"), std::string::npos) << "none without properties";
}

// A form's check box is written as a field with its form data, which our reader and the
// office suite read back as the box it was, ticked or not, named or not.
TEST(RtfWrite, FormCheckBoxesKeepTheirStateAndName) {
    for (const auto& [name, checked] : {std::pair<std::string, bool>{"Agree", true}, {"", false}, {"", true}}) {
        SCOPED_TRACE(name + (checked ? " ticked" : ""));
        auto p = doc::para::Paragraph::with_text("ab", {});
        props::CharProps bold;
        bold.bold = true;
        ASSERT_TRUE(p.insert_object(
            1, doc::para::obj::Field{"FORMCHECKBOX", "", false, false, doc::form::check_box_markup(name, checked)},
            bold));
        const doc::Document d = doc_of({doc::para_block(std::move(p))});
        const std::string rtf = export_(d);
        EXPECT_NE(rtf.find(std::string("{\\*\\formfield{\\fftype1\\ffres") + (checked ? "1" : "0")), std::string::npos)
            << rtf;
        auto back = import(rtf);
        ASSERT_TRUE(back) << rtf;
        const auto boxes = doc::form::enabled_fields(*back);
        ASSERT_EQ(boxes.size(), 1u) << rtf;
        EXPECT_EQ(boxes[0].data.checked, checked);
        EXPECT_EQ(boxes[0].data.name, name);
        EXPECT_EQ(back->body[0]->para()->plain_text(), "ab");
    }
}

TEST(RtfWrite, PicturesThatCannotBeDecodedAreLeftOut) {
    doc::Document d;
    const std::string name = d.add_media({'B', 'M', 1, 2, 3}, "bmp");
    auto p = doc::para::Paragraph::with_text("", {});
    doc::para::obj::Image image;
    image.media = name;
    image.w = image.h = 10;
    ASSERT_TRUE(p.insert_object(0, doc::para::InlineObject(image), {}));
    d.body = doc::Blocks({doc::para_block(std::move(p))});
    EXPECT_EQ(export_(d).find("\\pict"), std::string::npos);
}

// A cropped picture keeps its crop in RTF: the goal size is the whole picture's and the crop words
// cut from it what the document does not show, so that reading the file back (here, or in another
// program) shows the same part of the picture at the same size, not the whole picture squeezed
// into the cropped size.
TEST(RtfWrite, CroppedPicturesKeepTheirCropThroughTheReader) {
    const std::vector<std::uint8_t> rgba(4 * 4 * 2, 200);
    const picture::PngResult png = picture::encode_png(4, 2, rgba);
    ASSERT_TRUE(png.error.empty());
    struct Case {
        std::array<float, 4> crop;
        const char* words;  // what follows \pich2 in the file
        float w = 80, h = 30;
        double within = 0.1;  // points
    };
    const Case cases[] = {
        {{0, 0, 0, 0}, "\\picwgoal1600\\pichgoal600\n"},
        {{0.2f, 0, 0.2f, 0}, "\\picwgoal2667\\pichgoal600\\piccropl533\\piccropt0\\piccropr533\\piccropb0\n"},
        {{0, 0.25f, 0.1f, 0.25f}, "\\picwgoal1778\\pichgoal1200\\piccropl0\\piccropt300\\piccropr178\\piccropb300\n"},
        // 400 pt shown of a whole 4,000 pt wide: a goal readers take, scaled up (a twip of the
        // crop is two and a half at that scale).
        {{0.45f, 0, 0.45f, 0},
         "\\picwgoal31621\\pichgoal237\\piccropl14229\\piccropt0\\piccropr14229\\piccropb0\\picscalex253\\picscaley253\n",
         400,
         30,
         0.2},
    };
    for (const Case& c : cases) {
        doc::Document d;
        auto p = doc::para::Paragraph::with_text("", {});
        doc::para::obj::Image image;
        image.media = d.add_media(png.bytes, "png");
        image.w = c.w;
        image.h = c.h;
        image.crop = c.crop;
        ASSERT_TRUE(p.insert_object(0, doc::para::InlineObject(image), {}));
        d.body = doc::Blocks({doc::para_block(std::move(p))});
        const std::string rtf = export_(d);
        EXPECT_NE(rtf.find(std::string("{\\pict\\pngblip\\picw4\\pich2") + c.words), std::string::npos) << rtf;

        auto back = import(rtf);
        ASSERT_TRUE(back);
        const auto& para = *back->body[0]->para();
        ASSERT_EQ(para.objects.size(), 1u);
        const auto* read = para.objects[0].as<doc::para::obj::Image>();
        ASSERT_TRUE(read);
        EXPECT_NEAR(read->w, c.w, c.within);
        EXPECT_NEAR(read->h, c.h, c.within);
        for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(read->crop[i], c.crop[i], 0.001) << i;
    }
}

// A one-cell table holding `inside`.
doc::SharedBlock table_of(std::vector<doc::SharedBlock> inside, bool header = false) {
    doc::table::Table t(1, 1, 100);
    t.rows[0].props.mut().header = header;
    t.rows[0].cells[0].blocks = doc::Blocks(std::move(inside));
    return doc::SharedBlock::make(std::move(t));
}

// Tables inside a cell are written as their cells' paragraphs, in reading order, each ending as
// its place calls for; tables below the eighth level reach the writer already flattened, so no
// level's text is lost.
TEST(RtfWrite, NestedTablesAreWrittenAsTheirCellsParagraphs) {
    doc::SharedBlock inner = table_of({para("L9")});
    for (int level = 8; level >= 1; --level) inner = table_of({para("L" + std::to_string(level)), inner});
    doc::table::Table top(1, 2, 200);
    top.rows[0].cells[0].blocks = doc::Blocks({para("L0"), inner});
    top.rows[0].cells[1].blocks = doc::Blocks({para("next")});
    doc::Document d = doc_of({doc::SharedBlock::make(std::move(top)), para("after")});
    const std::string body = body_of(export_(d));
    // The cells' paragraphs have the tight spacing the tables' grid style gives them.
    EXPECT_NE(body.find("\\pard\\plain\\intbl\\ql\\sa0\\sl240\\slmult1 L8\\par\n"
                        "\\pard\\plain\\intbl\\ql\\sa0\\sl240\\slmult1 L9\\cell\n"),
              std::string::npos)
        << body;
    auto back = import(export_(d));
    ASSERT_TRUE(back);
    const model::Flow f = model::flow_of(*back, true);
    ASSERT_FALSE(f.blocks.empty());
    const auto* t = f.blocks[0].table();
    ASSERT_TRUE(t);
    ASSERT_EQ(t->rows.size(), 1u);
    ASSERT_EQ(t->rows[0].size(), 2u);
    std::vector<std::string> first;
    for (const auto& b : t->rows[0][0].blocks)
        if (const auto* p = b.para()) first.push_back(p->text());
    EXPECT_EQ(first, (std::vector<std::string>{"L0", "L1", "L2", "L3", "L4", "L5", "L6", "L7", "L8", "L9"}));
    EXPECT_EQ(t->rows[0][1].text(), "next");
}

// The first row's text is bold where the table's style makes its heading row bold, as the
// document shows it; a row that only repeats at the top of each page is not, nor is a table
// nested in a bold cell.
TEST(RtfWrite, TheHeadingRowIsBoldWhereTheTableStyleMakesItSo) {
    const auto table = [](bool repeated) {
        doc::table::Table t(2, 1, 100);
        t.rows[0].props.mut().header = repeated;
        t.rows[0].cells[0].blocks = doc::Blocks({para("x"), table_of({para("n")}, true)});
        t.rows[1].cells[0].blocks = doc::Blocks({para("y")});
        return t;
    };
    // A repeated heading row without a style's look: as plain as the rest.
    const std::string plain = body_of(export_(doc_of({doc::SharedBlock::make(table(true)), para("")})));
    EXPECT_EQ(plain.find("\\b "), std::string::npos) << plain;
    EXPECT_NE(plain.find("\\trhdr"), std::string::npos) << plain;

    doc::Document d = doc_of({});
    d.styles.upsert(flow_text::bold_heading_style("Bold Head"));
    doc::Document grid = d;
    for (auto* doc : {&d, &grid}) {
        doc::table::Table t = table(false);
        t.props.mut().style = doc == &d ? "Bold Head" : "TableGrid";
        t.props.mut().look.headerRow = true;
        doc->body = doc::Blocks({doc::SharedBlock::make(std::move(t)), para("")});
    }
    const std::string styled = body_of(export_(d));
    EXPECT_NE(styled.find("{\\b x}"), std::string::npos) << styled;
    EXPECT_NE(styled.find(" n\\cell"), std::string::npos) << "the nested table is not bold: " << styled;
    EXPECT_EQ(styled.find("{\\b y}"), std::string::npos) << styled;
    // Table Grid has no look of its own for the heading row.
    const std::string lined = body_of(export_(grid));
    EXPECT_EQ(lined.find("{\\b x}"), std::string::npos) << lined;
}

// A Word table in the Table Grid style whose look shows a heading row draws that row plain; saved
// as RTF it stays plain.
TEST(RtfWrite, AWordTablesPlainHeadingRowStaysPlain) {
    const auto path = std::filesystem::path(testing::testdata_dir()) / "docx" / "test_2006ml.docx";
    auto d = docx::read::read(testing::file_bytes(path));
    ASSERT_TRUE(d) << path;
    const doc::table::Table* t = nullptr;
    for (std::size_t i = 0; i < d->body.size() && !t; ++i) t = d->body[i]->table();
    ASSERT_TRUE(t);
    ASSERT_TRUE(t->props->look.headerRow);
    const std::string rtf = export_(*d);
    const std::size_t at = rtf.find("R1c1");
    ASSERT_NE(at, std::string::npos);
    EXPECT_NE(rtf.substr(at - 3, 3), "\\b ") << rtf.substr(at - 80, 100);
    EXPECT_EQ(rtf.find("{\\b R1c"), std::string::npos);
}

// Text runs as "text|bold|link" (the writer colours links, which the reader keeps as a colour).
std::vector<std::string> runs_of(const model::Para& p) {
    std::vector<std::string> out;
    for (const auto& in : p.inlines)
        if (const auto* t = std::get_if<model::Text>(&in))
            out.push_back(t->text + "|" + (t->fmt.bold ? "b" : "") + "|" + t->fmt.link.value_or(""));
    return out;
}

// A list in a header or footer is one list, as in the body: its items share one list and
// number on (1, 2, 3 and a level below), and come back as one list of the reader.
TEST(RtfWrite, ListsInHeadersAndFootersStayOneList) {
    doc::Document d;
    auto numbers = d.numbering.try_add_levels(doc::numbering::levels_for({doc::numbering::ListKind::number}), {});
    ASSERT_TRUE(numbers);
    auto item = [&](std::string_view text, std::uint8_t level = 0) {
        auto p = doc::para::Paragraph::with_text(text, {});
        p.props.mut().numbering = props::NumRef{*numbers, level};
        return doc::para_block(std::move(p));
    };
    d.body = doc::Blocks({item("body one"), para("body")});
    d.lastSection.headers.default_ =
        d.add_part(doc::PartKind::header, doc::Blocks({item("h1"), item("h2"), item("h2a", 1), item("h3")}));
    const std::string rtf = export_(d);
    const std::size_t header = rtf.find("{\\header");
    ASSERT_NE(header, std::string::npos) << rtf;
    const std::string part = rtf.substr(header, rtf.find("}\n", rtf.find("h3", header)) - header);
    std::vector<std::string> lists;
    for (std::size_t at = part.find("\\ls"); at != std::string::npos; at = part.find("\\ls", at + 3))
        lists.push_back(part.substr(at, part.find("\\ilvl", at) - at));
    ASSERT_EQ(lists.size(), 4u) << part;
    for (const auto& l : lists) EXPECT_EQ(l, lists[0]) << part;
    for (const char* label : {"1.\\tab}h1", "2.\\tab}h2", "a.\\tab}h2a", "3.\\tab}h3"})
        EXPECT_NE(part.find(label), std::string::npos) << label << "\n" << part;

    auto back = import(rtf);
    ASSERT_TRUE(back);
    ASSERT_TRUE(back->lastSection.headers.default_);
    const auto& blocks = back->parts.at(*back->lastSection.headers.default_).blocks;
    ASSERT_EQ(blocks.size(), 4u);
    std::optional<std::uint32_t> num;
    for (const auto& b : blocks) {
        const auto& n = b->para()->props->numbering;
        ASSERT_TRUE(n) << b->para()->text;
        if (!num) num = n->num;
        EXPECT_EQ(n->num, *num) << b->para()->text;
    }
    EXPECT_EQ(blocks[2]->para()->props->numbering->level, 1);
}

// A list whose instance overrides a level's format (upper roman over the definition's decimal)
// is written with the format the items show, and reads back with it.
TEST(RtfWrite, ALevelsFormatOverrideIsWrittenAsShown) {
    doc::Document d;
    auto numbers = d.numbering.try_add_levels(doc::numbering::levels_for({doc::numbering::ListKind::number}), {});
    ASSERT_TRUE(numbers);
    for (auto& n : d.numbering.nums.mut())
        if (n.id == *numbers) {
            doc::numbering::Level lv = *d.numbering.level(*numbers, 0);
            lv.format = doc::NumFormat(doc::NumFormat::upperRoman);
            lv.text = "%1)";
            n.levelOverrides.emplace_back(0, lv);
        }
    auto item = [&](std::string_view text) {
        auto p = doc::para::Paragraph::with_text(text, {});
        p.props.mut().numbering = props::NumRef{*numbers, 0};
        return doc::para_block(std::move(p));
    };
    d.body = doc::Blocks({item("a"), item("b")});
    const std::string rtf = export_(d);
    EXPECT_NE(rtf.find("{\\listlevel\\levelnfc1\\levelnfcn1"), std::string::npos) << rtf;
    EXPECT_NE(rtf.find("II)\\tab}b"), std::string::npos) << body_of(rtf);
    auto back = import(rtf);
    ASSERT_TRUE(back);
    const auto& ref = back->body[1]->para()->props->numbering;
    ASSERT_TRUE(ref);
    const auto lv = back->numbering.level(ref->num, 0);
    ASSERT_TRUE(lv);
    EXPECT_EQ(lv->format.value, doc::NumFormat::upperRoman);
    EXPECT_EQ(lv->text, "%1)");
}

// What the writer writes, the reader reads back: text, kinds, lists, tables, formats, links.
TEST(RtfWrite, RoundTripsThroughTheReader) {
    doc::Document d;
    auto numbers = d.numbering.try_add_levels(doc::numbering::levels_for({doc::numbering::ListKind::number}), {});
    props::CharProps bold;
    bold.bold = true;
    props::CharProps link;
    link.link = "https://example.com/";
    auto heading = doc::para::Paragraph::with_text("Head", {});
    heading.props.mut().style = "Heading2";
    auto item = doc::para::Paragraph::with_text("one", {});
    item.props.mut().numbering = props::NumRef{*numbers, 0};
    auto mixed = doc::para::Paragraph::with_text("bold link \u00E9\U0001F600", {});
    mixed.runs = {{4, bold}, {1, {}}, {4, link}, {mixed.text.size() - 9, {}}};
    doc::table::Table t(2, 2, 200);
    const char* cells[] = {"a", "b", "c", "d"};
    for (int i = 0; i < 4; ++i) t.rows[i / 2].cells[i % 2].blocks = doc::Blocks({para(cells[i])});
    d.body = doc::Blocks({doc::para_block(heading), doc::para_block(item), doc::para_block(mixed),
                          doc::SharedBlock::make(t), para("end")});
    auto back = import(export_(d));
    ASSERT_TRUE(back);
    const model::Flow a = model::flow_of(d, true), b = model::flow_of(*back, true);
    ASSERT_EQ(a.blocks.size(), b.blocks.size());
    for (std::size_t i = 0; i < a.blocks.size(); ++i) {
        if (const auto* pa = a.blocks[i].para()) {
            const auto* pb = b.blocks[i].para();
            ASSERT_TRUE(pb) << i;
            EXPECT_EQ(pa->text(), pb->text()) << i;
            EXPECT_EQ(pa->kind, pb->kind) << i;
            EXPECT_EQ(pa->level, pb->level) << i;
            EXPECT_EQ(pa->list, pb->list) << i;
            EXPECT_EQ(runs_of(*pa), runs_of(*pb)) << i;
        } else {
            const auto* tb = b.blocks[i].table();
            ASSERT_TRUE(tb) << i;
            ASSERT_EQ(tb->rows.size(), 2u);
            EXPECT_EQ(tb->rows[1][1].text(), "d");
        }
    }
}

// A ";" in a font's name is written as an escape, so that it does not end the font's entry, and
// the name comes back whole through the reader.
TEST(RtfWrite, AFontNameWithASemicolonRoundTrips) {
    EXPECT_EQ(esc_entry("a;b{;}"), "a\\'3bb\\{\\'3b\\}");
    props::CharProps semi, plain;
    semi.font = "Foo;Bar";
    plain.font = "Liberation Serif";
    const std::string rtf = export_(doc_of({para("a", semi), para("b", plain)}));
    EXPECT_NE(rtf.find("\\fcharset0 Foo\\'3bBar;}"), std::string::npos) << rtf;
    auto back = import(rtf);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->body.size(), 2u);
    EXPECT_EQ(back->body[0]->para()->runs.at(0).props->font, "Foo;Bar");
    EXPECT_EQ(back->body[1]->para()->runs.at(0).props->font, "Liberation Serif");
}

// A run's face is named for its East Asian text too: told nothing, the office suite showed
// Chinese text in a face of the font table of its own choosing, the Symbol face of a bullet when
// there was one, where no character could be read.
TEST(RtfWrite, ARunsFaceServesItsEastAsianTextToo) {
    props::CharProps song, symbol;
    song.font = "\u5B8B\u4F53";
    symbol.font = "Symbol";
    const std::string rtf = export_(doc_of({para("\u6C34\u4ED9", song), para("\uF06C", symbol), para("Latin", {})}));
    const std::string body = body_of(rtf);
    EXPECT_NE(body.find("{\\f1\\dbch\\af1 \\u27700?\\u20185?}"), std::string::npos) << body;
    EXPECT_NE(body.find("{\\f2\\dbch\\af2 \\u-3988?}"), std::string::npos) << body;
    // Text in the default face names none.
    EXPECT_NE(body.find(" Latin\\par"), std::string::npos) << body;
    auto back = import(rtf);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->body.size(), 3u);
    EXPECT_EQ(back->body[0]->para()->runs.at(0).props->font, "\u5B8B\u4F53");
    EXPECT_EQ(back->body[0]->para()->text, "\u6C34\u4ED9");
    EXPECT_EQ(back->body[1]->para()->runs.at(0).props->font, "Symbol");
}

// Text in the default face has its face named for East Asian text too, by Normal's entry, on
// which every paragraph style is based: told nothing, the office suite showed Chinese text that
// named no face in the Symbol face of a bullet list of the same file.
TEST(RtfWrite, TextInTheDefaultFaceServesItsEastAsianTextToo) {
    props::CharProps symbol;
    symbol.font = "Symbol";
    auto heading = doc::para::Paragraph::with_text("\u6C34", {});
    heading.props.mut().style = "Heading1";
    const std::string rtf =
        export_(doc_of({para("\u6C34\u4ED9"), para("\uF06C", symbol), doc::para_block(std::move(heading))}));
    EXPECT_NE(rtf.find("{\\fonttbl{\\f0\\fswiss\\fcharset0 Aptos;}{\\f1\\fswiss\\fcharset0 Symbol;}"),
              std::string::npos)
        << rtf;
    EXPECT_NE(rtf.find("\\dbch\\af0 Normal;}"), std::string::npos) << rtf;
    EXPECT_NE(rtf.find("{\\s1\\sbasedon0"), std::string::npos) << rtf;
    const std::string body = body_of(rtf);
    EXPECT_NE(body.find(" \\u27700?\\u20185?\\par"), std::string::npos) << body;
}

// A heading style that names a face of its own names it for East Asian text too, in its entry and
// at its headings: told nothing, the office suite showed a heading's Chinese text in the default
// face. One in the default face names none, leaving that to Normal's entry.
TEST(RtfWrite, AHeadingsFaceServesItsEastAsianTextToo) {
    props::CharProps symbol;
    symbol.font = "Symbol";
    auto heading = [](const char* style) {
        auto p = doc::para::Paragraph::with_text("\u6C34\u4ED9", {});
        p.props.mut().style = style;
        return doc::para_block(std::move(p));
    };
    const std::string rtf = export_(doc_of({para("\uF06C", symbol), heading("Heading1"), heading("Heading3")}));
    EXPECT_NE(rtf.find("{\\f2\\fswiss\\fcharset0 Aptos Display;}"), std::string::npos) << rtf;
    const std::string body = body_of(rtf);
    for (const std::string& text : {rtf.substr(0, rtf.size() - body.size()), body}) {
        EXPECT_NE(text.find("\\keepn\\f2\\dbch\\af2\\fs40"), std::string::npos) << text;
        EXPECT_NE(text.find("\\keepn\\fs28"), std::string::npos) << text;
    }
    EXPECT_EQ(rtf.find("\\keepn\\f2\\fs"), std::string::npos) << rtf;
}

// The heading styles of the document, a heading changed by its user included, give the headings
// their look in the file, and the heading styles of a file read take the look of its headings.
TEST(RtfWrite, HeadingsKeepTheLookOfTheirStyles) {
    doc::Document d;
    for (auto& st : d.styles.styles.mut()) {
        if (st.id != "Heading1") continue;
        st.chr.size = 28;
        st.chr.bold = false;
        st.chr.italic = true;
        st.chr.color = props::TextColor::of(props::Rgb{0x12, 0x34, 0x56});
        st.para.spaceBefore = 30;
        st.para.spaceAfter = 6;
    }
    auto heading = doc::para::Paragraph::with_text("Title here", {});
    heading.props.mut().style = "Heading1";
    d.body = doc::Blocks({doc::para_block(heading), para("body")});
    const std::string rtf = export_(d);
    const std::string body = body_of(rtf);
    EXPECT_NE(body.find("\\s1\\outlinelevel0\\ql\\sb600\\sa120\\keepn\\i"), std::string::npos) << body;
    EXPECT_NE(body.find("\\fs56\\cf"), std::string::npos) << body;
    EXPECT_EQ(body.find("\\keepn\\b"), std::string::npos) << "the style is not bold: " << body;
    EXPECT_NE(rtf.find("\\red18\\green52\\blue86;"), std::string::npos);

    auto back = import(rtf);
    ASSERT_TRUE(back);
    const doc::styles::Style* h1 = back->styles.get("Heading1");
    ASSERT_TRUE(h1);
    EXPECT_EQ(h1->chr.size, 28.0f);
    EXPECT_EQ(h1->chr.bold, false);
    EXPECT_EQ(h1->chr.italic, true);
    ASSERT_TRUE(h1->chr.color && h1->chr.color->rgb);
    EXPECT_EQ(*h1->chr.color->rgb, (props::Rgb{0x12, 0x34, 0x56}));
    EXPECT_EQ(h1->para.spaceBefore, 30.0f);
    EXPECT_EQ(h1->para.spaceAfter, 6.0f);
    // The heading's text shows the style's look, not a copy of it of its own.
    const auto* p = back->body[0]->para();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->props->style, std::optional<std::string>("Heading1"));
    for (const auto& run : p->runs) {
        EXPECT_FALSE(run.props->italic) << "italic kept on the text";
        EXPECT_FALSE(run.props->color) << "colour kept on the text";
        EXPECT_FALSE(run.props->size) << "size kept on the text";
    }

    // The office suite's headings: 16 pt bold in the file's serif, no colour.
    const auto path = std::filesystem::path(testing::testdata_dir()) / "rtf" / "ChapterDateOffice.rtf";
    auto suite = import(testing::file_bytes(path));
    ASSERT_TRUE(suite) << path;
    const doc::styles::Style* s1 = suite->styles.get("Heading1");
    ASSERT_TRUE(s1);
    EXPECT_EQ(s1->chr.size, 16.0f);
    EXPECT_EQ(s1->chr.bold, true);
    EXPECT_EQ(s1->chr.font, std::optional<std::string>("Liberation Serif"));
    EXPECT_FALSE(s1->chr.color && s1->chr.color->rgb);
}

// Normal paragraphs keep the spacing of the document's Normal style, which RTF's paragraphs do
// not have from themselves (they were written close together, on single lines); what a paragraph
// sets itself wins, and a table's cells keep RTF's own.
// A paragraph that leaves out the space between it and its neighbours of the same style says so
// on the paragraph, as readers that go by its own words need, and keeps it read back.
TEST(RtfWrite, ContextualSpacingIsWrittenOnTheParagraph) {
    doc::Document d;
    auto close = doc::para::Paragraph::with_text("close", {});
    close.props.mut().contextualSpacing = true;
    d.body = doc::Blocks({doc::para_block(close), para("apart")});
    const std::string rtf = export_(d);
    const std::string body = body_of(rtf);
    EXPECT_NE(body.find("\\contextualspace close\\par"), std::string::npos) << body;
    EXPECT_EQ(body.find("\\contextualspace apart"), std::string::npos) << body;
    auto back = import(rtf);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->body.size(), 2u);
    EXPECT_TRUE(back->styles.resolve_para_in(*back->body[0]->para()->props).contextualSpacing);
    EXPECT_FALSE(back->styles.resolve_para_in(*back->body[1]->para()->props).contextualSpacing);
}

TEST(RtfWrite, NormalParagraphsKeepTheSpacingOfNormal) {
    doc::Document d;
    for (auto& st : d.styles.styles.mut())
        if (st.id == "Normal") {
            st.para.spaceBefore = 3;
            st.para.spaceAfter = 10;
            st.para.lineSpacing = props::LineSpacing{props::LineSpacing::Rule::multiple, 1.5f};
        }
    auto tight = doc::para::Paragraph::with_text("tight", {});
    tight.props.mut().spaceAfter = 0.0f;
    doc::table::Table t(1, 1, 100);
    t.rows[0].cells[0].blocks = doc::Blocks({para("cell")});
    d.body = doc::Blocks({para("first"), doc::para_block(tight), doc::Block(std::move(t)), para("last")});
    const std::string rtf = export_(d);
    const std::string body = body_of(rtf);
    // Normal's entry carries what Normal sets over the defaults, and each paragraph of Normal
    // repeats it where it sets nothing of its own, as readers that go by the paragraph's own words
    // alone need it.
    EXPECT_NE(rtf.find("{\\s0\\snext0\\sb60\\sa200\\sl360\\slmult1\\dbch\\af0 Normal;}"), std::string::npos) << rtf;
    EXPECT_NE(body.find("\\pard\\plain\\ql\\sb60\\sa200\\sl360\\slmult1 first\\par"), std::string::npos) << body;
    EXPECT_NE(body.find("\\pard\\plain\\ql\\sb60\\sa0\\sl360\\slmult1 tight\\par"), std::string::npos) << body;
    EXPECT_NE(body.find("\\pard\\plain\\intbl\\ql\\sb60\\sa200\\sl360\\slmult1 cell"), std::string::npos) << body;

    // Read back, the paragraphs show the same spacing.
    auto back = import(rtf);
    ASSERT_TRUE(back);
    const auto resolved = [&](std::size_t i) { return back->styles.resolve_para_in(*back->body[i]->para()->props); };
    ASSERT_EQ(back->body.size(), 4u);
    EXPECT_EQ(resolved(0).spaceAfter, 10.0f);
    EXPECT_EQ(resolved(0).spaceBefore, 3.0f);
    EXPECT_EQ(resolved(0).lineSpacing.value, 1.5f);
    EXPECT_EQ(resolved(1).spaceAfter, 0.0f);
    EXPECT_EQ(resolved(3).spaceAfter, 10.0f);
    EXPECT_EQ(back->body[0]->para()->props->spaceAfter, 10.0f) << "the paragraph's own words";
    const auto* cell = back->body[2]->table()->rows[0].cells[0].blocks[0]->para();
    ASSERT_TRUE(cell);
    const auto* cell_before = d.body[2]->table()->rows[0].cells[0].blocks[0]->para();
    EXPECT_EQ(back->styles.resolve_para_in(*cell->props).spaceAfter,
              d.styles.resolve_para_in(*cell_before->props).spaceAfter)
        << "the cell shows what it showed";
}

// A bookmark is written around the text it marks, and one that marks a place stays a place; read
// back, each marks where it starts.
TEST(RtfWrite, ABookmarkKeepsTheTextItMarks) {
    namespace obj = doc::para::obj;
    auto marked = doc::para::Paragraph::with_text("The target here", {});
    ASSERT_TRUE(marked.insert_object(10, obj::BookmarkEnd{"tgt"}, {}));
    ASSERT_TRUE(marked.insert_object(4, obj::BookmarkStart{"tgt"}, {}));
    ASSERT_TRUE(marked.insert_object(0, obj::BookmarkEnd{"top"}, {}));
    ASSERT_TRUE(marked.insert_object(0, obj::BookmarkStart{"top"}, {}));
    doc::Document d = doc_of({doc::para_block(marked)});
    const std::string rtf = export_(d);
    EXPECT_NE(
        body_of(rtf).find("{\\*\\bkmkstart top}{\\*\\bkmkend top}The {\\*\\bkmkstart tgt}target{\\*\\bkmkend tgt} "
                          "here\\par"),
        std::string::npos)
        << body_of(rtf);
    auto back = import(rtf);
    ASSERT_TRUE(back);
    const auto* p = back->body[0]->para();
    ASSERT_TRUE(p);
    // Where each bookmark's start and end stand in the text read back.
    std::vector<std::pair<std::string, std::string>> marks;
    std::size_t next = 0;
    std::string shown;
    for (std::size_t i = 0; i < p->text.size();) {
        if (p->text.compare(i, 3, "\xEF\xBF\xBC") == 0) {
            const auto& o = p->objects[next++];
            if (const auto* b = o.as<obj::BookmarkStart>()) marks.emplace_back("start " + b->name, shown);
            if (const auto* b = o.as<obj::BookmarkEnd>()) marks.emplace_back("end " + b->name, shown);
            i += 3;
        } else {
            shown += p->text[i++];
        }
    }
    // Read back, each marks the place where it starts.
    EXPECT_EQ(marks, (std::vector<std::pair<std::string, std::string>>{
                         {"start top", ""}, {"end top", ""}, {"start tgt", "The "}, {"end tgt", "The "}}));
}

// The document's default paragraph properties are written as the file's (\defpap) and with the
// body text's style, and each paragraph of Normal repeats them: read back, the paragraph shows
// them by its own words.
TEST(RtfWrite, TheDefaultParagraphPropertiesAreWrittenAndReadBack) {
    using LS = props::LineSpacing;
    doc::Document d = doc_of({para("Plain")});
    d.styles.defaultPara.spaceBefore = 2;
    d.styles.defaultPara.spaceAfter = 8;
    d.styles.defaultPara.lineSpacing = LS{LS::Rule::multiple, 1.15f};
    const std::string rtf = export_(d);
    EXPECT_NE(rtf.find("{\\*\\defpap\\sb40\\sa160\\sl276\\slmult1}"), std::string::npos) << rtf;
    EXPECT_NE(rtf.find("{\\s0\\snext0\\sb40\\sa160\\sl276\\slmult1\\dbch\\af0 Normal;}"), std::string::npos);
    const auto read = import(rtf);
    ASSERT_TRUE(read) << read.error();
    const doc::Document& back = *read;
    ASSERT_EQ(back.body.size(), 1u);
    const auto shown = back.styles.resolve_para_in(*back.body[0]->para()->props);
    EXPECT_EQ(shown.spaceBefore, 2);
    EXPECT_EQ(shown.spaceAfter, 8);
    EXPECT_NEAR(shown.lineSpacing.value, 1.15f, 0.001f);
    EXPECT_EQ(shown.lineSpacing.rule, LS::Rule::multiple);
}

// Text of Normal at a size other than the format's own 12 points: the default character
// properties, Normal's entry and each paragraph of Normal say so (readers that go by the
// paragraph's own words would show 12 points); a heading keeps its own size. Read back, the
// document's default has it from Normal's entry and the runs show it.
TEST(RtfWrite, TheSizeOfNormalsTextIsWrittenAndReadBack) {
    props::CharProps big;
    big.size = 14;
    auto mixed = doc::para::Paragraph::with_text("Plain ", {});
    ASSERT_TRUE(mixed.insert_text(mixed.text.size(), "Big", big));
    auto heading = doc::para::Paragraph::with_text("Head", {});
    heading.props.mut().style = "Heading1";
    doc::Document d = doc_of({doc::para_block(mixed), doc::para_block(heading)});
    d.styles.defaultChr.size = 11;
    const std::string rtf = export_(d);
    EXPECT_NE(rtf.find("{\\*\\defchp\\fs22}"), std::string::npos) << rtf;
    EXPECT_NE(rtf.find("\\fs22\\dbch\\af0 Normal;}"), std::string::npos) << rtf;
    const std::string body = body_of(rtf);
    EXPECT_NE(body.find("\\pard\\plain\\ql\\fs22\\sa160\\sl276\\slmult1 Plain {\\fs28 Big}\\par"), std::string::npos)
        << body;
    const std::size_t head = body.find("\\s1\\outlinelevel0");
    ASSERT_NE(head, std::string::npos) << body;
    EXPECT_EQ(body.find("\\fs22", head), std::string::npos) << "the heading has its own size: " << body;

    const auto read = import(rtf);
    ASSERT_TRUE(read) << read.error();
    const doc::Document& back = *read;
    EXPECT_EQ(back.styles.defaultChr.size, 11.0f);
    ASSERT_GE(back.body.size(), 1u);
    const auto* p = back.body[0]->para();
    ASSERT_TRUE(p);
    ASSERT_EQ(p->runs.size(), 2u) << p->text;
    EXPECT_EQ(p->runs[0].props->size, 11.0f) << "the paragraph's own words";
    EXPECT_EQ(p->runs[1].props->size, 14.0f);
    EXPECT_EQ(back.styles.resolve_char_in("Normal", nullptr, *p->runs[0].props).size, 11.0f);

    // At Normal's usual 12 points nothing is added.
    doc::Document twelve = doc_of({para("Plain")});
    twelve.styles.defaultChr.size = 12;
    const std::string plain = export_(twelve);
    EXPECT_EQ(plain.find("\\defchp"), std::string::npos) << plain;
    EXPECT_EQ(body_of(plain).find("\\fs"), std::string::npos) << plain;
}

}  // namespace
}  // namespace quirewell::formats::rtf
