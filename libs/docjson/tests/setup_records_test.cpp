// The small lenient records of the JSON form: the watermark and page picture of the settings,
// and the note options, line numbering and document grid of a section. Every member may be
// left out; null, wrong kinds, repeated members and unknown enumeration names fail with their
// exact texts, from a document's text and from a block held before it is read.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "doc/model/paragraph.hpp"
#include "doc/text/num_format.hpp"
#include "docjson/docjson.hpp"

namespace {

using namespace quirewell;
namespace sec = doc::section;

doc::Document read_ok(const std::string& json) {
    auto d = docjson::document_from_json(json);
    EXPECT_TRUE(d) << json << ": " << (d ? "" : d.error().text());
    return d ? std::move(*d) : doc::Document();
}

std::string failure(const std::string& json) {
    auto d = docjson::document_from_json(json);
    if (d) return "(read)";
    return d.error().message;
}

// The section of a paragraph block: held until the block ends, then read.
std::string held_section(const std::string& members) {
    return R"({"body": [{"kind": "para", "text": "", "runs": [], "section": {)" + members + "}}]}";
}

TEST(WatermarkRecord, LeftOutMembersTakeTheRecordsDefaults) {
    struct Case {
        std::string json;
        std::string text, font;
        doc::props::Rgb color;
        bool diagonal, semitransparent;
    };
    const doc::props::Rgb grey{192, 192, 192};
    const Case cases[] = {
        {"{}", "DRAFT", "Aptos", grey, true, true},
        {"[]", "DRAFT", "Aptos", grey, true, true},
        {R"({"text": "SECRET"})", "SECRET", "Aptos", grey, true, true},
        {R"({"diagonal": false})", "DRAFT", "Aptos", grey, false, true},
        {R"(["Copy", "Serif"])", "Copy", "Serif", grey, true, true},
        {R"({"color": [1, 2, 3], "semitransparent": false})", "DRAFT", "Aptos", {1, 2, 3}, true, false},
        {R"({"color": "#FF8000"})", "DRAFT", "Aptos", {255, 128, 0}, true, true},
        {R"({"color": "00ff10", "text": ""})", "", "Aptos", {0, 255, 16}, true, true},
        {R"({"Text": "ignored", "other": [1, {"x": null}]})", "DRAFT", "Aptos", grey, true, true},
    };
    for (const Case& c : cases) {
        const doc::Document d = read_ok(R"({"settings": {"watermark": )" + c.json + "}}");
        ASSERT_TRUE(d.settings.watermark) << c.json;
        const doc::Watermark& w = *d.settings.watermark;
        EXPECT_EQ(w.text, c.text) << c.json;
        EXPECT_EQ(w.font, c.font) << c.json;
        EXPECT_EQ(w.color, c.color) << c.json;
        EXPECT_EQ(w.diagonal, c.diagonal) << c.json;
        EXPECT_EQ(w.semitransparent, c.semitransparent) << c.json;
    }
    EXPECT_FALSE(read_ok(R"({"settings": {"watermark": null}})").settings.watermark);
}

TEST(PagePictureRecord, ThreeTextsStoredAsRead) {
    const doc::Document empty = read_ok(R"({"settings": {"pagePicture": {}}})");
    ASSERT_TRUE(empty.settings.pagePicture);
    EXPECT_EQ(*empty.settings.pagePicture, doc::PagePicture{});
    // Only the snake-case name is the fill type; a camel-case one is an unknown member.
    const doc::Document d = read_ok(
        R"({"settings": {"pagePicture": {"media": "missing.png", "fillType": "tile", "fill_type": "stretchy", "title": ""}}})");
    ASSERT_TRUE(d.settings.pagePicture);
    EXPECT_EQ(d.settings.pagePicture->media, "missing.png");
    EXPECT_EQ(d.settings.pagePicture->fill_type, "stretchy");
    const doc::Document camel = read_ok(R"({"settings": {"pagePicture": {"fillType": "tile"}}})");
    EXPECT_EQ(camel.settings.pagePicture->fill_type, "");
    const doc::Document array = read_ok(R"({"settings": {"pagePicture": ["a.png", "tile"]}})");
    EXPECT_EQ(array.settings.pagePicture->fill_type, "tile");
    EXPECT_EQ(array.settings.pagePicture->title, "");
}

TEST(WatermarkRecord, BadMembersFailWithTheirTexts) {
    struct Case {
        std::string json, message;
    };
    const Case cases[] = {
        {R"({"watermark": {"diagonal": 1}})", "invalid type: integer `1`, expected a boolean"},
        {R"({"watermark": {"text": null}})", "invalid type: null, expected a string"},
        {R"({"watermark": {"color": [256, 0, 0]}})", "invalid value: integer `256`, expected u8"},
        {R"({"watermark": 5})", "invalid type: integer `5`, expected struct Watermark"},
        {R"({"watermark": {"text": "a", "text": "b"}})", "duplicate field `text`"},
        {R"({"pagePicture": {"media": "a", "media": "b"}})", "duplicate field `media`"},
        {R"({"pagePicture": "x"})", "invalid type: string \"x\", expected struct PagePicture"},
        {R"({"pagePicture": {"title": null}})", "invalid type: null, expected a string"},
        {R"({"pagePicture": ["a", "b", "c", "d"]})", "trailing characters"},
    };
    for (const Case& c : cases) EXPECT_EQ(failure(R"({"settings": )" + c.json + "}"), c.message) << c.json;
}

TEST(SectionSetupRecords, EmptyFormsGiveTheDefaults) {
    for (const char* empty : {"{}", "[]"}) {
        const std::string e(empty);
        const doc::Document d = read_ok(R"({"lastSection": {"lineNumbers": )" + e + R"(, "docGrid": )" + e +
                                        R"(, "footnotePr": )" + e + R"(, "endnotePr": )" + e + "}}");
        ASSERT_TRUE(d.lastSection.lineNumbers) << empty;
        EXPECT_EQ(d.lastSection.lineNumbers->countBy, 1u);
        EXPECT_EQ(d.lastSection.lineNumbers->start, 1u);
        EXPECT_EQ(d.lastSection.lineNumbers->distance, 0.0f);
        EXPECT_EQ(d.lastSection.lineNumbers->restart, sec::LineNumberRestart::page);
        ASSERT_TRUE(d.lastSection.docGrid) << empty;
        EXPECT_EQ(d.lastSection.docGrid->type, sec::DocGridType::default_);
        EXPECT_EQ(d.lastSection.docGrid->linePitch, 18.0f);
        EXPECT_EQ(d.lastSection.docGrid->charSpace, 0);
        EXPECT_EQ(d.lastSection.footnotePr, sec::NoteProps{});
        EXPECT_EQ(d.lastSection.endnotePr, sec::NoteProps{});
    }
}

TEST(SectionSetupRecords, ValuesAreStoredAsRead) {
    const doc::Document d = read_ok(R"({"lastSection": {
        "footnotePr": {"pos": null, "numStart": 0, "numFmt": {"upperRoman": null}, "numRestart": "eachPage"},
        "endnotePr": ["docEnd", "decimalEnclosedCircleChinese"],
        "lineNumbers": [5],
        "docGrid": {"chars": {"deep": [1, {"x": []}]}, "type": "snapToChars", "linePitch": 15, "charSpace": -4096}},
        "settings": {"footnotePr": {"numFmt": "hex"}}})");
    const sec::NoteProps& f = d.lastSection.footnotePr;
    EXPECT_FALSE(f.pos);
    EXPECT_EQ(f.numStart, 0u);
    ASSERT_TRUE(f.numFmt);
    EXPECT_EQ(f.numFmt->ooxml(), "upperRoman");
    EXPECT_EQ(f.numRestart, sec::NoteRestart::eachPage);
    EXPECT_EQ(d.lastSection.endnotePr.pos, sec::NotePos::docEnd);
    ASSERT_TRUE(d.lastSection.endnotePr.numFmt);
    EXPECT_EQ(d.lastSection.endnotePr.numFmt->ooxml(), "decimalEnclosedCircleChinese");
    EXPECT_FALSE(d.lastSection.endnotePr.numStart);
    ASSERT_TRUE(d.lastSection.lineNumbers);
    EXPECT_EQ(d.lastSection.lineNumbers->countBy, 5u);
    EXPECT_EQ(d.lastSection.lineNumbers->start, 1u);
    EXPECT_EQ(d.lastSection.lineNumbers->restart, sec::LineNumberRestart::page);
    ASSERT_TRUE(d.lastSection.docGrid);
    EXPECT_EQ(d.lastSection.docGrid->type, sec::DocGridType::snapToChars);
    EXPECT_EQ(d.lastSection.docGrid->linePitch, 15.0f);
    EXPECT_EQ(d.lastSection.docGrid->charSpace, -4096);
    ASSERT_TRUE(d.settings.footnotePr.numFmt);
    EXPECT_EQ(d.settings.footnotePr.numFmt->ooxml(), "hex");
    // A section held in a block takes an empty object for the null of a one-key enumeration.
    const doc::Document held = read_ok(held_section(R"("footnotePr": {"numFmt": {"upperRoman": {}}})"));
    const auto* p = held.body.at(0)->para();
    ASSERT_TRUE(p && p->section);
    ASSERT_TRUE(p->section->footnotePr.numFmt);
    EXPECT_EQ(p->section->footnotePr.numFmt->ooxml(), "upperRoman");
}

