// The settings commands of the tools: Options, and the keyboard and ribbon customisation, at the
// edges where a refused call must change nothing and an empty one opens the dialog.
#include "engine/cmd/records.hpp"
#include "engine/settings/prefs.hpp"
#include "engine/tests/command_fixture.hpp"

namespace quirewell::engine {
namespace {

using nlohmann::json;

// The empty subclass gives these tests a suite name of their own, while `s`, `run` and `fails`
// come from the shared fixture.
class ToolsSettings : public testing::CommandTest {};

TEST_F(ToolsSettings, OptionsCheckEverythingBeforeApplyingAnything) {
    // The size check below counts every request in the list, so it has to start empty.
    s.ui_requests.clear();
    json r = run("file.options");
    EXPECT_EQ(r["opened"], true);
    ASSERT_EQ(s.ui_requests.size(), 1u);
    EXPECT_EQ(s.ui_requests[0].get(), (json{{"open", "options"}, {"pane", "general"}}));
    EXPECT_EQ(fails("file.options", {{"pane", "colors"}}),
              "bad parameters: unknown pane `colors`; one of general, display, proofing, save, language, "
              "accessibility, advanced, agents");
    EXPECT_EQ(fails("file.options", {{"units", "Inches"}}),
              "bad parameters: `units` is one of inches, centimeters, millimeters, points, picas, auto");
    // The unit is the member "units", by its exact name or "auto": no other member, letter case
    // or form names one.
    for (const Json& bad : {Json("Points"), Json({{"points", nullptr}}), Json(1)})
        EXPECT_EQ(fails("file.options", {{"units", bad}}),
                  "bad parameters: `units` is one of inches, centimeters, millimeters, points, picas, auto")
            << bad.dump();
    run("file.options", {{"units", "picas"}});
    EXPECT_EQ(s.prefs.measurementUnits, geom::Unit(geom::Unit::picas));
    // Picas, set just before, makes a misread visible: were "unit" taken for "units", the setting
    // would now be points. The unknown member is ignored, so the call counts as empty and opens
    // the dialog.
    json reply = run("file.options", {{"unit", "points"}});
    EXPECT_EQ(s.prefs.measurementUnits, geom::Unit(geom::Unit::picas)) << "\"unit\" names no setting";
    EXPECT_EQ(reply["opened"], true);
    // "auto" stores no unit but empties the optional, and the reply says the region decides.
    reply = run("file.options", {{"units", "auto"}});
    EXPECT_EQ(s.prefs.measurementUnits, std::nullopt);
    EXPECT_EQ(reply["unitsFromRegion"], true);
    // The help the command list gives names the member as the command reads it.
    static const Registry registry = cmd::registry();
    const CommandSpec* record = registry.get("file.options");
    ASSERT_TRUE(record);
    EXPECT_NE(std::string(record->args)
                  .find("\"units\"?: \"inches|centimeters|millimeters|points|picas|auto\" "
                        "(auto: the region's)"),
              std::string::npos);
    // The closing quote is part of the search, so the documented "units" doesn't match.
    EXPECT_EQ(std::string(record->args).find("\"unit\""), std::string::npos);
    // The request pairs a valid author with a bad `overtype`. Applying members as they are read
    // could rename the author before the refusal, so the old name is kept for comparison.
    const std::string author = s.author;
    EXPECT_EQ(fails("file.options", {{"author", "New Name"}, {"overtype", "yes"}}),
              "bad parameters: `overtype` must be true or false");
    EXPECT_EQ(s.author, author);
    // Twelve letters go in and the first nine come back: long initials are cut, not refused.
    EXPECT_EQ(run("file.options", {{"initials", "ABCDEFGHIJKL"}})["initials"], "ABCDEFGHI");
    // Letter case doesn't matter for this "auto", unlike the names of units.
    EXPECT_EQ(run("file.options", {{"region", "AUTO"}})["regionFromSystem"], true);
    EXPECT_EQ(fails("file.options", {{"dictionariesFolder", "dictionaries"}}),
              "bad parameters: `dictionariesFolder`: \"dictionaries\" isn't a full path");
    EXPECT_EQ(run("file.options", {{"marks", {{"tabs", true}}}})["marks"]["tabs"], true);
    // An empty word list gives the command nothing to do, so the dialog opens.
    EXPECT_EQ(run("file.options", {{"addWords", json::array()}})["opened"], true);
    EXPECT_EQ(run("text.overtype", {{"value", "x"}}), (json{{"value", true}}));
}

TEST_F(ToolsSettings, KeyboardAndRibbonOpenTheirDialogsOnlyWhenNothingActed) {
    s.ui_requests.clear();
    // A false `reset` asks for nothing: the reply holds only `custom`, and the dialog is
    // requested.
    json k = run("tools.customizeKeyboard", {{"reset", false}});
    EXPECT_EQ(k.size(), 1u);
    EXPECT_TRUE(k.contains("custom"));
    ASSERT_EQ(s.ui_requests.size(), 1u);
    EXPECT_EQ(s.ui_requests[0].get(), (json{{"open", "customizeKeyboard"}}));
    // An empty key is refused as a bad one, not treated as left out.
    EXPECT_EQ(fails("tools.customizeKeyboard", {{"key", ""}}),
              "bad parameters: `` isn't a key (e.g. Mod+Shift+K, Alt+F7, F2)");
    // The braces build the one-element array ["F4"], not the string "F4".
    EXPECT_EQ(run("tools.customizeKeyboard", {{"command", "edit.repeat"}})["keys"], (json{"F4"}));
    EXPECT_EQ(run("tools.customizeKeyboard", {{"remove", {{"command", "edit.repeat"}, {"key", "F4"}}}})["removed"],
              true);
    EXPECT_EQ(run("tools.customizeKeyboard", {{"command", "edit.repeat"}})["keys"], json::array());
    // The reset takes effect before the keys are read, so the F4 removed above is back in this
    // same reply.
    EXPECT_EQ(run("tools.customizeKeyboard", {{"reset", true}, {"command", "edit.repeat"}})["keys"], (json{"F4"}));

    s.ui_requests.clear();
    // A number names no tab to hide, so the call falls through to the dialog without an error.
    run("tools.customizeRibbon", {{"hide", 3}});
    ASSERT_EQ(s.ui_requests.size(), 1u);
    EXPECT_EQ(s.ui_requests[0].get(), (json{{"open", "customizeRibbon"}}));
    s.ui_requests.clear();
    // Removing an absent entry still counts as acting: the reply says false and no dialog is
    // requested.
    EXPECT_EQ(run("tools.customizeRibbon", {{"qatRemove", "no.such"}})["removed"], false);
    EXPECT_TRUE(s.ui_requests.empty());
    EXPECT_EQ(fails("tools.customizeRibbon", {{"reset", "QAT"}}),
              "bad parameters: `reset` is true, \"ribbon\" or \"qat\"");
    // A fraction is refused, not rounded to 1 or 2.
    EXPECT_EQ(fails("tools.customizeRibbon", {{"move", {{"tab", "Home"}, {"by", 1.5}}}}),
              "bad parameters: `by` (integer, e.g. -1 or 1) is required");
}

}  // namespace
}  // namespace quirewell::engine
