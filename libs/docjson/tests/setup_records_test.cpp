// The small lenient records of the JSON form: the watermark and page picture of the settings,
// and the note options, line numbering and document grid of a section. Every member may be
// left out; null, wrong kinds, repeated members and unknown enumeration names fail with their
// exact texts, from a document's text and from a block held before it is read.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "doc/model/paragraph.hpp"
#include "doc/text/num_format.hpp"
#include "docjson/docjson.hpp"
#include "docjson/limits.hpp"
#include "docjson/records.hpp"
#include "docjson/value.hpp"
#include "value_failure.hpp"

namespace {

using namespace quirewell;
namespace sec = doc::section;

// A failed read is recorded and an empty document is returned, so the caller goes on. A test that
// dereferences an optional member of the result has to check it first.
doc::Document read_ok(const std::string& json) {
    auto d = docjson::document_from_json(json);
    EXPECT_TRUE(d) << json << ": " << (d ? "" : d.error().text());
    // The document is moved out of the local result, which is not used afterwards.
    return d ? std::move(*d) : doc::Document();
}

// Gives the message alone, without the place in the text.
std::string failure(const std::string& json) {
    auto d = docjson::document_from_json(json);
    // This marker equals no wanted message, so a text that reads although it should be refused
    // fails the comparison instead of passing unnoticed.
    if (d) return "(read)";
    return d.error().message;
}

// The section of a paragraph block: held until the block ends, then read.
std::string held_section(const std::string& members) {
    // The members are put inside the braces of the section: `"docGrid": null` gives a paragraph
    // with `"section": {"docGrid": null}`. The paragraph itself is empty, so a refusal comes from
    // the section.
    return R"({"body": [{"kind": "para", "text": "", "runs": [], "section": {)" + members + "}}]}";
}

// The empty object and the empty array must both give a watermark that is present and filled with
// defaults, which is not the same as null.
TEST(WatermarkRecord, LeftOutMembersTakeTheRecordsDefaults) {
    struct Case {
        std::string json;
        std::string text, font;
        doc::props::Rgb color;
        bool diagonal, semitransparent;
    };
    const doc::props::Rgb grey{192, 192, 192};
    // Colours read as three numbers or as six hex digits, with or without `#` and in either case:
    // `#FF8000` is 255, 128, 0 and `00ff10` is 0, 255, 16. An array fills text first, then font.
    // An empty text is kept and not replaced by the default.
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
        // Fatal, since the next line dereferences the optional.
        ASSERT_TRUE(d.settings.watermark) << c.json;
        const doc::Watermark& w = *d.settings.watermark;
        EXPECT_EQ(w.text, c.text) << c.json;
        EXPECT_EQ(w.font, c.font) << c.json;
        EXPECT_EQ(w.color, c.color) << c.json;
        EXPECT_EQ(w.diagonal, c.diagonal) << c.json;
        EXPECT_EQ(w.semitransparent, c.semitransparent) << c.json;
    }
    // Null means no watermark at all, while `{}` above means one with every default.
    EXPECT_FALSE(read_ok(R"({"settings": {"watermark": null}})").settings.watermark);
}

// The texts are stored without being checked: a media name the document does not hold and a fill
// type such as `stretchy` come back exactly as given.
TEST(PagePictureRecord, ThreeTextsStoredAsRead) {
    const doc::Document empty = read_ok(R"({"settings": {"pagePicture": {}}})");
    // An empty object still makes a picture record, whose three texts are then all at their
    // defaults.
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
    // The places are media, fill type and title; two elements leave the title empty.
    const doc::Document array = read_ok(R"({"settings": {"pagePicture": ["a.png", "tile"]}})");
    EXPECT_EQ(array.settings.pagePicture->fill_type, "tile");
    EXPECT_EQ(array.settings.pagePicture->title, "");
}

TEST(WatermarkRecord, BadMembersFailWithTheirTexts) {
    struct Case {
        std::string json, message;
    };
    // 256 is the first value above the range of u8. The picture has three places, so its fourth
    // element is the surplus one. A repeated member is refused even when it is a plain text.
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
    // Each case is a whole settings object, so only the outer `settings` member is added here.
    for (const Case& c : cases) EXPECT_EQ(failure(R"({"settings": )" + c.json + "}"), c.message) << c.json;
}

// Every member of the settings may be left out; the empty object and the empty array both give
// the settings of a new document, and an array fills the members from the first on.
TEST(SettingsRecord, LeftOutMembersTakeTheNewDocumentsSettings) {
    // The twelve default theme colours. The vectors are compared element by element, so the order
    // counts as well as the values.
    const std::vector<doc::props::Rgb> theme{{0x00, 0x00, 0x00}, {0xFF, 0xFF, 0xFF}, {0x0E, 0x28, 0x41},
                                             {0xE8, 0xE8, 0xE8}, {0x15, 0x60, 0x82}, {0xE9, 0x71, 0x32},
                                             {0x19, 0x6B, 0x24}, {0x0F, 0x9E, 0xD5}, {0xA0, 0x2B, 0x93},
                                             {0x4E, 0xA7, 0x2E}, {0x46, 0x78, 0x86}, {0x96, 0x60, 0x7D}};
    // Names match exactly: a capital letter or a trailing space makes another name, which is
    // skipped with its value. The third text must therefore give the same defaults as the two
    // empty forms.
    for (const char* empty : {"{}", "[]", R"({"TrackChanges": true, "zoom ": 5})"}) {
        // The settings are taken out of the temporary document into a value of their own, so
        // nothing here refers to a document that is already gone.
        const doc::Settings s = read_ok(std::string(R"({"settings": )") + empty + "}").settings;
        EXPECT_FALSE(s.trackChanges) << empty;
        EXPECT_EQ(s.defaultTab, 36.0f) << empty;
        EXPECT_EQ(s.hyphenationZone, 18.0f) << empty;
        EXPECT_TRUE(s.hyphenateCaps) << empty;
        EXPECT_EQ(s.consecutiveHyphenLimit, 0u) << empty;
        EXPECT_EQ(s.majorFont, "Aptos Display") << empty;
        EXPECT_EQ(s.minorFont, "Aptos") << empty;
        EXPECT_EQ(s.themeColors, theme) << empty;
        EXPECT_EQ(s.themeName, "Tolvane") << empty;
        EXPECT_EQ(s.footnoteFormat.ooxml(), "decimal") << empty;
        EXPECT_EQ(s.endnoteFormat.ooxml(), "lowerRoman") << empty;
        EXPECT_EQ(s.footnotePr, sec::NoteProps{}) << empty;
        EXPECT_FALSE(s.protection) << empty;
        EXPECT_EQ(s.compatMode, 15u) << empty;
        EXPECT_EQ(s.gridH, 9.0f) << empty;
        EXPECT_EQ(s.gridV, 9.0f) << empty;
        EXPECT_FALSE(s.math) << empty;
        EXPECT_FALSE(s.zoom) << empty;
        // Five optional members tested together; the check fails if any of them is set, without
        // telling which.
        EXPECT_FALSE(s.pageColor || s.pagePicture || s.watermark || s.bibStyle || s.attachedTemplate) << empty;
    }
    // One element fills the first member, `trackChanges`, and the others keep their defaults, as
    // `compatMode` shows.
    const doc::Settings first = read_ok(R"({"settings": [true]})").settings;
    EXPECT_TRUE(first.trackChanges);
    EXPECT_EQ(first.compatMode, 15u);
    // The default is true, so only false can show that the value was really read.
    EXPECT_FALSE(read_ok(R"({"settings": {"hyphenateCaps": false}})").settings.hyphenateCaps);
    // An empty list given in the text stays empty; the twelve default colours stand in only when
    // the member is left out.
    EXPECT_TRUE(read_ok(R"({"settings": {"themeColors": []}})").settings.themeColors.empty());
}