TEST(SectionSetupRecords, BadValuesFailWithTheirTexts) {
    std::string all_formats;
    for (auto keyword : doc::NumFormat::keywords) {
        if (!all_formats.empty()) all_formats += ", ";
        all_formats += "`" + std::string(keyword) + "`";
    }
    ASSERT_EQ(doc::NumFormat::keywords.size(), 62u);
    struct Case {
        std::string members, message;
    };
    const Case text[] = {
        {R"("footnotePr": {"pos": "DocEnd"})",
         "unknown variant `DocEnd`, expected one of `pageBottom`, `beneathText`, `sectEnd`, `docEnd`"},
        {R"("lineNumbers": {"restart": "newPage"})",
         "unknown variant `newPage`, expected one of `page`, `section`, `continuous`"},
        {R"("footnotePr": {"numRestart": "never"})",
         "unknown variant `never`, expected one of `continuous`, `eachSect`, `eachPage`"},
        {R"("docGrid": {"type": "Lines"})",
         "unknown variant `Lines`, expected one of `default`, `lines`, `linesAndChars`, `snapToChars`"},
        {R"("footnotePr": {"numFmt": "Decimal"})", "unknown variant `Decimal`, expected one of " + all_formats},
        {R"("footnotePr": {"numFmt": {"upperRoman": 1}})", "invalid type: integer `1`, expected unit"},
        {R"("footnotePr": {"numFmt": {"upperRoman": {}}})", "invalid type: map, expected unit"},
        {R"("footnotePr": {"numFmt": {"upperRoman": null, "lowerRoman": null}})", "expected value"},
        {R"("footnotePr": {"numFmt": 3})", "expected value"},
        {R"("lineNumbers": [1, 1, 0, "page", 5])", "trailing characters"},
        {R"("lineNumbers": {"countBy": -1})", "invalid value: integer `-1`, expected u32"},
        {R"("lineNumbers": {"start": 2.5})", "invalid type: floating point `2.5`, expected u32"},
        {R"("lineNumbers": {"distance": "3"})", "invalid type: string \"3\", expected f32"},
        {R"("docGrid": {"charSpace": 3000000000})", "invalid value: integer `3000000000`, expected i32"},
        {R"("docGrid": {"charSpace": 1.5})", "invalid type: floating point `1.5`, expected i32"},
        {R"("docGrid": {"type": null})", "expected value"},
        {R"("docGrid": {"linePitch": 12, "linePitch": 12})", "duplicate field `linePitch`"},
        {R"("docGrid": "lines")", "invalid type: string \"lines\", expected struct DocGrid"},
        {R"("footnotePr": null)", "invalid type: null, expected struct NoteProps"},
        {R"("lineNumbers": true)", "invalid type: boolean `true`, expected struct LineNumbering"},
    };
    for (const Case& c : text) {
        const std::string json = R"({"lastSection": {)" + c.members + "}}";
        const std::string got = failure(json);
        // The position follows the message in the full text; the message itself is exact.
        EXPECT_EQ(got, c.message) << json;
    }
    // A section held in a block words some failures as the buffered value does.
    const Case held[] = {
        {R"("lineNumbers": [1, 1, 0, "page", 5])", "invalid length 5, expected 4 elements in sequence"},
        {R"("docGrid": ["lines", 12, 0, 1])", "invalid length 4, expected 3 elements in sequence"},
        {R"("footnotePr": {"numFmt": 3})", "invalid type: integer `3`, expected string or map"},
        {R"("footnotePr": {"numFmt": {}})", "invalid value: map, expected map with a single key"},
        {R"("footnotePr": {"pos": "DocEnd"})",
         "unknown variant `DocEnd`, expected one of `pageBottom`, `beneathText`, `sectEnd`, `docEnd`"},
    };
    for (const Case& c : held) EXPECT_EQ(failure(held_section(c.members)), c.message) << c.members;
}

