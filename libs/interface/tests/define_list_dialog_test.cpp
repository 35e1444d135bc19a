// The Define New Multilevel List dialog: levels read from the list commands' JSON and sent back,
// the style and include choices, the preview's texts, what the form reads at the caret, and the
// dialog drawn in frames without a window down to the list that layout numbers and a saved file
// keeps.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include <imgui.h>
#include <nlohmann/json.hpp>

#include "dialog_frames.hpp"
#include "doc/model/document.hpp"
#include "doc/model/paragraph.hpp"
#include "doc/styles/style_sheet.hpp"
#include "engine/layout_service.hpp"
#include "engine/session.hpp"
#include "interface/app.hpp"
#include "interface/dialogs/define_list.hpp"
#include "interface/dialogs/dialog.hpp"
#include "layout/page/records.hpp"
#include "layout/para/types.hpp"
#include "user_unit.hpp"

namespace quirewell::interface::dialogs_lists::detail {
// Declared by hand so that these tests can call it; the signature and namespace must match the
// definition exactly, or the test program fails to link.
void choose_format(LevelForm& level, std::size_t index, std::string_view keyword);
}  // namespace quirewell::interface::dialogs_lists::detail

namespace quirewell::interface {
namespace {

using dialogs_lists::LevelForm;
using dialogs_lists::ListForm;
using nlohmann::json;

// The JSON carries lengths in points while the form holds them in the user's unit, so each test
// fixes that unit before it reads a form.
TEST(LevelForm, ReadsTheLevelJsonAndSendsItBack) {
    const UserUnit inches(geom::Unit::inches);
    const json level = {{"format", "lowerRoman"}, {"text", "%1)"},     {"start", 3},        {"restartAfter", nullptr},
                        {"style", "Heading1"},    {"align", "right"},  {"alignedAt", 18},   {"indentAt", 36},
                        {"follow", "tab"},        {"tabAt", 54},       {"font", " Arial "}, {"bold", true},
                        {"italic", false},        {"color", "FF0000"}, {"legal", false}};
    const LevelForm f = LevelForm::read(0, level);
    // At 72 points to the inch, 18, 36 and 54 points give 0.25, 0.5 and 0.75. These are exact in
    // binary, so plain equality is enough.
    EXPECT_EQ(f.alignedAt, 0.25f);
    EXPECT_EQ(f.indentAt, 0.5f);
    EXPECT_TRUE(f.tabOn);
    EXPECT_EQ(f.tabAt, 0.75f);
    EXPECT_TRUE(f.restart);
    EXPECT_EQ(f.restartAfter, 1) << "absent: after the level above, and at least 1";
    // Not a plain echo of the input: the font loses its outer spaces, the colour is not sent, and
    // the lengths return to points. The comparison takes 18 and 18.0 as equal numbers.
    EXPECT_EQ(f.params(0), (json{{"format", "lowerRoman"},
                                 {"text", "%1)"},
                                 {"start", 3},
                                 {"restartAfter", nullptr},
                                 {"style", "Heading1"},
                                 {"align", "right"},
                                 {"alignedAt", 18.0},
                                 {"indentAt", 36.0},
                                 {"follow", "tab"},
                                 {"tabAt", 54.0},
                                 {"font", "Arial"},
                                 {"bold", true},
                                 {"italic", false},
                                 {"legal", false}}));

    struct Start {
        json value;
        std::uint32_t start;
    };
    // Too large a start is cut to 32767, while a negative, fractional or textual one falls back to
    // 1. Zero is a valid start and stays 0.
    for (const Start& c : {Start{40000, 32767}, Start{-1, 1}, Start{2.5, 1}, Start{"7", 1}, Start{0, 0}})
        EXPECT_EQ(LevelForm::read(2, json{{"start", c.value}}).start, c.start) << c.value.dump();

    struct Restart {
        json value;
        bool restart;
        std::uint8_t after;
    };
    // The level's index counts from 0 but restartAfter counts from 1, so for index 3 the value 3
    // means the level just above. Zero turns restarting off and leaves that default in place, 12
    // is cut to 8, and -4 falls back to 3.
    for (const Restart& c : {Restart{0, false, 3}, Restart{nullptr, true, 3}, Restart{12, true, 8}, Restart{2, true, 2},
                             Restart{-4, true, 3}})
        EXPECT_EQ(std::pair(LevelForm::read(3, json{{"restartAfter", c.value}}).restart,
                            LevelForm::read(3, json{{"restartAfter", c.value}}).restartAfter),
                  std::pair(c.restart, c.after))
            << c.value.dump();

    // JSON that is no object at all still gives a usable level with the defaults.
    LevelForm d = LevelForm::read(3, json("not a level"));
    EXPECT_EQ(d.start, 1u);
    EXPECT_FALSE(d.tabOn);
    // The level just above is the default and is sent as null; a number goes out only for a
    // different level. Index 0 has no level above it, so it sends null even while the form holds
    // 1. With restart off, 0 is sent whatever restartAfter holds.
    d.restartAfter = 3;
    EXPECT_EQ(d.params(3)["restartAfter"], nullptr) << "the level just above";
    d.restartAfter = 1;
    EXPECT_EQ(d.params(3)["restartAfter"], 1);
    EXPECT_EQ(d.params(0)["restartAfter"], nullptr);
    d.restart = false;
    EXPECT_EQ(d.params(3)["restartAfter"], 0);

    // A tab position is sent only for a tab that is on; blanks and non-finite lengths as null.
    d.tabAt = 1;
    // tabAt stays at 1 inch through these checks. Its 72 points are sent only when follow is "tab"
    // and tabOn is set together; either one alone gives null.
    d.follow = "tab";
    EXPECT_EQ(d.params(3)["tabAt"], nullptr);
    d.tabOn = true;
    EXPECT_EQ(d.params(3)["tabAt"], 72.0);
    d.follow = "space";
    EXPECT_EQ(d.params(3)["tabAt"], nullptr);
    d.font = "   ";
    d.alignedAt = std::numeric_limits<float>::infinity();
    d.indentAt = std::numeric_limits<float>::quiet_NaN();
    // The JSON library would keep an infinity or NaN as a number and write null only when dumping,
    // so comparing with nullptr shows that params itself replaces them.
    const json sent = d.params(3);
    EXPECT_EQ(sent["font"], nullptr);
    EXPECT_EQ(sent["style"], nullptr);
    EXPECT_EQ(sent["alignedAt"], nullptr);
    EXPECT_EQ(sent["indentAt"], nullptr);
    // Lengths read in the user's unit: 36 points are 1.27 cm.
    {
        const UserUnit centimeters(geom::Unit::centimeters);
        // 36 / 72 * 2.54 = 1.27, which has no exact float, hence the tolerance.
        EXPECT_NEAR(LevelForm::read(0, json{{"indentAt", 36}}).indentAt, 1.27f, 1e-5);
    }
}

TEST(LevelForm, StyleChoicesRewriteTheTextOnlyWhenItNumbersNothing) {
    const UserUnit inches(geom::Unit::inches);
    LevelForm l;
    l.format = "decimal";
    l.text = "%1.%2.%3.%4.";
    // Choosing a bullet replaces the text even though it holds level references.
    dialogs_lists::detail::choose_format(l, 3, "bullet");
    EXPECT_EQ(l.text, "\xE2\x80\xA2");
    // The bullet character refers to no level, so a fresh text is made from the index: 3 gives
    // "%4.".
    dialogs_lists::detail::choose_format(l, 3, "decimal");
    EXPECT_EQ(l.text, "%4.") << "after a bullet";
    l.text = "(%1.%2)";
    // A text that already has a reference is the user's own pattern; only the format changes.
    dialogs_lists::detail::choose_format(l, 1, "lowerRoman");
    EXPECT_EQ(l.text, "(%1.%2)");
    EXPECT_EQ(l.format, "lowerRoman");
    // Plain words number nothing, so they are replaced like the bullet was, here by "%1." for
    // index 0.
    l.text = "Part";
    dialogs_lists::detail::choose_format(l, 0, "upperRoman");
    EXPECT_EQ(l.text, "%1.");

    // An empty sample and a lone bullet get a readable name; other samples are shown unchanged.
    EXPECT_EQ(dialogs_lists::style_label(""), "None");
    EXPECT_EQ(dialogs_lists::style_label("\xE2\x80\xA2"), "\xE2\x80\xA2 Bullet");
    EXPECT_EQ(dialogs_lists::style_label("i, ii, iii, \xE2\x80\xA6"), "i, ii, iii, \xE2\x80\xA6");
}

TEST(ListForm, SamplesNumberEachReferenceWithItsLevelsStart) {
    const UserUnit inches(geom::Unit::inches);
    ListForm f;
    f.levels.resize(3);
    f.levels[0].format = "upperRoman";
    f.levels[0].start = 4;
    f.levels[1].format = "lowerLetter";
    f.levels[1].start = 0;  // counts as 1
    f.levels[2].format = "decimal";
    f.levels[2].start = 2;
    f.levels[2].text = "%1.%2.%3";
    // %1 is 4 in upper-case Roman, %2 is 1 as a letter because its start of 0 counts as 1, and %3
    // is 2 in decimal.
    EXPECT_EQ(f.sample(2), "IV.a.2");
    f.levels[2].legal = true;
    EXPECT_EQ(f.sample(2), "4.1.2") << "legal numbering writes the other levels in decimal";
    // Odd references, from left to right: %0 gives the first level's number, %x stays as written,
    // the first % of %%2 stays while %2 becomes "a", %9 lies past the three levels and gives 1,
    // and the final % stays.
    f.levels[1].text = "%0. %x %%2 %9 %";
    EXPECT_EQ(f.sample(1), "IV. %x %a 1 %");
    // The format "none" shows nothing even when the text has a reference, while a bullet shows its
    // text untouched, reference and all.
    f.levels[0].format = "none";
    f.levels[0].text = "%1.";
    EXPECT_EQ(f.sample(0), "");
    f.levels[0].format = "bullet";
    f.levels[0].text = "%1-";
    EXPECT_EQ(f.sample(0), "%1-");
    // An index past the last level gives an empty sample instead of reading beyond the vector.
    EXPECT_EQ(f.sample(5), "");
    // An unknown format numbers in decimal, so the start of 2 shows as "2".
    f.levels[2].format = "noSuchFormat";
    f.levels[2].legal = false;
    f.levels[2].text = "%3";
    EXPECT_EQ(f.sample(2), "2");
}

ZuvaApp list_app(doc::Document d) {
    return ZuvaApp{std::make_unique<engine::Session>(std::move(d)), Services{}, nullptr};
}

TEST(ListForm, ReadsTheCaretsListOrThePlainNumberedOne) {
    const UserUnit inches(geom::Unit::inches);
    doc::Document d = doc::Document::from_text("one\ntwo");
    auto& styles = d.styles.styles.mut();
    // Ids and names sort differently on purpose: by id, "A" would come before "Z", but by name
    // "Zeta" comes before "alpha".
    styles.push_back(doc::styles::Style{.id = "Z", .name = "Zeta"});
    styles.push_back(doc::styles::Style{.id = "A", .name = "alpha"});
    styles.push_back(doc::styles::Style{.id = "H1x", .name = "Heading 1x"});
    styles.push_back(doc::styles::Style{.id = "Hid", .name = "Aaa", .hidden = true});
    styles.push_back(doc::styles::Style{.id = "C", .name = "Aab", .kind = doc::styles::StyleKind::character});
    ZuvaApp app = list_app(std::move(d));
    ListForm f = ListForm::read(*app.session);
    // The caret is in no list yet, so the form offers nine default levels, each referring to
    // itself.
    ASSERT_EQ(f.levels.size(), 9u);
    EXPECT_EQ(f.level, 0u);
    EXPECT_EQ(f.levels[0].format, "decimal");
    EXPECT_EQ(f.levels[0].text, "%1.");
    EXPECT_EQ(f.levels[1].text, "%2.");
    std::vector<std::string> names;
    for (const auto& [id, name] : f.styles) names.push_back(name);
    // A name that is not offered gives names.size(), which the checks for the hidden and the
    // character style rely on.
    const auto at = [&](const std::string& n) { return std::find(names.begin(), names.end(), n) - names.begin(); };
    EXPECT_LT(at("Zeta"), at("alpha")) << "upper case before lower case";
    EXPECT_LT(at("Heading 1"), at("Heading 1x")) << "a prefix first";
    EXPECT_EQ(at("Aaa"), static_cast<std::ptrdiff_t>(names.size())) << "hidden";
    EXPECT_EQ(at("Aab"), static_cast<std::ptrdiff_t>(names.size())) << "a character style";
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));