// The equation settings and the zoom: their defaults, both forms and the failures of each member.
TEST(SettingsRecord, EquationSettingsAndZoomDefaultsFormsAndRefusals) {
    using doc::math::BrkBin;
    using doc::math::BrkBinSub;
    // One equation record as text, followed by the four values it must give.
    struct Case {
        std::string math;
        BrkBin bin;
        BrkBinSub sub;
        float indent;
        bool right;
    };
    // The places are `brkBin`, `brkBinSub`, `wrapIndent` and `wrapRight`. `1e5` reads as 100000,
    // and a negative indent is kept. In the last case `WrapIndent` is an unknown name, so its text
    // value is skipped and not refused as a wrong kind.
    const Case cases[] = {
        {"{}", BrkBin::before, BrkBinSub::minusMinus, 72, false},
        {"[]", BrkBin::before, BrkBinSub::minusMinus, 72, false},
        {R"(["repeat", "plusMinus"])", BrkBin::repeat, BrkBinSub::plusMinus, 72, false},
        {R"({"brkBin": {"after": null}, "wrapIndent": -10})", BrkBin::after, BrkBinSub::minusMinus, -10, false},
        {R"(["before", "minusPlus", 1e5, true])", BrkBin::before, BrkBinSub::minusPlus, 100000, true},
        {R"({"wrapRight": true, "WrapIndent": "x"})", BrkBin::before, BrkBinSub::minusMinus, 72, true},
    };
    for (const Case& c : cases) {
        const doc::Settings s = read_ok(R"({"settings": {"math": )" + c.math + "}}").settings;
        // Fatal, because the four checks below look through the optional.
        ASSERT_TRUE(s.math) << c.math;
        EXPECT_EQ(s.math->brkBin, c.bin) << c.math;
        EXPECT_EQ(s.math->brkBinSub, c.sub) << c.math;
        EXPECT_EQ(s.math->wrapIndent, c.indent) << c.math;
        EXPECT_EQ(s.math->wrapRight, c.right) << c.math;
    }
    // Null leaves the equation settings unset, whereas `{}` sets them to the defaults.
    EXPECT_FALSE(read_ok(R"({"settings": {"math": null}})").settings.math);
    // The places of the zoom are the percentage and the fit; a null fit reads as no fit.
    const doc::Settings zoomed = read_ok(R"({"settings": {"zoom": [150, null]}})").settings;
    ASSERT_TRUE(zoomed.zoom);
    EXPECT_EQ(zoomed.zoom->percent, 150u);
    EXPECT_FALSE(zoomed.zoom->fit);

    // `percent` is the one zoom member that may not be left out, so a fit alone is refused. A
    // member counts as given even when it is null: `"zoom": null` followed by a second `zoom` is a
    // duplicate. List members and nested records refuse null, while the optional `math` and `zoom`
    // accept it.
    const std::pair<std::string, std::string> refusals[] = {
        {R"({"math": {"brkBin": "Before"}})", "unknown variant `Before`, expected one of `before`, `after`, `repeat`"},
        {R"({"math": {"brkBinSub": "minusminus"}})",
         "unknown variant `minusminus`, expected one of `minusMinus`, `minusPlus`, `plusMinus`"},
        {R"({"math": {"brkBin": null}})", "expected value"},
        {R"({"math": {"wrapIndent": "72"}})", R"(invalid type: string "72", expected f32)"},
        {R"({"math": {"wrapRight": 1}})", "invalid type: integer `1`, expected a boolean"},
        {R"({"math": {"wrapRight": true, "wrapRight": true}})", "duplicate field `wrapRight`"},
        {R"({"math": ["before", "minusMinus", 72, false, 1]})", "trailing characters"},
        {R"({"math": 7})", "invalid type: integer `7`, expected struct MathProps"},
        {R"({"zoom": {"fit": "onePage"}})", "missing field `percent`"},
        {R"({"zoom": null, "zoom": {"percent": 100}})", "duplicate field `zoom`"},
        {R"({"zoom": {"percent": 150.5}})", "invalid type: floating point `150.5`, expected u32"},
        {R"({"zoom": {"percent": -1}})", "invalid value: integer `-1`, expected u32"},
        {R"({"zoom": {"percent": 100, "fit": "OnePage"}})",
         "unknown variant `OnePage`, expected one of `onePage`, `pageWidth`, `textWidth`"},
        {R"({"themeColors": null})", "invalid type: null, expected a sequence"},
        {R"({"footnotePr": null})", "invalid type: null, expected struct NoteProps"},
        {R"({"protectHash": [["w:hashValue"]]})", "invalid length 1, expected a tuple of size 2"},
        {R"("settings")", R"(invalid type: string "settings", expected struct Settings)"},
    };
    // Each pair is unpacked into the inside of `settings` and the exact message it must give.
    for (const auto& [settings, message] : refusals)
        EXPECT_EQ(failure(R"({"settings": )" + settings + "}"), message) << settings;
}