// The page's vertical alignment reads two more spellings of `justify` and always writes that
// one; other texts fail naming all six.
TEST(SectionSetupRecords, PageAlignmentSpellings) {
    const char* six = "expected one of `top`, `center`, `both`, `justified`, `justify`, `bottom`";
    for (const char* name : {"both", "justified", "justify", R"({"both": null})"}) {
        const std::string value = name[0] == '{' ? name : "\"" + std::string(name) + "\"";
        const doc::Document d = read_ok(R"({"lastSection": {"valign": )" + value + "}}");
        EXPECT_EQ(d.lastSection.valign, sec::PageVAlign::justify) << name;
        auto text = docjson::write_native(d);
        ASSERT_TRUE(text);
        EXPECT_NE(text->find(R"("valign": "justify")"), std::string::npos) << name;
        const doc::Document held = read_ok(held_section(R"("valign": )" + value));
        ASSERT_TRUE(held.body.at(0)->para()->section);
        EXPECT_EQ(held.body.at(0)->para()->section->valign, sec::PageVAlign::justify) << name;
    }
    EXPECT_EQ(read_ok(R"({"lastSection": {"valign": "bottom"}})").lastSection.valign, sec::PageVAlign::bottom);
    for (const char* name : {"Top", "justify ", "Both"}) {
        const std::string want = "unknown variant `" + std::string(name) + "`, " + six;
        EXPECT_EQ(failure(R"({"lastSection": {"valign": ")" + std::string(name) + R"("}})"), want);
        EXPECT_EQ(failure(held_section(R"("valign": ")" + std::string(name) + "\"")), want);
    }
}

