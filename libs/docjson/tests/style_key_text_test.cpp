// The style key text: the style sheet and the theme colours as one compact array, with the
// JSON form's members and value forms, null for what a member writes as null, nothing for what
// it leaves out, and null for a float that is not finite (where a document write fails).
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "doc/drawing/wordart.hpp"
#include "doc/model/document.hpp"
#include "docjson/docjson.hpp"
#include "docjson/layout_style_internal.hpp"

namespace {

using namespace quirewell;
namespace props = doc::props;

// Builds small documents, turns them into text with style_key_text or layout_style_text, and
// checks that text whole, by a fragment or by its two ends. Most tests of the key start from
// bare_sheet, whose empty sheet and cleared colours keep the expected text short enough to spell
// out. The helper key_text unwraps the result and records a failed write. Other tests compare the
// texts of two documents, or of one document before and after a change, to show which settings
// have a part in them.
doc::Document bare_sheet() {
    doc::Document d = doc::Document::from_text("Body text that takes no part");
    d.styles = doc::styles::StyleSheet::empty();
    d.settings.themeColors.clear();
    return d;
}

// Leaving the colour out gives a border of the automatic colour, which the text writes as
// "color":null. The members not set here keep their defaults, such as the space written as 0.0.
props::Border line(float width, std::optional<props::Rgb> color = std::nullopt) {
    props::Border b;
    b.style = props::BorderStyle::single;
    b.width = width;
    b.color = color;
    return b;
}

// Uses EXPECT because the ASSERT macros return without a value and so cannot stand in a function
// that returns a string. A failed write already marks the test as failed, and the empty string
// merely lets the caller go on.
std::string key_text(const doc::Document& d) {
    auto text = docjson::style_key_text(d);
    EXPECT_TRUE(text) << text.error().message;
    return text ? *text : std::string();
}

TEST(StyleKeyText, ASmallSheetIsOneCompactArrayOfTheSheetAndTheColours) {
    doc::Document d = bare_sheet();
    EXPECT_EQ(key_text(d), R"([{"defaultChr":{},"defaultPara":{},"defaultParaPresent":true,"styles":[]},[]])")
        << "empty defaults are empty objects; no latentStyles member";

    doc::styles::Style quote;
    quote.id = "Quote";
    quote.name = "Quote \"q\"";
    quote.chr.italic = true;
    // As a float this is about 0.100000001, so a writer that widened it to double first would
    // print the extra digits. The expected text is plain 0.1.
    quote.chr.size = 0.1f;
    d.styles.styles.push_back(quote);
    d.styles.defaultParaPresent = false;
    d.settings.themeColors = {{68, 114, 196}, {0, 0, 0}};
    // The whole text is compared, so member order counts as well as content. Unset basedOn, next,
    // linked, priority and table are written as null, while unset members inside para and chr are
    // left out. The quotes in the name come out escaped.
    EXPECT_EQ(key_text(d), R"([{"defaultChr":{},"defaultPara":{},"defaultParaPresent":false,"styles":[)"
                           R"({"id":"Quote","name":"Quote \"q\"","kind":"paragraph","basedOn":null,"next":null,)"
                           R"("linked":null,"para":{},"chr":{"size":0.1,"italic":true},"priority":null,)"
                           R"("quick":false,"hidden":false,"builtin":false,"table":null}]},)"
                           R"([[68,114,196],[0,0,0]]])")
        << "the shortest single-precision digits; locked and default only when true";
}