TEST(SectionSetupRecords, EmptyFormsGiveTheDefaults) {
    // All four records take the same empty form within one document, so each round checks that
    // neither form spoils the record after it.
    for (const char* empty : {"{}", "[]"}) {
        const std::string e(empty);
        const doc::Document d = read_ok(R"({"lastSection": {"lineNumbers": )" + e + R"(, "docGrid": )" + e +
                                        R"(, "footnotePr": )" + e + R"(, "endnotePr": )" + e + "}}");
        // Line numbers and grid are optional and are checked before use. The note options are
        // plain members of the section, so they are compared directly.
        ASSERT_TRUE(d.lastSection.lineNumbers) << empty;
        EXPECT_EQ(d.lastSection.lineNumbers->countBy, 1u);
        EXPECT_EQ(d.lastSection.lineNumbers->start, 1u);
        EXPECT_EQ(d.lastSection.lineNumbers->distance, 0.0f);
        EXPECT_EQ(d.lastSection.lineNumbers->restart, sec::LineNumberRestart::page);
        ASSERT_TRUE(d.lastSection.docGrid) << empty;
        // The enumerator carries an underscore because `default` is a C++ keyword; its name in
        // JSON is plain `default`.
        EXPECT_EQ(d.lastSection.docGrid->type, sec::DocGridType::default_);
        EXPECT_EQ(d.lastSection.docGrid->linePitch, 18.0f);
        EXPECT_EQ(d.lastSection.docGrid->charSpace, 0);
        EXPECT_EQ(d.lastSection.footnotePr, sec::NoteProps{});
        EXPECT_EQ(d.lastSection.endnotePr, sec::NoteProps{});
    }
}

// Zeros, negative numbers and nulls are each given on purpose, to keep a stored value apart from
// one that was left out.
TEST(SectionSetupRecords, ValuesAreStoredAsRead) {
    // The unknown `chars` member holds nested arrays and objects, and the members after it must
    // still read, so skipping has to consume the whole value. The settings carry note options of
    // their own, separate from those of the section.
    const doc::Document d = read_ok(R"({"lastSection": {
        "footnotePr": {"pos": null, "numStart": 0, "numFmt": {"upperRoman": null}, "numRestart": "eachPage"},
        "endnotePr": ["docEnd", "decimalEnclosedCircleChinese"],
        "lineNumbers": [5],
        "docGrid": {"chars": {"deep": [1, {"x": []}]}, "type": "snapToChars", "linePitch": 15, "charSpace": -4096}},
        "settings": {"footnotePr": {"numFmt": "hex"}}})");
    // A reference into `d`, which lives to the end of the test.
    const sec::NoteProps& f = d.lastSection.footnotePr;
    EXPECT_FALSE(f.pos);
    // `numStart` is optional, and an empty optional is not equal to 0, so this check also shows
    // that the zero was stored.
    EXPECT_EQ(f.numStart, 0u);
    ASSERT_TRUE(f.numFmt);
    EXPECT_EQ(f.numFmt->ooxml(), "upperRoman");
    EXPECT_EQ(f.numRestart, sec::NoteRestart::eachPage);
    // Given as a two-element array: the position first, then the number format. The start number
    // behind them stays unset, which is checked below.
    EXPECT_EQ(d.lastSection.endnotePr.pos, sec::NotePos::docEnd);
    ASSERT_TRUE(d.lastSection.endnotePr.numFmt);
    EXPECT_EQ(d.lastSection.endnotePr.numFmt->ooxml(), "decimalEnclosedCircleChinese");
    EXPECT_FALSE(d.lastSection.endnotePr.numStart);
    ASSERT_TRUE(d.lastSection.lineNumbers);
    // The single element of `[5]` is `countBy`; start and restart keep the defaults 1 and `page`.
    EXPECT_EQ(d.lastSection.lineNumbers->countBy, 5u);
    EXPECT_EQ(d.lastSection.lineNumbers->start, 1u);
    EXPECT_EQ(d.lastSection.lineNumbers->restart, sec::LineNumberRestart::page);
    ASSERT_TRUE(d.lastSection.docGrid);
    EXPECT_EQ(d.lastSection.docGrid->type, sec::DocGridType::snapToChars);
    EXPECT_EQ(d.lastSection.docGrid->linePitch, 15.0f);
    // The grid's character space is signed, so -4096 is stored as it stands.
    EXPECT_EQ(d.lastSection.docGrid->charSpace, -4096);
    ASSERT_TRUE(d.settings.footnotePr.numFmt);
    EXPECT_EQ(d.settings.footnotePr.numFmt->ooxml(), "hex");
    // A section held in a block takes an empty object for the null of a one-key enumeration.
    const doc::Document held = read_ok(held_section(R"("footnotePr": {"numFmt": {"upperRoman": {}}})"));
    // `para()` gives a pointer into `held`. It is tested together with the section on the next
    // line, before either is dereferenced.
    const auto* p = held.body.at(0)->para();
    ASSERT_TRUE(p && p->section);
    ASSERT_TRUE(p->section->footnotePr.numFmt);
    EXPECT_EQ(p->section->footnotePr.numFmt->ooxml(), "upperRoman");
}

TEST(SectionSetupRecords, BadValuesFailWithTheirTexts) {
    // The refusal of an unknown number format lists every name, each in backquotes and parted by a
    // comma and a space. The list is built from the keywords themselves: `decimal`, `upperRoman`
    // and so on.
    std::string all_formats;
    for (auto keyword : doc::NumFormat::keywords) {
        if (!all_formats.empty()) all_formats += ", ";
        all_formats += "`" + std::string(keyword) + "`";
    }
    // Fixes the number of formats, because a list built from the keywords would agree with itself
    // even if some were lost.
    ASSERT_EQ(doc::NumFormat::keywords.size(), 62u);
    struct Case {
        std::string members, message;
    };
    // Read straight from the document's text. The line numbers have four places, so the fifth
    // element is the surplus one. 3000000000 is above 2147483647, the largest i32. An object for
    // an enumeration must hold exactly one key with null in it; two keys are refused.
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
    // The members are put into the last section, which is read directly from the text and not held
    // with a block.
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
    // The same inputs are worded differently here: a fifth line-number element gives `invalid
    // length 5`, not `trailing characters`, and the number 3 as a format names its kind, not
    // `expected value`. An unknown variant reads the same from both sources.
    for (const Case& c : held) EXPECT_EQ(failure(held_section(c.members)), c.message) << c.members;
}