    // Run on the session with its levels given, the command defines the list at once, without a
    // dialog; the next read then finds that list at the caret.
    ASSERT_TRUE(app.session->run("list.define", json{{"levels", {{{"format", "upperRoman"}, {"text", "(%1)"}}}}}));
    f = ListForm::read(*app.session);
    EXPECT_EQ(f.levels[0].format, "upperRoman");
    EXPECT_EQ(f.levels[0].text, "(%1)");
    // The JSON form leaves out the style choices, which only serve the dialog's own list.
    EXPECT_EQ(dialogs::json(f)["levels"][0]["format"], "upperRoman");
    EXPECT_FALSE(dialogs::json(f).contains("styles"));
}

TEST(ListForm, OffersEqualNamesInStyleSheetOrderAndSendsNineLevels) {
    const UserUnit inches(geom::Unit::inches);
    doc::Document d = doc::Document::from_text("one");
    auto& styles = d.styles.styles.mut();
    // The twins are pushed with "Late" first, so only an order that keeps equal names as they
    // stood in the sheet passes. "Note 10" comes before "Note 2" because names compare character
    // by character, not by number.
    styles.push_back(doc::styles::Style{.id = "Late", .name = "Twin"});
    styles.push_back(doc::styles::Style{.id = "N2", .name = "Note 2"});
    styles.push_back(doc::styles::Style{.id = "Early", .name = "Twin"});
    styles.push_back(doc::styles::Style{.id = "N10", .name = "Note 10"});
    ZuvaApp app = list_app(std::move(d));
    const ListForm f = ListForm::read(*app.session);
    std::vector<std::string> ids;
    for (const auto& [id, name] : f.styles)
        if (name == "Twin" || name.starts_with("Note ")) ids.push_back(id);
    EXPECT_EQ(ids, (std::vector<std::string>{"N10", "N2", "Late", "Early"}));

    const json levels = f.params()["levels"];
    ASSERT_EQ(levels.size(), 9u);
    // Each level is sent with its own index, since what restartAfter sends depends on it.
    for (std::size_t i = 0; i < 9; ++i) EXPECT_EQ(levels[i], f.levels[i].params(i)) << i;
    EXPECT_EQ(dialogs::json(f)["levels"].size(), 9u);
}

