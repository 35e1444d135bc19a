// Design commands through Session::run: themes, theme fonts and colours, style sets that rebuild
// the built-in styles, paragraph spacing presets, watermark, page colour and page borders.
#include <gtest/gtest.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "command_fixture.hpp"
#include "doc/model/block.hpp"
#include "doc/model/paragraph.hpp"
#include "doc/styles/resolve.hpp"
#include "docx/read/read.hpp"
#include "docx/write/write.hpp"
#include "engine/cmd/design/design.hpp"
#include "engine/cmd/records.hpp"
#include "engine/session.hpp"
#include "engine/settings/prefs.hpp"
#include "layout/page/entry.hpp"
#include "testing/testdata.hpp"
#include "zip/package.hpp"

using namespace quirewell;
using namespace quirewell::engine;
using doc::props::Rgb;
using nlohmann::json;

namespace {

// GoogleTest builds a new fixture object for each test, so styles, settings and undo steps changed
// in one test do not reach the next.
class DesignCommands : public engine::testing::CommandTest {
protected:
    // Two short body paragraphs are enough for most tests here, since what they check lies in the
    // style sheet, the settings and the last section. A test that needs another document loads or
    // assigns its own over this one.
    DesignCommands() { load("a\nb"); }

    // The lookup result is dereferenced unchecked, so the id must exist in the sheet. Calling this
    // again after a command reads the sheet as that command left it, which matters because a style
    // set rebuilds the list of styles.
    const doc::styles::Style& style(std::string_view id) { return *s.doc.styles.get_mut(id); }
};

// Strict01's watermark is drawn by its first section's default header alone: the command run
// without arguments keeps it on those pages; once it changes it shows on every page, the ninth
// (a later section's, whose header has none) among them.
TEST_F(DesignCommands, AChangedFileWatermarkShowsOnEveryPage) {
    const auto file = std::filesystem::path(quirewell::testing::testdata_dir()) / "docx" / "Strict01.docx";
    auto opened = docx::read::read(quirewell::testing::file_bytes(file));
    // Both halves must hold before the next lines run: the document is moved out of the result,
    // and the lambda below dereferences the watermark.
    ASSERT_TRUE(opened && opened->settings.watermark);
    s.doc = std::move(*opened);
    layout::LayoutCache cache;
    // The pages are laid out once, before the commands. That is enough, because the commands under
    // test change the watermark in the settings, while the header and footer of a laid page stay
    // the same.
    const auto laid = layout::layout(s.doc, cache, layout::LayoutOptions{});
    // Guards the access to index 8 just below, the ninth page.
    ASSERT_GE(laid.pages.size(), 9u);
    const layout::Page &first = laid.pages[0], &ninth = laid.pages[8];
    // The watermark is looked up at the time of the call, not captured, so the same two pages can
    // be asked again after the command has changed it.
    auto shown = [&](const layout::Page& page) {
        return s.doc.settings.watermark->shown_with(page.header, page.footer);
    };
    run("design.watermark", json::object());
    EXPECT_TRUE(shown(first));
    EXPECT_FALSE(shown(ninth));
    run("design.watermark", json{{"text", "DRAFT"}});
    // An empty list of parts is what lifts the tie to particular headers: the ninth page, refused
    // above with the same header and footer, is now accepted.
    EXPECT_TRUE(s.doc.settings.watermark->parts.empty());
    EXPECT_TRUE(shown(first));
    EXPECT_TRUE(shown(ninth));
}

TEST_F(DesignCommands, Themes) {
    // Two custom styles with fonts of their own, neither of them the theme's, show that choosing a
    // theme replaces fonts set directly in a style.
    s.doc.styles.upsert({.id = "Code", .name = "Code", .chr = [] {
                             doc::props::CharProps c;
                             c.font = "Consolas";
                             return c;
                         }()});
    s.doc.styles.upsert({.id = "Lead", .name = "Lead", .chr = [] {
                             doc::props::CharProps c;
                             c.font = "Calibri Light";
                             return c;
                         }()});
    run("design.theme", json{{"name", "darkroom"}});
    // A reference, not a copy, so the checks after the later commands in this test read the new
    // values.
    const auto& set = s.doc.settings;
    EXPECT_EQ(set.majorFont, "Futura");
    EXPECT_EQ(set.minorFont, "Avenir Next");
    EXPECT_EQ(set.themeName, "Darkroom");
    // Index 4 of the theme colours is accent 1 and index 9 is accent 6. Accent 1 is the one that
    // the headings checked below take.
    EXPECT_EQ(set.themeColors[4].hex(), "264653");
    EXPECT_EQ(set.themeColors[9].hex(), "5E548E");
    for (const char* id : {"Heading1", "Heading5", "IntenseQuote"})
        EXPECT_EQ(style(id).chr.color->rgb->hex(), "264653") << id;
    EXPECT_EQ(style("Code").chr.font, "Avenir Next");
    // A style that is neither heading-like nor in the heading font takes the body font.
    EXPECT_EQ(style("Lead").chr.font, "Avenir Next");
    EXPECT_EQ(style("Heading1").chr.font, "Futura");
    // Theme names match in any letter case, as "darkroom" did above, and an unknown one is quoted
    // in the error as it was typed.
    EXPECT_EQ(fails("design.theme", json{{"name", "Nope"}}), "bad parameters: unknown theme `Nope`");
    // The extra parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ(run("design.themes"), (json{"Tolvane", "Studio", "Gallery", "Atelier", "Darkroom", "Sketchbook"}));

    // Taking colours from another theme replaces accent 1 alone and leaves the theme's name, so
    // the document still counts as Darkroom with a changed accent.
    run("design.themeColors", json{{"name", "GALLERY"}});
    EXPECT_EQ(set.themeColors[4].hex(), "222222");
    EXPECT_EQ(set.themeColors[5].hex(), "2A9D8F");  // accents 2 to 6 stay
    EXPECT_EQ(set.themeName, "Darkroom");
    EXPECT_EQ(fails("design.themeColors"), "bad parameters: `name` (string) is required");
    // With only the heading font given, the body font follows it instead of keeping Avenir Next.
    run("design.themeFonts", json{{"heading", "Georgia"}});
    EXPECT_EQ(set.minorFont, "Georgia");
}

TEST_F(DesignCommands, StyleSetsRebuildTheBuiltInStylesAndKeepTheCustomOnes) {
    // A separate built-in sheet, untouched by the commands, serves as the yardstick for what a
    // style set must restore.
    const auto builtin = doc::styles::StyleSheet::builtin();
    auto& sheet = s.doc.styles;
    // The defaults, the latent styles and two built-in styles are first moved away from their
    // built-in values. Otherwise the equality checks after the style set would pass even if the
    // command restored nothing.
    sheet.defaultPara.spaceAfter = 3.0f;
    sheet.defaultChr.size = 10.0f;
    sheet.latentStyles = "<w:latentStyles/>";
    sheet.get_mut("Normal")->chr.size = 20.0f;
    sheet.get_mut("Heading2")->para.keepLines = false;
    sheet.get_mut("Heading2")->para.align = doc::props::Align::right;
    // One custom style rests on Normal and one on Quote, both of which the set rebuilds, so the
    // link by id has to survive the rebuilding.
    sheet.upsert({.id = "Mine", .name = "Mine", .basedOn = "Normal"});
    sheet.upsert({.id = "MyQuote", .name = "My Quote", .basedOn = "Quote"});

    run("design.styleSet", json{{"name", "basic"}});
    EXPECT_EQ(style("Normal").chr.size, builtin.find("Normal")->chr.size) << "the user's change is given up";
    // The resolved size is checked besides the stored one, since a leftover 20 could also reach
    // the text through inheritance or the defaults.
    EXPECT_NE(s.doc.styles.resolve_char_in("Normal", nullptr, {}).size, 20.0f);
    EXPECT_EQ(style("Heading2").para.keepLines, builtin.find("Heading2")->para.keepLines);
    EXPECT_EQ(style("Heading2").para.align, builtin.find("Heading2")->para.align);
    EXPECT_EQ(style("Heading6").chr.color->rgb->hex(), "262626");
    EXPECT_EQ(style("Title").chr.bold, true);
    EXPECT_EQ(sheet.defaultPara.spaceAfter, builtin.defaultPara.spaceAfter);
    EXPECT_EQ(sheet.defaultChr.size, builtin.defaultChr.size);
    EXPECT_EQ(sheet.latentStyles, builtin.latentStyles) << "the latent styles are the built-in sheet's";
    // The built-in styles of the set, in their order, then the custom ones in theirs.
    ASSERT_EQ(sheet.styles.size(), builtin.styles.size() + 2);
    for (std::size_t i = 0; i < builtin.styles.size(); ++i) EXPECT_EQ(sheet.styles[i].id, builtin.styles[i].id);
    EXPECT_EQ(sheet.styles[builtin.styles.size()].id, "Mine");
    EXPECT_EQ(sheet.styles[builtin.styles.size() + 1].id, "MyQuote");
    EXPECT_EQ(sheet.styles[builtin.styles.size() + 1].basedOn, "Quote");

    run("design.styleSet", json{{"name", "lines"}});
    EXPECT_EQ(style("Heading1").para.borders->bottom->width, 0.75f);
    EXPECT_EQ(style("Title").para.borders->bottom->color->hex(), s.doc.settings.themeColors[4].hex());
    // The basic set had made this 262626. Getting the built-in colour back shows that a set starts
    // from the built-in styles and not from the result of the set before it.
    EXPECT_EQ(style("Heading6").chr.color, builtin.find("Heading6")->chr.color) << "the previous set is gone";

    // Unlike theme names, set names are compared exactly. "Lines" is therefore no known set, yet
    // the command succeeds and the rule under Heading 1 goes.
    run("design.styleSet", json{{"name", "Lines"}});  // letter case counts: the default set
    EXPECT_EQ(style("Heading1").para.borders, builtin.find("Heading1")->para.borders);

    run("design.styleSet", json{{"name", "shaded"}});
    // White text is readable only with the accent 1 shading behind it, so the two are checked
    // together. The next set must take the shading away again.
    EXPECT_EQ(style("Heading1").chr.color->rgb->hex(), "FFFFFF");
    EXPECT_EQ(style("Heading1").para.shading->hex(), s.doc.settings.themeColors[4].hex());
    run("design.styleSet", json{{"name", "centered"}});
    EXPECT_EQ(style("Heading3").para.align, doc::props::Align::center);
    EXPECT_FALSE(style("Heading1").para.shading.has_value());
    run("design.styleSet", json{{"name", "title"}});
    EXPECT_EQ(style("Title").chr.size, 36.0f);
}

// A new document's headings start in the built-in sheet's colour; the default style set and the
// built-in theme chosen again colour them with accent 1 itself, as every other theme and set does.
TEST_F(DesignCommands, StyleSetsAndThemesColourTheHeadingsWithAccentOne) {
    const auto builtin = doc::styles::StyleSheet::builtin();
    auto colour = [&](const char* id) { return style(id).chr.color->rgb->hex(); };
    const std::vector<std::string> ids = {"Heading1", "Heading3", "Heading5", "IntenseQuote", "IntenseReference"};
    // Confirms the starting point: without it, a heading that already had the accent colour would
    // make the loop below prove nothing.
    for (const std::string& id : ids) ASSERT_EQ(colour(id.c_str()), builtin.find(id)->chr.color->rgb->hex()) << id;
    ASSERT_EQ(colour("Heading1"), "0F4761");
    // Each step is an object with one member, the command as key and the name as value. The order
    // counts, as the document carries over: the default set turns 0F4761 into 156082, Darkroom
    // gives 264653, and the built-in theme must bring 156082 back before the last set is tried.
    for (const json& step : {json{{"design.styleSet", "default"}}, json{{"design.theme", "Darkroom"}},
                             json{{"design.theme", "tolvane"}}, json{{"design.styleSet", "lines"}}}) {
        const std::string id = step.begin().key();
        run(id, json{{"name", step.begin().value()}});
        const std::string expected = step.begin().value() == "Darkroom" ? "264653" : "156082";
        for (const std::string& st : ids) EXPECT_EQ(colour(st.c_str()), expected) << step.dump() << " " << st;
    }
    EXPECT_EQ(style("Heading1").para.borders->bottom->color->hex(), "156082") << "the accent draws the rule";
}

TEST_F(DesignCommands, SpacingWatermarkPageColourAndBorders) {
    // Only the paragraph defaults change: a sheet read without a paragraph-defaults element keeps
    // saying so, and the defaults are saved all the same.
    s.doc.styles.defaultParaPresent = false;
    run("design.paragraphSpacing", json{{"value", "loose"}});
    EXPECT_EQ(s.doc.styles.defaultPara.lineSpacing->value, 1.15f);
    EXPECT_EQ(s.doc.styles.defaultPara.spaceAfter, 8.0f);
    EXPECT_FALSE(s.doc.styles.defaultParaPresent);
    {
        // The document is written out and its styles part searched, because the flag checked above
        // stays false and so cannot show whether the defaults reach the file.
        auto bytes = docx::write::write_as(s.doc, docx::Flavor::Document);
        ASSERT_TRUE(bytes) << bytes.error().message();
        auto package = zip::Package::open(*bytes);
        // Null both when the package does not open and when it has no styles part, so the one
        // assertion below covers both.
        const std::string* styles = package ? package->get("word/styles.xml") : nullptr;
        ASSERT_TRUE(styles);
        const std::size_t at = styles->find("<w:pPrDefault>");
        ASSERT_NE(at, std::string::npos) << *styles;
        // The search starts at the defaults element so that spacing in front of it cannot match.
        // The attribute counts twentieths of a point: 8 points × 20 = 160.
        EXPECT_NE(styles->find("w:after=\"160\"", at), std::string::npos) << styles->substr(at, 200);
    }
    run("design.paragraphSpacing", json{{"value", "compact"}});
    EXPECT_EQ(s.doc.styles.defaultPara.spaceAfter, 4.0f);

    // A false `remove` is treated like an absent one: the command sets a watermark, and without a
    // text it takes "DRAFT".
    run("design.watermark", json{{"remove", false}});
    ASSERT_TRUE(s.doc.settings.watermark);
    EXPECT_EQ(s.doc.settings.watermark->text, "DRAFT");
    // 300 two-byte characters make 600 bytes. The limit counts characters, so 200 of them are kept
    // and none is cut in half.
    std::string long_text;
    for (int i = 0; i < 300; ++i) long_text += "é";
    // An unreadable colour does not fail the command. The watermark is set all the same, in the
    // grey C0C0C0.
    run("design.watermark", json{{"text", long_text}, {"color", "nope"}, {"diagonal", false}});
    EXPECT_EQ(s.doc.settings.watermark->text.size(), 400u);  // 200 characters of two bytes
    EXPECT_FALSE(s.doc.settings.watermark->diagonal);
    EXPECT_EQ(s.doc.settings.watermark->color.hex(), "C0C0C0");
    run("design.watermark", json{{"remove", true}});
    EXPECT_FALSE(s.doc.settings.watermark);

    // A page picture is put in place first, because choosing a page colour has to remove it: the
    // two do not stay side by side.
    s.doc.settings.pagePicture = doc::PagePicture{"m", "tile", ""};
    run("design.pageColor", json{{"color", "FFF2CC"}});
    EXPECT_EQ(s.doc.settings.pageColor->hex(), "FFF2CC");
    EXPECT_FALSE(s.doc.settings.pagePicture);
    run("design.pageColor", json{{"color", nullptr}});
    EXPECT_FALSE(s.doc.settings.pageColor);

    // Widths are held between 0.25 and 6 points: 10 comes down to 6, and 0.1 below goes up to
    // 0.25.
    run("design.pageBorders", json{{"width", 10}});
    EXPECT_EQ(s.doc.lastSection.pageBorders->top->width, 6.0f);
    EXPECT_EQ(s.doc.lastSection.pageBorders->left->space, 24.0f);
    run("design.pageBorders", json{{"width", 0.1}});
    EXPECT_EQ(s.doc.lastSection.pageBorders->top->width, 0.25f);
    // A copy of the whole section, so the check after the failed command shows that a bad
    // `applyTo` is refused before anything is changed.
    const auto before = s.doc.lastSection;
    EXPECT_EQ(fails("design.pageBorders", json{{"applyTo", "page"}}), "bad parameters: unknown `applyTo` `page`");
    EXPECT_EQ(s.doc.lastSection, before);
    // Naming sides replaces the borders as a whole: left, given as an empty object, is drawn with
    // default values, and the top border set earlier is gone.
    run("design.pageBorders", json{{"sides", {{"left", json::object()}}}});
    EXPECT_TRUE(s.doc.lastSection.pageBorders->left && !s.doc.lastSection.pageBorders->top);
    // With the only named side null no border is left, and the section then holds no borders value
    // at all instead of an empty one.
    run("design.pageBorders", json{{"sides", {{"left", nullptr}}}});
    EXPECT_FALSE(s.doc.lastSection.pageBorders);
    EXPECT_EQ(fails("design.pageBorders", json{{"sides", 3}}), "bad parameters: `sides` is an object");
}

// With the caret in a header, note or text box the caret's block counts that story's blocks, not
// the body's: the borders go to the first section, never to whichever section holds the body
// block of the same number.
TEST_F(DesignCommands, PageBordersFromOutsideTheBodyGoToTheFirstSection) {
    load("a\nb\nc");
    {
        // Section properties on the first paragraph end a section there: "a" forms the first
        // section, while "b" and "c" belong to the last one.
        auto p = s.doc.para_mut(doc::StoryRef::Body(), doc::Path::top(0));
        (*p)->section = doc::section::SectionProps{};
    }
    // Block 2 of a header. Read as a body block, the same number would be "c" in the last section,
    // so a mix-up of the stories would put the borders there and fail the checks below.
    const doc::Pos in_header{doc::StoryRef::Part(1), doc::Path::top(2), 0};
    s.selection.anchor = s.selection.focus = in_header;
    run("design.pageBorders", json{{"width", 2}});
    EXPECT_TRUE(s.doc.sections()[0].second->pageBorders);
    EXPECT_FALSE(s.doc.lastSection.pageBorders);
}

// Set as Default only tells that it did: the document, the undo history, the preferences and
// the documents made afterwards stay as they were.
TEST_F(DesignCommands, SetDefaultOnlyShowsItsMessage) {
    // Theme, style set and spacing are moved off their defaults first. If the command did store
    // them for new documents, the blank document below would differ from a default one.
    run("design.theme", json{{"name", "darkroom"}});
    run("design.styleSet", json{{"name", "lines"}});
    run("design.paragraphSpacing", json{{"value", "relaxed"}});
    // Full copies of the document and the preferences are compared afterwards, so a change in a
    // field that no one thought to list here would show as well.
    const doc::Document before = s.doc;
    const std::size_t steps = s.undo_stack.size();
    const session::Prefs prefs = s.prefs;
    run("design.setDefault");
    EXPECT_EQ(s.message, "These settings will be used for new documents.");
    EXPECT_EQ(s.doc, before) << "the document itself does not change";
    EXPECT_EQ(s.undo_stack.size(), steps);
    EXPECT_TRUE(s.prefs == prefs);
    EXPECT_FALSE(s.prefs.to_json().contains("newDocumentDesign"));
    // New documents are tried in two ways, through the session's own blank document and through
    // the command. After Darkroom above, a leak would show as its heading font, Futura.
    const doc::Document blank = s.blank_document();
    EXPECT_EQ(blank.settings.themeName, doc::Document{}.settings.themeName);
    EXPECT_TRUE(blank.styles == doc::Document{}.styles);
    run("file.new");
    EXPECT_EQ(s.doc.settings.majorFont, doc::Document{}.settings.majorFont);
}

}  // namespace