// The page's vertical alignment reads two more spellings of `justify` and always writes that
// one; other texts fail naming all six.
TEST(SectionSetupRecords, PageAlignmentSpellings) {
    // The common tail of the refusals, listing all six accepted spellings in the order of the
    // message.
    const char* six = "expected one of `top`, `center`, `both`, `justified`, `justify`, `bottom`";
    for (const char* name : {"both", "justified", "justify", R"({"both": null})"}) {
        // A plain name is put in quotes; the one-key object is JSON already and is used as it is.
        const std::string value = name[0] == '{' ? name : "\"" + std::string(name) + "\"";
        const doc::Document d = read_ok(R"({"lastSection": {"valign": )" + value + "}}");
        EXPECT_EQ(d.lastSection.valign, sec::PageVAlign::justify) << name;
        auto text = docjson::write_native(d);
        ASSERT_TRUE(text);
        // The native form puts a space after the colon, and the search depends on it. Whichever
        // spelling was read, `justify` is the one written.
        EXPECT_NE(text->find(R"("valign": "justify")"), std::string::npos) << name;
        const doc::Document held = read_ok(held_section(R"("valign": )" + value));
        // Fatal, so that the section is not dereferenced when it was not read.
        ASSERT_TRUE(held.body.at(0)->para()->section);
        EXPECT_EQ(held.body.at(0)->para()->section->valign, sec::PageVAlign::justify) << name;
    }
    // A value with a single spelling, to show that not every text ends up as `justify`.
    EXPECT_EQ(read_ok(R"({"lastSection": {"valign": "bottom"}})").lastSection.valign, sec::PageVAlign::bottom);
    // Near misses only: capital letters and a trailing space. No case is folded and no space is
    // trimmed.
    for (const char* name : {"Top", "justify ", "Both"}) {
        const std::string want = "unknown variant `" + std::string(name) + "`, " + six;
        EXPECT_EQ(failure(R"({"lastSection": {"valign": ")" + std::string(name) + R"("}})"), want);
        // The held section must give the very same words here, although it words some other
        // refusals in its own way.
        EXPECT_EQ(failure(held_section(R"("valign": ")" + std::string(name) + "\"")), want);
    }
}

// The array form of a section gives its members in the order the section writes them: the page,
// then the four margins.
TEST(SectionSetupRecords, ArrayFormFollowsTheWrittenOrder) {
    // The margins follow in the order top, bottom, left, right. Every number is different, so two
    // exchanged places would show.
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
}

// Section properties: what each form of each member reads as, from the document's text and
// from a paragraph's section held with its block, and the refusals with their words.
TEST(SectionSetupRecords, SectionMembersReadTheSameFromTextAndHeld) {
    // The value form of the section read both ways, or the failure; the held one must agree.
    auto both = [](const std::string& section) -> std::string {
        // The same section text is read twice, as the last section of the document and as the
        // section of a paragraph.
        auto text = docjson::document_from_json(R"({"lastSection": )" + section + "}");
        auto held = docjson::document_from_json(R"({"body": [{"kind": "para", "text": "", "runs": [], "section": )" +
                                                section + "}]}");
        // When both readings fail, the message from the text is returned. If only one fails, the
        // marker `held read` or the prefix `held: ` makes the result differ from every wanted
        // text.
        if (!text) return held ? "held read" : text.error().message;
        if (!held) return "held: " + held.error().message;
        const auto* p = held->body.at(0)->para();
        if (!p || !p->section) return "held: no section";
        // A non-fatal check, as the lambda returns a string and could not hold a gtest ASSERT. The
        // two sections are compared as records, before one of them is turned into text.
        EXPECT_EQ(*p->section, text->lastSection) << section;
        return docjson::to_value(text->lastSection).dump();
    };
    // The defaults come from a fresh record, so the cases state only what differs from it.
    const std::string fresh = docjson::to_value(sec::SectionProps{}).dump();
    auto with = [&](std::initializer_list<std::pair<const char*, nlohmann::json>> members) {
        // Parsed anew on each call, so the members of one case do not leak into the next.
        nlohmann::json v = nlohmann::json::parse(fresh);
        for (const auto& [k, x] : members) v[k] = x;
        return v.dump();
    };
    struct Case {
        const char* what;
        std::string section, want;
    };
    // A repeated name is refused for a known member such as `pageW`, but not for an unknown one,
    // whose values are all skipped. The width is kept as a float, which cannot hold 595.3 exactly;
    // widened again for the text it becomes 595.2999877929688.
    const Case cases[] = {
        {"empty object", "{}", fresh},
        {"empty array", "[]", fresh},
        {"an integer width", R"({"pageW": 595})", with({{"pageW", 595.0}})},
        {"landscape without a size keeps the size", R"({"landscape": true})", with({{"landscape", true}})},
        {"a start by its one-key object", R"({"start": {"evenPage": null}})", with({{"start", "evenPage"}})},
        {"optional members null",
         R"({"pageNumStart": null, "lineNumbers": null, "pageBorders": null,)"
         R"( "fmtChange": null, "docGrid": null})",
         fresh},
        {"page numbers from zero", R"({"pageNumStart": 0})", with({{"pageNumStart", 0}})},
        {"an unknown member whatever it holds", R"({"pageWidth": [{"x": [1, {"y": null}]}], "PageW": 1})", fresh},
        {"a repeated unknown member", R"({"zz": 1, "zz": 2})", fresh},
        {"justified alignment", R"({"valign": "justified"})", with({{"valign", "justify"}})},
        {"the array form", R"(["continuous", 595.3])", with({{"start", "continuous"}, {"pageW", 595.2999877929688}})},
        {"a width as text", R"({"pageW": "595"})", R"(invalid type: string "595", expected f32)"},
        {"a width repeated", R"({"pageW": 612, "pageW": 600})", "duplicate field `pageW`"},
        {"a start of another case", R"({"start": "EvenPage"})",
         "unknown variant `EvenPage`, expected one of `nextPage`, `continuous`, `evenPage`, `oddPage`, `nextColumn`"},
        {"a negative first page number", R"({"pageNumStart": -1})", "invalid value: integer `-1`, expected u32"},
        {"columns null", R"({"columns": null})", "invalid type: null, expected struct Columns"},
        {"headers null", R"({"headers": null})", "invalid type: null, expected struct HeaderSet"},
        {"a section as text", R"("x")", R"(invalid type: string "x", expected struct SectionProps)"},
    };
    // `want` is either the full value text or the refusal, since `both` returns the two through
    // one string.
    for (const Case& c : cases) EXPECT_EQ(both(c.section), c.want) << c.what;
}