// The label texts layout gives the body's paragraphs, in order.
std::vector<std::string> laid_labels(engine::Session& s) {
    std::vector<std::string> out;
    const auto laid = s.layout();
    if (!laid) return out;
    // Items outside the body, such as headers, are skipped. An unnumbered paragraph adds an empty
    // string, so a missing label shows up in its place instead of shifting the others.
    for (const auto& page : laid->pages)
        for (const auto& item : page.items)
            if (const auto* lines = item.get<layout::placed::Lines>(); lines && lines->story.is_body())
                out.push_back(lines->para->label ? lines->para->label->text : std::string());
    return out;
}

TEST(DefineListDialog, OpensFromTheCommandAndNumbersTheSelectionWithTheEditedLevels) {
    const UserUnit inches(geom::Unit::inches);
    DialogFrames frames;
    ZuvaApp app = list_app(doc::Document::from_text("Alpha\nBeta\nGamma"));
    engine::Services services;
    // The app was built without services, and laid_labels needs the session to lay out pages.
    services.layout = engine::page_layout_service();
    app.session->set_services(std::move(services));
    // The selection reaches into all three paragraphs, so confirming must number each of them.
    app.session->selection = engine::Selection{doc::Pos::body(0, 0), doc::Pos::body(2, 2)};
    // Without levels the command changes nothing yet: it opens the dialog and answers that it is
    // pending.
    const auto pending = app.run("list.define", json::object());
    ASSERT_TRUE(pending);
    EXPECT_EQ(*pending, (json{{"pending", "defineList"}}));
    ASSERT_TRUE(app.dialog);
    EXPECT_EQ(app.dialog->name(), "defineList");
    // The window gets its size in the first frame and its place in the next, so clicks need the
    // marks of a later one.
    frames(app);
    frames(app);
    EXPECT_FALSE(frames.item("mll_include").is_object()) << "the first level includes no other";
    EXPECT_FALSE(frames.item("mll_restartOn").is_object());
    // Control keys count levels from 1 and the form from 0, so "mll_level.4" selects level 3.
    frames.click(app, "mll_level.4");
    EXPECT_EQ(app.dialog->to_json()["form"]["level"], 3);
    EXPECT_TRUE(frames.item("mll_include").is_object());
    EXPECT_TRUE(frames.item("mll_restartOn").is_object());
    // The level boxes are 220 points wide; the restart level's box has the toolkit's own width.
    EXPECT_FLOAT_EQ(frames.item("mll_include")["rect"][2].get<float>(), 220);
    EXPECT_NE(frames.item("mll_restart")["rect"][2].get<float>(), 220) << frames.item("mll_restart").dump();
    // The first click opens the box; its entries are marked only once drawn, so the second click
    // depends on the first. Picking level 2 appends "%2" to the default "%4.".
    frames.click(app, "mll_include");
    frames.click(app, "mll_include.2");
    EXPECT_EQ(app.dialog->to_json()["form"]["levels"][3]["text"], "%4.%2");

    // Switching levels keeps the edit made to the fourth, which the saved file is checked for
    // below.
    frames.click(app, "mll_level.1");
    frames.click(app, "mll_style");
    frames.click(app, "mll_style.upperRoman");
    EXPECT_EQ(app.dialog->to_json()["form"]["levels"][0]["format"], "upperRoman");
    EXPECT_EQ(frames.item("mll_tabAt")["enabled"], false) << "no tab stop until it is ticked";
    frames.click(app, "mll_follow");
    frames.click(app, "mll_follow.space");
    EXPECT_EQ(frames.item("mll_tabOn")["enabled"], false);
    frames.click(app, "confirm");
    EXPECT_FALSE(app.dialog);
    // The text "%1." survived the change of format, so the labels are Roman numerals with a full
    // stop.
    EXPECT_EQ(laid_labels(*app.session), (std::vector<std::string>{"I.", "II.", "III."}));

    // Saved and read back, the list keeps the edited levels.
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("qw-define-list-" + std::to_string(::getpid()) + ".docx");
    ASSERT_TRUE(app.session->run("file.saveAs", json{{"path", file.string()}}));
    engine::Session back{doc::Document{}};
    ASSERT_TRUE(back.run("file.open", json{{"path", file.string()}}));
    // Removed before the remaining checks, so a failure there leaves no file behind.
    std::filesystem::remove(file);
    // list.get answers for the list at the caret, so the caret goes into the second numbered
    // paragraph.
    back.selection = engine::Selection::caret(doc::Pos::body(1, 0));
    const auto levels = back.run("list.get", json::object());
    ASSERT_TRUE(levels);
    EXPECT_EQ((*levels)["levels"][0]["format"], "upperRoman");
    EXPECT_EQ((*levels)["levels"][0]["follow"], "space");
    // No paragraph uses the fourth level, yet its definition is kept in the file.
    EXPECT_EQ((*levels)["levels"][3]["text"], "%4.%2");
}

TEST(DefineListDialog, ARefusedDefinitionClosesTheDialogAndSaysWhy) {
    const UserUnit inches(geom::Unit::inches);
    DialogFrames frames;
    ZuvaApp app = list_app(doc::Document::from_text("Alpha"));
    ASSERT_TRUE(dialogs::open_named(app, "defineList"));
    app.dialog->get<ListForm>()->levels[0].text = "Step %1";
    // Protection starts only after the dialog is open and edited, so the refusal comes from the
    // command that OK runs.
    ASSERT_TRUE(app.session->run("review.restrict", json{{"mode", "readOnly"}}));
    frames(app);
    frames(app);
    frames.click(app, "confirm");
    EXPECT_FALSE(app.dialog) << "OK closes whatever the command answers";
    ASSERT_TRUE(app.status_message);
    EXPECT_NE(app.status_message->find("protected"), std::string::npos) << *app.status_message;
    EXPECT_FALSE(app.session->doc.para(doc::StoryRef::Body(), doc::Path::top(0))->props->numbering)
        << "the paragraph is numbered by no list";
}

}  // namespace
}  // namespace quirewell::interface