namespace {

// The ten design records in registry order: titles, places, argument help, no default chord,
// always available, and which of them change the document (an undo step of the title's name).
TEST(DesignRecords, OrderTitlesPlacesAndUndoSteps) {
    // The ten rows share these two places, written once here. They must match the records to the
    // letter, the "›" included.
    const std::string_view formatting = "Design › Document Formatting", background = "Design › Page Background";
    const struct {
        std::string_view id, title, place;
        bool changes;
    } rows[] = {
        {"design.theme", "Themes", formatting, true},
        {"design.themeFonts", "Fonts", formatting, true},
        {"design.themeColors", "Colors", formatting, true},
        {"design.styleSet", "Style Set", formatting, true},
        {"design.paragraphSpacing", "Paragraph Spacing", formatting, true},
        {"design.watermark", "Watermark", background, true},
        {"design.pageColor", "Page Color", background, true},
        {"design.pageBorders", "Page Borders", background, true},
        {"design.setDefault", "Set as Default", formatting, false},
        {"design.themes", "Theme List", formatting, false},
    };
    const std::vector<CommandSpec> records = cmd::design::specs();
    // A differing count stops the test here, before the loop indexes the rows by the number of
    // records.
    ASSERT_EQ(records.size(), std::size(rows));
    for (std::size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE(rows[i].id);
        EXPECT_EQ(records[i].id, rows[i].id);
        EXPECT_EQ(records[i].title, rows[i].title);
        EXPECT_EQ(records[i].location, rows[i].place);
        EXPECT_EQ(records[i].shortcut, "");
        EXPECT_EQ(records[i].changes, rows[i].changes);
        // Compares the address of the function, so a record with a condition of its own fails here
        // even if that condition happens to be true.
        EXPECT_EQ(records[i].enabled, &always);
    }
    EXPECT_EQ(records[2].args, "{}") << "the colours' help names no member, though the handler wants a name";
    EXPECT_EQ(records[6].args, R"({"color": "RRGGBB" | null})");

    // A session of its own, as this test has no fixture. Two commands run but one undo step
    // results, since listing the themes changes nothing. The step bears the title "Themes" of the
    // command that did change the document, not "Theme List".
    Session s{doc::Document::from_text("words")};
    ASSERT_TRUE(s.run("design.theme", json{{"name", "studio"}}));
    ASSERT_TRUE(s.run("design.themes", json::object()));
    ASSERT_EQ(s.undo_stack.size(), 1u);
    EXPECT_EQ(s.undo_stack[0]->name, "Themes");
}

}  // namespace