// The array form holds the 26 page-setup members and no more; names the record lacks are
// skipped.
TEST(SectionSetupRecords, TheArrayFormEndsAfterItsTwentySixthMember) {
    // Twenty-six elements, each spelling out the default of its place. The closing bracket is left
    // off so that a 27th element can be added.
    const std::string members26 =
        R"("nextPage", 612, 792, false, 72, 72, 72, 72, 36, 36, 0, {}, {}, {}, false, null, "decimal", null, "top",)"
        R"( null, false, "horizontal", null, null, {}, {})";
    // Every place holds its default, so the result must equal a fresh section; a value read into
    // the wrong place would either be refused or show as a difference.
    const doc::Document whole = read_ok(R"({"lastSection": [)" + members26 + "]}");
    EXPECT_EQ(whole.lastSection, sec::SectionProps{});
    // The surplus element is refused for being there, not for its kind: the number here and the
    // boolean below give the same message.
    EXPECT_EQ(failure(R"({"lastSection": [)" + members26 + ", 9]}"), "trailing characters");
    EXPECT_EQ(failure(R"({"lastSection": [)" + members26 + ", true]}"), "trailing characters");
    // A section held in a block is refused with the full count, 27, where the text reader says
    // only that something follows.
    EXPECT_EQ(failure(R"({"body": [{"kind": "para", "text": "", "runs": [], "section": [)" + members26 + ", 9]}]}"),
              "invalid length 27, expected 26 elements in sequence");
    // Names the record lacks are skipped with their values.
    EXPECT_EQ(read_ok(R"({"lastSection": {"paperCode": 9, "noEndnote": true}})").lastSection, sec::SectionProps{});
}

// A tracked change of a section holds the section before it, which may hold its own change: the
// chain reads to any depth within the reader's nesting limit.
TEST(SectionSetupRecords, ChangeChainsReadUntilTheNestingLimit) {
    // Builds `links` sections, each nested in the change of the one before. `chain(2)` has a
    // section of width 100, whose old section has width 101, whose old section is empty.
    auto chain = [](int links) {
        // One revision is enough, because every link names index 0.
        std::string json = R"({"revisions": [{"kind": "insert", "author": "", "date": ""}], "lastSection": )";
        // Each link opens two objects, the section and its `fmtChange`; both are closed again by
        // one `}}` in the loop further down.
        for (int i = 0; i < links; ++i)
            json += R"({"pageW": )" + std::to_string(100 + i) + R"(, "fmtChange": {"rev": 0, "old": )";
        // The innermost section is empty and has no change, which is what ends the walk below.
        json += "{}";
        for (int i = 0; i < links; ++i) json += "}}";
        return json + "}";
    };
    // Sixty links nest 120 objects; with the root and the innermost section that makes 122 levels,
    // and these must still read.
    const doc::Document d = read_ok(chain(60));
    int depth = 0;
    const sec::SectionProps* s = &d.lastSection;
    // Follows the chain by pointer from section to old section, without copying. The pointers lead
    // into `d`, which has to outlive the loop.
    for (; s->fmtChange; s = &s->fmtChange->old) {
        // The widths count up from 100 at the outermost section, so this also shows that the links
        // were not reversed or exchanged.
        EXPECT_EQ(s->pageW, float(100 + depth));
        ++depth;
    }
    EXPECT_EQ(depth, 60);
    // With half the limit as links, the links alone use up the limit at two levels each, and the
    // root and the innermost section take it over.
    EXPECT_EQ(failure(chain(docjson::limits::kMaxNesting / 2)), "recursion limit exceeded");
}