// The array form of a section gives its members in the order the section writes them: the page,
// then the four margins.
TEST(SectionSetupRecords, ArrayFormFollowsTheWrittenOrder) {
    const doc::Document d = read_ok(R"({"lastSection": ["continuous", 500, 700, true, 10, 20, 30, 40]})");
    const sec::SectionProps& s = d.lastSection;
    EXPECT_EQ(s.start, sec::SectionStart::continuous);
    EXPECT_EQ(s.pageW, 500.0f);
    EXPECT_EQ(s.pageH, 700.0f);
    EXPECT_TRUE(s.landscape);
    EXPECT_EQ(s.marginTop, 10.0f);
    EXPECT_EQ(s.marginBottom, 20.0f);
    EXPECT_EQ(s.marginLeft, 30.0f);
    EXPECT_EQ(s.marginRight, 40.0f);
    EXPECT_FALSE(s.paperCode);
}

// A section's text columns and its header and footer sets, read from a document's text and from
// a section break held with its block: defaults for what is left out, values kept as read, and
// the exact refusals of both sources.
TEST(SectionSetupRecords, ColumnsAndHeaderSetsKeepWhatTheyRead) {
    struct ColumnsCase {
        std::string json;
        std::uint32_t count;
        float space;
        bool separator;
        std::vector<std::pair<float, float>> widths;
    };
    const ColumnsCase columns[] = {
        {"{}", 1, 36, false, {}},
        {"[]", 1, 36, false, {}},
        {"[2]", 2, 36, false, {}},
        {"[3, 18]", 3, 18, false, {}},
        {R"({"count": 0})", 0, 36, false, {}},
        {R"({"count": 2, "widths": [[200, 18]]})", 2, 36, false, {{200, 18}}},
        {R"({"Count": 4})", 1, 36, false, {}},
        {R"({"widths": [[200, 18], [250, 0]], "separator": true})", 1, 36, true, {{200, 18}, {250, 0}}},
        {R"({"space": 12})", 1, 12, false, {}},
    };
    for (const ColumnsCase& c : columns) {
        for (const bool held : {false, true}) {
            const std::string members = R"("columns": )" + c.json;
            const doc::Document d = read_ok(held ? held_section(members) : "{\"lastSection\": {" + members + "}}");
            const sec::Columns& got =
                held && d.body.at(0)->para()->section ? d.body.at(0)->para()->section->columns : d.lastSection.columns;
            EXPECT_EQ(got.count, c.count) << c.json << (held ? " held" : "");
            EXPECT_EQ(got.space, c.space) << c.json;
            EXPECT_EQ(got.separator, c.separator) << c.json;
            EXPECT_EQ(got.widths, c.widths) << c.json;
        }
    }

    struct SetCase {
        std::string json;
        std::optional<std::uint32_t> first, second, third;
    };
    const SetCase sets[] = {
        {"{}", {}, {}, {}},
        {"[]", {}, {}, {}},
        {R"({"default": null, "first": 3})", {}, 3, {}},
        {"[1, null, 4]", 1, {}, 4},
    };
    for (const SetCase& c : sets) {
        // The parts named exist: references to missing parts are dropped after reading.
        const doc::Document d = read_ok(
            R"({"parts": {"1": {"kind": "header", "blocks": []}, "3": {"kind": "header", "blocks": []}, "4": {"kind": "header", "blocks": []}}, "lastSection": {"headers": )" +
            c.json + R"(, "footers": )" + c.json + "}}");
        for (const sec::HeaderSet* h : {&d.lastSection.headers, &d.lastSection.footers}) {
            EXPECT_EQ(h->default_, c.first) << c.json;
            EXPECT_EQ(h->first, c.second) << c.json;
            EXPECT_EQ(h->even, c.third) << c.json;
        }
    }

    // Refusals: the text of a document gives the place, a held block none of its own.
    struct Refusal {
        std::string members, from_text, from_held;
    };
    const Refusal refusals[] = {
        {R"("columns": null)", "invalid type: null, expected struct Columns", ""},
        {R"("columns": "two")", "invalid type: string \"two\", expected struct Columns", ""},
        {R"("headers": 5)", "invalid type: integer `5`, expected struct HeaderSet", ""},
        {R"("columns": {"count": 2, "count": 3})", "duplicate field `count`", ""},
        {R"("columns": {"space": null})", "invalid type: null, expected f32", ""},
        {R"("columns": {"count": -1})", "invalid value: integer `-1`, expected u32", ""},
        {R"("columns": {"widths": [[200]]})", "invalid length 1, expected a tuple of size 2", ""},
        {R"("columns": {"widths": null})", "invalid type: null, expected a sequence", ""},
        {R"("headers": {"default": -1})", "invalid value: integer `-1`, expected u32", ""},
        {R"("headers": {"default": 1.5})", "invalid type: floating point `1.5`, expected u32", ""},
        {R"("headers": [1, 2, 3, 4])", "trailing characters", "invalid length 4, expected 3 elements in sequence"},
        {R"("columns": [1, 36, false, [], 5])", "trailing characters",
         "invalid length 5, expected 4 elements in sequence"},
    };
    for (const Refusal& r : refusals) {
        const std::string text = failure(R"({"lastSection": {)" + r.members + "}}");
        EXPECT_EQ(text, r.from_text) << r.members;
        EXPECT_EQ(failure(held_section(r.members)), r.from_held.empty() ? r.from_text : r.from_held) << r.members;
    }
    // A pair of three numbers is refused too.
    EXPECT_NE(failure(R"({"lastSection": {"columns": {"widths": [[1, 2, 3]]}}})"), "(read)");
    EXPECT_NE(failure(held_section(R"("columns": {"widths": [[1, 2, 3]]})")), "(read)");
}

}  // namespace