// One property set on the document defaults (or a style), and what the text then holds.
TEST(StyleKeyText, RecordsWriteNullOrLeaveOutAsTheFormDoes) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas below must not capture. They may still use inf,
        // since reading the value of a constexpr local needs no capture.
        void (*set)(doc::Document&);
        const char* holds;
    };
    // How far a fragment reaches decides how strict the row is. One that runs from "defaultChr":{
    // to the closing brace proves that no other member was written, while one that ends at a comma
    // leaves the rest open. A third as a float gives 0.33333334, the shortest digits that read
    // back to the same float.
    const Case cases[] = {
        {"a NaN size", [](doc::Document& d) { d.styles.defaultChr.size = std::nanf(""); },
         R"("defaultChr":{"size":null})"},
        {"an infinite spacing", [](doc::Document& d) { d.styles.defaultChr.spacing = -inf; },
         R"("defaultChr":{"spacing":null})"},
        {"a third of a point", [](doc::Document& d) { d.styles.defaultPara.spaceAfter = 1.0f / 3; },
         R"("defaultPara":{"spaceAfter":0.33333334})"},
        {"the automatic colour", [](doc::Document& d) { d.styles.defaultChr.color = props::TextColor::automatic(); },
         R"("defaultChr":{"color":"Auto"})"},
        {"a colour",
         [](doc::Document& d) {
             d.styles.defaultChr.color = props::TextColor::of({1, 2, 3});
         },
         R"("defaultChr":{"color":{"Rgb":[1,2,3]}})"},
        {"a border of the automatic colour", [](doc::Document& d) { d.styles.defaultChr.border = line(0.5f); },
         R"("border":{"style":"single","width":0.5,"color":null,"space":0.0})"},
        {"one side of a border set",
         [](doc::Document& d) {
             // With one side set, the others are written as null instead of being left out. The
             // fragment starts just after the top border, so it covers the unset sides alone.
             props::Borders b;
             b.top = line(1);
             d.styles.defaultPara.borders = b;
         },
         R"(,"left":null,"bottom":null,"right":null,"between":null,"inside_v":null})"},
        {"a frame of automatic size", [](doc::Document& d) { d.styles.defaultPara.frame = props::TextFrame{}; },
         R"("frame":{"w":null,"h":null,"hExact":false,"x":0.0,"y":0.0,"xAlign":null,"yAlign":null,)"},
        {"a line spacing",
         [](doc::Document& d) {
             d.styles.defaultPara.lineSpacing = props::LineSpacing{props::LineSpacing::Rule::atLeast, 14};
         },
         R"("lineSpacing":{"rule":"atLeast","value":14.0})"},
        {"an outline without colour and no fill",
         [](doc::Document& d) {
             doc::wordart::TextEffects fx;
             fx.fill = doc::wordart::TextFill{};
             fx.outline = doc::wordart::TextOutline{};
             d.styles.defaultChr.text_effects = fx;
         },
         R"("textEffects":{"fill":{"type":"none"},"outline":{"color":null,"width":0.75,"transparency":0.0}})"},
        {"a locked default style",
         [](doc::Document& d) {
             doc::styles::Style s;
             s.id = s.name = "Normal";
             s.locked = s.default_ = true;
             d.styles.styles.push_back(s);
         },
         R"("builtin":false,"locked":true,"default":true,"table":null})"},
        {"a table style without conditional formatting",
         [](doc::Document& d) {
             // An empty parts record is written as an object, unlike the null of a style without
             // one. Within it the unset borders and fills are null, but the header's character
             // properties are an empty object.
             doc::styles::Style s;
             s.id = s.name = "Grid";
             s.kind = doc::styles::StyleKind::table;
             s.table = doc::styles::TableStyleParts{};
             d.styles.styles.push_back(s);
         },
         R"("table":{"borders":null,"fill":null,"cellMargins":null,"headerFill":null,"headerChr":{},)"},
    };
    for (const Case& c : cases) {
        // A new document for each row keeps one row's setting out of the next row's text.
        doc::Document d = bare_sheet();
        c.set(d);
        const std::string text = key_text(d);
        EXPECT_NE(text.find(c.holds), std::string::npos) << c.what << ": " << text;
        // Holds because no row puts a space into a string value. It would also catch the body text
        // of bare_sheet getting into the key, as that text contains spaces. A new row with a space
        // in a name would fail here.
        EXPECT_EQ(text.find(' '), std::string::npos) << c.what << ": no white space";
    }
}

TEST(StyleKeyText, OnlyTheStylesAndTheThemeColoursTakePart) {
    doc::Document a = doc::Document::from_text("one");
    doc::Document b = doc::Document::from_text("two paragraphs\nof another body");
    // Negating the current value makes the two documents differ whatever the default is.
    b.settings.mirrorMargins = !b.settings.mirrorMargins;
    EXPECT_EQ(key_text(a), key_text(b)) << "the body and the other settings take no part";
    // Flipping the lowest bit is sure to change the channel without leaving its range: 0 becomes 1
    // and 255 becomes 254. The index relies on a new document having at least four theme colours.
    b.settings.themeColors[3].g ^= 1;
    EXPECT_NE(key_text(a), key_text(b)) << "one theme colour";
    // Drops the changed theme colour, so the next comparison rests on the border alone.
    b = a;
    ASSERT_FALSE(b.styles.styles.empty());
    b.styles.styles.mut()[0].chr.border = line(1, props::Rgb{0, 0, 1});
    // The text has to be taken before the next line, which changes the same document in place.
    const std::string blue = key_text(b);
    b.styles.styles.mut()[0].chr.border->color = props::Rgb{0, 0, 2};
    EXPECT_NE(key_text(b), blue) << "the colour of one style's border";
}

}  // namespace

namespace {

// What paragraph layout takes from the document besides its paragraphs, as one compact text:
// [sheet, numbering, tab, format], the first two as the compact form writes them.
TEST(LayoutStyleText, SheetListsTabAndFootnoteFormat) {
    using namespace quirewell;
    doc::Document d;
    const std::string text = docjson::layout_style_text(d);
    ASSERT_TRUE(text.starts_with("[{\"defaultChr\":")) << text.substr(0, 80);
    EXPECT_TRUE(text.ends_with("},{\"abstracts\":[],\"nums\":[]},36.0,\"decimal\"]")) << text.substr(text.size() - 80);
    // A tab that is not finite is written as null and does not stop the write; before this change
    // the same place held 36.0.
    d.settings.defaultTab = std::numeric_limits<float>::quiet_NaN();
    d.settings.footnoteFormat = doc::NumFormat::lowerRoman;
    EXPECT_TRUE(docjson::layout_style_text(d).ends_with(",null,\"lowerRoman\"]"));
    d.settings.trackChanges = true;
    d.body = doc::Document::from_text("more\ntext").body;
    const std::string other = docjson::layout_style_text(d);
    d.settings.trackChanges = false;
    EXPECT_EQ(docjson::layout_style_text(d), other) << "other settings and the body take no part";
}

}  // namespace