// A list level: thirteen members, each with its default, and the refusals of each kind.
TEST(ListLevelRecords, MembersDefaultsAndRefusals) {
    // Reads one level inside an abstract list and returns it as JSON text, or the message when it
    // is refused, so that a case has one wanted string for either outcome.
    auto level = [](const std::string& l) -> std::string {
        auto d = docjson::document_from_json(R"({"numbering": {"abstracts": [{"id": 1, "levels": [)" + l + "]}]}}");
        if (!d) return d.error().message;
        return docjson::testing::record_value(d->numbering.abstracts.at(0).levels.at(0)).dump();
    };
    // The level read from an empty object is the base for all comparisons below; the checks after
    // it fix several of its defaults by value.
    const std::string fresh = level("{}");
    const nlohmann::json defaults = nlohmann::json::parse(fresh);
    EXPECT_EQ(defaults["text"], "%1.");
    EXPECT_EQ(defaults["indent"], 36.0);
    EXPECT_EQ(defaults["hanging"], 18.0);
    EXPECT_EQ(defaults["suffix"], "tab");
    EXPECT_EQ(defaults["restart"], true);
    // `restartAfter` and `tab` are left out of the written value while unset. `style` behaves
    // differently and is written as null.
    EXPECT_FALSE(defaults.contains("restartAfter"));
    EXPECT_FALSE(defaults.contains("tab"));
    EXPECT_TRUE(defaults["style"].is_null());
    // Copies the defaults and sets the given members, so a case names only what it changes.
    auto with = [&](std::initializer_list<std::pair<const char*, nlohmann::json>> members) {
        nlohmann::json out = defaults;
        for (const auto& [k, v] : members) out[k] = v;
        return out.dump();
    };
    // The shared tail of the refused suffixes.
    const std::string suffixes = "expected one of `tab`, `space`, `nothing`";
    struct Case {
        const char* what;
        std::string level, want;
    };
    // Texts and numbers are stored without a check against the level: `%9` in the first level,
    // start 0 and a negative hanging are all kept. `restartAfter` is a u8, so 256 is its first
    // refused value. `suffix` and `format` refuse null, while `restartAfter` takes it as unset.
    const Case cases[] = {
        {"empty array", "[]", fresh},
        {"suffix by name", R"({"suffix": "space"})", with({{"suffix", "space"}})},
        {"suffix by its one-key object", R"({"suffix": {"nothing": null}})", with({{"suffix", "nothing"}})},
        {"no restart level", R"({"restartAfter": null})", fresh},
        {"largest start", R"({"start": 4294967295})", with({{"start", 4294967295u}})},
        {"start zero", R"({"start": 0})", with({{"start", 0}})},
        {"integer indent, negative hanging", R"({"indent": 720, "hanging": -18})",
         with({{"indent", 720.0}, {"hanging", -18.0}})},
        {"counter beyond its level", R"({"text": "%9"})", with({{"text", "%9"}})},
        {"start and format by place", R"([3, "upperRoman"])", with({{"start", 3}, {"format", "upperRoman"}})},
        {"suffix of another case", R"({"suffix": "Space"})", "unknown variant `Space`, " + suffixes},
        {"suffix misspelt", R"({"suffix": "tabs"})", "unknown variant `tabs`, " + suffixes},
        {"suffix with a value", R"({"suffix": {"space": 1}})", "invalid type: integer `1`, expected unit"},
        {"suffix null", R"({"suffix": null})", "expected value"},
        {"format null", R"({"format": null})", "expected value"},
        {"align misspelt", R"({"align": "middle"})",
         "unknown variant `middle`, expected one of `left`, `center`, `right`, `justify`, `distribute`"},
        {"restart level too large", R"({"restartAfter": 256})", "invalid value: integer `256`, expected u8"},
        {"negative start", R"({"start": -1})", "invalid value: integer `-1`, expected u32"},
        {"fractional start", R"({"start": 1.5})", "invalid type: floating point `1.5`, expected u32"},
        {"start null", R"({"start": null})", "invalid type: null, expected u32"},
        {"text null", R"({"text": null})", "invalid type: null, expected a string"},
        {"label properties as text", R"({"chr": "x"})", R"(invalid type: string "x", expected struct CharProps)"},
        {"restart as a number", R"({"restart": 0})", "invalid type: integer `0`, expected a boolean"},
        {"text twice", R"({"text": "a", "text": "a"})", "duplicate field `text`"},
        {"a level as a number", "5", "invalid type: integer `5`, expected struct Level"},
        {"fourteen elements", R"([1, "decimal", "", "left", 0, 0, "tab", {}, true, null, null, false, null, 1])",
         "trailing characters"},
    };
    for (const Case& c : cases) EXPECT_EQ(level(c.level), c.want) << c.what;
    // All thirteen places spelled out with their defaults give the same level as the empty object,
    // which ties the order of the array to the named members.
    EXPECT_EQ(level(R"([1, "decimal", "%1.", "left", 36, 18, "tab", {}, true, null, null, false, null])"), fresh);
}

// A number format is its name in every form the writers make, the same 62 names that files use,
// and each name reads back as its own format.
TEST(NumberFormats, EveryFormatIsItsNameInEveryForm) {
    // The number-format values of word-processing files, in the order of the formats.
    const std::string names =
        "decimal upperRoman lowerRoman upperLetter lowerLetter ordinal cardinalText ordinalText decimalZero bullet "
        "none hex chicago ideographDigital japaneseCounting aiueo iroha decimalFullWidth decimalHalfWidth "
        "japaneseLegal japaneseDigitalTenThousand decimalEnclosedCircle decimalFullWidth2 aiueoFullWidth "
        "irohaFullWidth ganada chosung decimalEnclosedFullstop decimalEnclosedParen decimalEnclosedCircleChinese "
        "ideographEnclosedCircle ideographTraditional ideographZodiac ideographZodiacTraditional taiwaneseCounting "
        "ideographLegalTraditional taiwaneseCountingThousand taiwaneseDigital chineseCounting chineseLegalSimplified "
        "chineseCountingThousand koreanDigital koreanCounting koreanLegal koreanDigital2 vietnameseCounting "
        "russianLower russianUpper numberInDash hebrew1 hebrew2 arabicAlpha arabicAbjad hindiVowels hindiConsonants "
        "hindiNumbers hindiCounting thaiLetters thaiNumbers thaiCounting bahtText dollarText";
    // The names are split out of a separate text and not taken from the keywords, so a changed
    // keyword is noticed.
    std::vector<std::string> expected;
    for (std::size_t at = 0; at < names.size();) {
        // After the last name `find` gives `npos`, and `min` cuts that to the length of the text.
        // For the first name `at` is 0 and `space` is 7, which yields `decimal`; the next name
        // starts at 8. After the last one `at` passes the end and the loop stops.
        const std::size_t space = std::min(names.find(' ', at), names.size());
        expected.push_back(names.substr(at, space - at));
        at = space + 1;
    }
    // Both counts are fatal checks because the loop below uses one index for the two lists.
    ASSERT_EQ(expected.size(), 62u);
    ASSERT_EQ(doc::NumFormat::keywords.size(), 62u);
    // Writes one format through the writer in the given form and returns the text it produced.
    auto written = [](docjson::Form form, doc::NumFormat f) {
        docjson::Writer w(form, std::uint64_t{1} << 20, "over");
        docjson::detail::write_value(w, f);
        return w.buffer();
    };
    for (std::size_t i = 0; i < doc::NumFormat::keywords.size(); ++i) {
        // The enumerators are taken by number, so this holds only while their order is the order
        // of the keywords, starting at 0.
        const auto f = static_cast<doc::NumFormat::Value>(i);
        const std::string& name = expected[i];
        // A single name has nothing to indent, so the compact and the pretty form must be the same
        // quoted text.
        EXPECT_EQ(written(docjson::Form::compact, f), '"' + name + '"') << i;
        EXPECT_EQ(written(docjson::Form::pretty, f), '"' + name + '"') << i;
        EXPECT_EQ(docjson::to_value(doc::NumFormat(f)), nlohmann::json(name)) << i;
        // The way back from a JSON value; the result is checked before it is dereferenced.
        auto value = docjson::from_value<doc::NumFormat>(nlohmann::json(name));
        ASSERT_TRUE(value) << name;
        EXPECT_EQ(*value, f) << name;
        // One document reads the name in two spellings: as a plain text for the page numbers and
        // as a one-key object with null for the list level.
        const doc::Document d = read_ok(R"({"lastSection": {"pageNumFormat": ")" + name +
                                        R"("}, "numbering": {"abstracts": [{"id": 1, "levels": [{"format": {")" + name +
                                        R"(": null}}]}]}})");
        EXPECT_EQ(d.lastSection.pageNumFormat, f) << name;
        EXPECT_EQ(d.numbering.abstracts.at(0).levels.at(0).format, f) << name;
    }
    // Names of their own, not spellings of another.
    const std::pair<const char*, doc::NumFormat::Value> twins[] = {
        {"decimalFullWidth2", doc::NumFormat::decimalFullWidth2},
        {"koreanDigital2", doc::NumFormat::koreanDigital2},
        {"hebrew2", doc::NumFormat::hebrew2},
    };
    // Each of these has a sibling without the final 2, or with a 1 in its place, and must not be
    // folded into it.
    for (const auto& [name, f] : twins) EXPECT_EQ(*docjson::from_value<doc::NumFormat>(nlohmann::json(name)), f);
    for (const char* wrong : {"Decimal", " decimal", "decimal "}) {
        auto v = docjson::from_value<doc::NumFormat>(nlohmann::json(wrong));
        ASSERT_FALSE(v) << wrong;
        // Only the beginning is compared here; BadValuesFailWithTheirTexts checks the full list of
        // names.
        EXPECT_TRUE(v.error().message.starts_with("unknown variant `" + std::string(wrong) + "`, expected one of "))
            << v.error().message;
    }
    // A JSON value is refused with the same words as a section held in a block; the text reader
    // says `expected value` for the same number.
    EXPECT_EQ(docjson::from_value<doc::NumFormat>(nlohmann::json(1)).error().message,
              "invalid type: integer `1`, expected string or map");
    EXPECT_EQ(docjson::from_value<doc::NumFormat>(nlohmann::json::object()).error().message,
              "invalid value: map, expected map with a single key");
    // The note options leave out a format they do not set; a list level always writes its own.
    EXPECT_FALSE(docjson::to_value(sec::NoteProps{}).contains("numFmt"));
    EXPECT_EQ(docjson::testing::record_value(doc::numbering::Level{})["format"], "decimal");
}

// A section's text columns and its header and footer sets, read from a document's text and from
// a section break held with its block: defaults for what is left out, values kept as read, and
// the exact refusals of both sources.
TEST(SectionSetupRecords, ColumnsAndHeaderSetsKeepWhatTheyRead) {
    // One set of columns as text and the four values it must give; a width is a pair of two
    // numbers.
    struct ColumnsCase {
        std::string json;
        std::uint32_t count;
        float space;
        bool separator;
        std::vector<std::pair<float, float>> widths;
    };
    // The places are count, space, separator and widths. The members are not checked against each
    // other: a count of 0 is kept, two columns may come with one width pair, and two pairs leave
    // the count at 1.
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
        // Every case runs twice, once as the last section of the document and once as a section
        // held with a paragraph.
        for (const bool held : {false, true}) {
            const std::string members = R"("columns": )" + c.json;
            const doc::Document d = read_ok(held ? held_section(members) : "{\"lastSection\": {" + members + "}}");
            // If the held section was not read, the last section is used, so no empty optional is
            // dereferenced and the comparisons still run. Both choices are members of `d`, so the
            // reference stays valid.
            const sec::Columns& got =
                held && d.body.at(0)->para()->section ? d.body.at(0)->para()->section->columns : d.lastSection.columns;
            EXPECT_EQ(got.count, c.count) << c.json << (held ? " held" : "");
            EXPECT_EQ(got.space, c.space) << c.json;
            EXPECT_EQ(got.separator, c.separator) << c.json;
            EXPECT_EQ(got.widths, c.widths) << c.json;
        }
    }

    // The three optionals stand for the places of a header set in order: default, first and even.
    // The field `first` is thus the first place and not the member of that name.
    struct SetCase {
        std::string json;
        std::optional<std::uint32_t> first, second, third;
    };
    // `[1, null, 4]` sets the default and the even header and leaves the one between unset; a null
    // by name does the same.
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
        // Header and footer sets were given the same text, so one loop checks both through
        // pointers into `d`.
        for (const sec::HeaderSet* h : {&d.lastSection.headers, &d.lastSection.footers}) {
            EXPECT_EQ(h->default_, c.first) << c.json;
            EXPECT_EQ(h->first, c.second) << c.json;
            EXPECT_EQ(h->even, c.third) << c.json;
        }
    }

    // Refusals: the text of a document gives the place, a held block none of its own.
    struct Refusal {
        // An empty `from_held` means that the held section gives the same message as the text.
        std::string members, from_text, from_held;
    };
    // Only the two arrays with a surplus element are worded differently: four elements for the
    // three places of a header set, and five for the four of the columns.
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
        // Replaces an empty `from_held` by the message of the text, so each case checks both
        // sources.
        EXPECT_EQ(failure(held_section(r.members)), r.from_held.empty() ? r.from_text : r.from_held) << r.members;
    }
    // A pair of three numbers is refused too.
    EXPECT_NE(failure(R"({"lastSection": {"columns": {"widths": [[1, 2, 3]]}}})"), "(read)");
    // Only the refusal itself is checked for the held form, not its words.
    EXPECT_NE(failure(held_section(R"("columns": {"widths": [[1, 2, 3]]})")), "(read)");
}

}  // namespace

// The array form of a section holds its 26 members and no more.
TEST(SectionSetupRecords, ArrayFormHoldsTwentySixMembers) {
    // Every member given by position, the optional ones as null.
    const std::string head = R"(["oddPage", 500, 700, true, 10, 20, 30, 40, 12, 14, 2, {}, {}, {}, true, 3,)"
                             R"( "lowerRoman", null, "bottom", null, true, "horizontal", null, null, {}, {})";
    // Every place that takes a plain value differs from a fresh section where it can, so a shifted
    // element would show up in the checks below.
    const doc::Document full = read_ok(R"({"lastSection": )" + head + "]}");
    EXPECT_EQ(full.lastSection.start, sec::SectionStart::oddPage);
    // The number 3 stands in the sixteenth place, `bottom` in the nineteenth and the true for
    // `rtl` in the twenty-first.
    EXPECT_EQ(full.lastSection.pageNumStart, 3u);
    EXPECT_EQ(full.lastSection.valign, sec::PageVAlign::bottom);
    EXPECT_TRUE(full.lastSection.rtl);
    EXPECT_EQ(failure(R"({"lastSection": )" + head + ", 9]}"), "trailing characters");
    // Left open on purpose: the endings added below close the section array, the paragraph, the
    // body and the root.
    const std::string held = R"({"body": [{"kind": "para", "text": "", "runs": [], "section": )";
    ASSERT_TRUE(read_ok(held + head + "]}]}").body.at(0)->para()->section);
    EXPECT_EQ(failure(held + head + ", 9]}]}"), "invalid length 27, expected 26 elements in sequence");

    // The same 26 elements as a JSON value and not as text; they must read before the surplus one
    // is added.
    auto value = nlohmann::json::parse(head + "]");
    ASSERT_TRUE(docjson::from_value<sec::SectionProps>(value));
    // The 27th element. Reading from a value has a wording of its own for it, `expected fewer
    // elements in array`, besides those of the text and of the held block.
    value.push_back(9);
    auto surplus = docjson::from_value<sec::SectionProps>(value);
    ASSERT_FALSE(surplus);
    EXPECT_EQ(surplus.error().text(), "invalid length 27, expected fewer elements in array");

    // By name both are still read.
}

// The page setup members: defaults, optional members taking null, nested records with their own
// defaults, column widths as pairs, and the refusals of each kind of member.
TEST(SectionSetupRecords, PageSetupMembersAndTheirRefusals) {
    // Read from an empty object and then used as the base for the comparisons of this test.
    const sec::SectionProps def = read_ok(R"({"lastSection": {}})").lastSection;
    EXPECT_EQ(def, sec::SectionProps{});
    EXPECT_EQ(read_ok(R"({"lastSection": []})").lastSection, def);
    EXPECT_EQ(def.pageW, 612.0f);
    EXPECT_EQ(def.header, 36.0f);
    EXPECT_EQ(def.columns.count, 1u);
    EXPECT_EQ(def.columns.space, 36.0f);
    EXPECT_EQ(def.pageNumFormat.ooxml(), "decimal");

    // The width and height are taken as given and not exchanged for landscape; members left out,
    // such as the left margin, keep their defaults.
    const sec::SectionProps land =
        read_ok(R"({"lastSection": {"pageW": 842, "pageH": 595, "landscape": true}})").lastSection;
    EXPECT_TRUE(land.landscape);
    EXPECT_EQ(land.marginLeft, 72.0f);
    // Null for an optional member is the same as leaving it out, so the whole section equals the
    // defaults.
    const sec::SectionProps nulls =
        read_ok(R"({"lastSection": {"lineNumbers": null, "docGrid": null, "pageNumStart": null}})").lastSection;
    EXPECT_EQ(nulls, def);
    // Each pair holds two numbers, and the pairs are kept in the order of the text.
    const sec::SectionProps cols =
        read_ok(R"({"lastSection": {"columns": {"count": 2, "widths": [[200, 20], [248, 0]]}}})").lastSection;
    EXPECT_EQ(cols.columns.count, 2u);
    EXPECT_EQ(cols.columns.widths, (std::vector<std::pair<float, float>>{{200, 20}, {248, 0}}));
    // Part ids and revisions are read as given (a document then lets go of those it lacks).
    auto heads = docjson::from_value<sec::SectionProps>(
        nlohmann::json::parse(R"({"headers": {"default": 3, "first": 4}, "titlePage": true})"));
    ASSERT_TRUE(heads);
    EXPECT_EQ(heads->headers.default_, 3u);
    EXPECT_EQ(heads->headers.first, 4u);
    // `even` was not given and stays unset, while the two ids beside it are stored.
    EXPECT_FALSE(heads->headers.even);
    EXPECT_TRUE(heads->titlePage);
    auto change =
        docjson::from_value<sec::SectionProps>(nlohmann::json::parse(R"({"fmtChange": {"rev": 0, "old": {}}})"));
    // Tests the result first and then the change inside it, so neither is dereferenced when empty.
    ASSERT_TRUE(change && change->fmtChange);
    // An empty old section is a full record with every default, not an absent one.
    EXPECT_EQ(change->fmtChange->old, def);

    // A width pair fails in three ways: too short gives a length message, a bare number a type
    // message, and a third element `trailing characters`.
    const std::pair<std::string, std::string> refusals[] = {
        {R"("pageW": null)", "invalid type: null, expected f32"},
        {R"("columns": {"widths": [[200]]})", "invalid length 1, expected a tuple of size 2"},
        {R"("columns": {"widths": [200]})", "invalid type: integer `200`, expected a tuple of size 2"},
        {R"("columns": {"widths": [[200, 1, 2]]})", "trailing characters"},
        {R"("columns": {"widths": 2})", "invalid type: integer `2`, expected a sequence"},
        {R"("headers": {"default": -1})", "invalid value: integer `-1`, expected u32"},
        {R"("landscape": 1)", "invalid type: integer `1`, expected a boolean"},
        {R"("columns": null)", "invalid type: null, expected struct Columns"},
    };
    // The message has to match exactly, so a change in the wording fails here as well as a value
    // that is wrongly accepted.
    for (const auto& [members, message] : refusals)
        EXPECT_EQ(failure(R"({"lastSection": {)" + members + "}}"), message) << members;
}
