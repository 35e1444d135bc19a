// The Options command, overtype, the author name and the ribbon customisation command, run
// through the session like the interface and scripts run them.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/cmd/file/options.hpp"
#include "engine/io/file_access.hpp"
#include "engine/session.hpp"
#include "engine/session/view_state.hpp"
#include "engine/settings/keymap.hpp"
#include "engine/settings/prefs.hpp"
#include "engine/settings/ribbon.hpp"
#include "proof/dictionaries.hpp"

// The dictionary listing of a given search, which the installed dictionaries alone cannot vary.
namespace quirewell::engine::cmd::options::detail {
// The parameter types must match the definition exactly; otherwise this declares another overload
// and the test no longer links.
Json dictionary_list(std::vector<std::pair<proof::ProofLang, std::optional<std::filesystem::path>>> found);
}  // namespace quirewell::engine::cmd::options::detail

using namespace quirewell;
using namespace quirewell::engine;
using nlohmann::json;

namespace {

class SettingsCommands : public ::testing::Test {
protected:
    Session s{doc::Document::from_text("text")};
    // The user dictionary and the dictionary folder belong to the process, not to the session.
    // Left in place, they would leak into later tests, such as the one that expects exactly its
    // own two words.
    void TearDown() override {
        for (const auto& w : proof::user_dictionary()) proof::remove_zuva(w);
        proof::hunspell::set_dictionary_dir(std::nullopt);
    }
    // Returns the error message, or the result marked as a success, so a command that unexpectedly
    // works shows its output in the failed comparison.
    std::string error(std::string_view id, const json& args) {
        auto r = s.run(id, args);
        return r ? std::string("succeeded: ") + r->dump() : r.error().message();
    }
};

TEST_F(SettingsCommands, OptionsWithoutSettingsOpensThePane) {
    auto r = s.run("file.options", json::object());
    ASSERT_TRUE(r);
    EXPECT_EQ((*r)["opened"], true);
    ASSERT_EQ(s.ui_requests.size(), 1u);
    EXPECT_EQ(s.ui_requests.back().get(), json({{"open", "options"}, {"pane", "general"}}));
    // An empty word list counts as no setting, so the pane still opens.
    ASSERT_TRUE(s.run("file.options", json{{"pane", "proofing"}, {"addWords", json::array()}}));
    EXPECT_EQ(s.ui_requests.back().get()["pane"], "proofing");
    EXPECT_EQ(error("file.options", json{{"pane", "colors"}}),
              "bad parameters: unknown pane `colors`; one of general, display, proofing, save, language, "
              "accessibility, advanced, agents");
    // The unknown pane was refused before a request was queued, so there are still only the two
    // from the calls above.
    EXPECT_EQ(s.ui_requests.size(), 2u);
}

TEST_F(SettingsCommands, OptionsRefusesBadValuesBeforeApplyingAny) {
    struct Case {
        json args;
        std::string message;
    };
    // Some cases guard a boundary or an order. A bad `overtype` comes with a valid author, which
    // must not be applied either. 65 letters are one more than a word may have. A name made of
    // spaces and a control character counts as blank once it is cleaned.
    const Case cases[] = {
        {{{"author", 3}}, "bad parameters: `author` must be a string"},
        {{{"initials", false}}, "bad parameters: `initials` must be a string"},
        {{{"units", "Inches"}},
         "bad parameters: `units` is one of inches, centimeters, millimeters, points, picas, auto"},
        {{{"region", 5}}, "bad parameters: `region` must be a locale tag like pl-PL, or auto"},
        {{{"dictionariesFolder", 1}}, "bad parameters: `dictionariesFolder` must be a folder path, or auto"},
        {{{"dictionariesFolder", "a\tb"}}, "bad parameters: `dictionariesFolder` isn't a folder path"},
        {{{"dictionariesFolder", " dictionaries "}},
         "bad parameters: `dictionariesFolder`: \"dictionaries\" isn't a full path"},
        {{{"dictionariesFolder", "/no/such/folder/here"}}, "no folder at /no/such/folder/here"},
        {{{"overtype", "yes"}, {"author", "Ann"}}, "bad parameters: `overtype` must be true or false"},
        {{{"marks", true}}, "bad parameters: `marks` must be an object of true/false"},
        {{{"marks", {{"spaces", 1}}}}, "bad parameters: `spaces` must be true or false"},
        {{{"checkSpelling", "no"}}, "bad parameters: `checkSpelling` must be true or false"},
        {{{"addWords", "word"}}, "bad parameters: `addWords` must be a list of words"},
        {{{"removeWords", {"two words"}}},
         "bad parameters: `removeWords`: \"two words\" isn't a single word of at most 64 characters"},
        {{{"addWords", json::array({std::string(65, 'a')})}},
         "bad parameters: `addWords`: \"" + std::string(65, 'a') + "\" isn't a single word of at most 64 characters"},
        {{{"author", " \x07 "}}, "bad parameters: `name` must not be blank"},
    };
    // Copies taken before the loop and compared after each case, so a setting applied ahead of a
    // later refusal shows up at the case that caused it.
    const std::string author = s.author;
    const session::Prefs prefs = s.prefs;
    for (const auto& c : cases) {
        EXPECT_EQ(error("file.options", c.args), c.message) << c.args;
        EXPECT_EQ(s.author, author);
        EXPECT_EQ(s.prefs, prefs);
    }
    json many = json::array();
    // The same word each time: the limit counts list entries, before duplicates could collapse
    // into one.
    for (int i = 0; i < 1001; ++i) many.push_back("w");
    EXPECT_EQ(error("file.options", json{{"addWords", many}}), "bad parameters: `addWords` takes at most 1000 words");
    EXPECT_TRUE(s.ui_requests.empty());
}

TEST_F(SettingsCommands, OptionsAppliesSettings) {
    // Covers the clean-up of each value in one call: outer spaces and the control character go
    // from the name, and the initials are trimmed and then cut from twelve letters to nine. In the
    // literal, the space after \x07 also ends the hex escape.
    auto r = s.run("file.options", json{{"author", "  Ann\x07 Lee  "},
                                        {"initials", " ABCDEFGHIJKL "},
                                        {"units", "points"},
                                        {"region", "de_DE.UTF-8"},
                                        {"overtype", true},
                                        {"marks", {{"tabs", true}, {"spaces", nullptr}}},
                                        {"checkSpelling", false},
                                        {"addWords", {"  Zorblat ", "quux"}}});
    ASSERT_TRUE(r) << r.error().message();
    EXPECT_EQ((*r)["opened"], false);
    EXPECT_TRUE(s.ui_requests.empty());
    EXPECT_EQ(s.author, "Ann Lee");
    EXPECT_EQ(s.initials, "ABCDEFGHI");
    EXPECT_EQ((*r)["unit"], "points");
    EXPECT_EQ((*r)["unitsFromRegion"], false);
    // The system style of locale name is stored as a plain tag, without the encoding. Paper size
    // and decimal sign in the result follow from it.
    EXPECT_EQ(s.prefs.region, "de-DE");
    EXPECT_EQ((*r)["region"], json({{"language", "de"}, {"territory", "DE"}, {"paper", "A4"}, {"decimal", ","}}));
    EXPECT_TRUE(s.prefs.overtype);
    // A null mark is accepted and `spaces` stays off, whereas the number 1 is refused in the cases
    // above.
    EXPECT_EQ((*r)["marks"], json({{"tabs", true}, {"spaces", false}, {"paragraphs", false}, {"hidden", false}}));
    // Spell checking is kept with the view and not in the preferences, so comparing `prefs` alone
    // would miss a change to it.
    EXPECT_FALSE(s.view.proofing);
    // Words are trimmed, put in lower case and listed in order, so "  Zorblat " comes back as
    // "zorblat" after "quux".
    EXPECT_EQ((*r)["dictionary"], json({"quux", "zorblat"}));
    ASSERT_EQ((*r)["dictionaries"].size(), 5u);
    // Only the language is compared, because which dictionary files exist depends on the machine.
    EXPECT_EQ((*r)["dictionaries"][0]["language"], "pl");

    // "auto" is matched whatever its case or outer spaces, and clears the stored choice. Removing
    // a word ignores case too. The marks are merged, so `tabs` from the first call stays on next
    // to `hidden`.
    r = s.run(
        "file.options",
        json{{"units", "auto"}, {"region", "  AUTO "}, {"removeWords", {"ZORBLAT"}}, {"marks", {{"hidden", true}}}});
    ASSERT_TRUE(r);
    EXPECT_EQ((*r)["unitsFromRegion"], true);
    EXPECT_EQ((*r)["regionFromSystem"], true);
    EXPECT_FALSE(s.prefs.region);
    EXPECT_EQ((*r)["dictionary"], json({"quux"}));
    EXPECT_TRUE(s.prefs.marks.tabs && s.prefs.marks.hidden);
    // Settings are not document edits: they leave nothing to undo and nothing to save.
    EXPECT_TRUE(s.undo_stack.empty());
    EXPECT_FALSE(s.dirty);
}

TEST_F(SettingsCommands, DictionariesFolderPointsTheSearchThere) {
    auto dir = std::filesystem::temp_directory_path() / "qw-options-dictionaries";
    std::filesystem::create_directories(dir);
    // Both files of the pair are created, though the listing reports only the .dic path.
    for (const char* name : {"pl_PL.aff", "pl_PL.dic"}) std::ofstream(dir / name) << "1\n";
    // The counter is shared by the process, so the test checks that it grew and not what it
    // reached.
    const uint64_t before = proof::DICTIONARY_GENERATION.load();
    auto r = s.run("file.options", json{{"dictionariesFolder", dir.string()}});
    ASSERT_TRUE(r) << r.error().message();
    EXPECT_GT(proof::DICTIONARY_GENERATION.load(), before);
    EXPECT_EQ(s.prefs.dictionariesFolder, dir.string());
    EXPECT_EQ((*r)["dictionaries"][0], json({{"language", "pl"}, {"file", (dir / "pl_PL.dic").string()}}));
    r = s.run("file.options", json{{"dictionariesFolder", "Auto"}});
    ASSERT_TRUE(r);
    EXPECT_FALSE(s.prefs.dictionariesFolder);
    // Clearing the preference has to take the folder out of the search as well; otherwise spelling
    // would still look in a folder the settings no longer name.
    EXPECT_EQ(std::ranges::count(proof::hunspell::search_dirs(), dir), 0);
    std::filesystem::remove_all(dir);
}

TEST_F(SettingsCommands, AScriptNamesOnlyADictionariesFolderItMayRead) {
    namespace fs = std::filesystem;
    std::string t = (fs::temp_directory_path() / "qw_dict_roots_XXXXXX").string();
    // `mkdtemp` replaces the X's in `t` itself, hence a mutable string. The canonical form matters
    // because the temporary folder may lie behind a symlink, and the paths are compared as text
    // further down.
    const fs::path top = fs::canonical(::mkdtemp(t.data()));
    fs::create_directories(top / "root" / "dicts");
    fs::create_directories(top / "outside");
    // A link that sits inside the root but leads out of it, so a check of the path's text alone
    // would let it through.
    fs::create_symlink(top / "outside", top / "root" / "escape");
    auto roots = std::make_shared<file_access::AutomationRoots>();
    // Holds the resolved root for comparing and the spelling that the error message quotes.
    roots->read = file_access::Root{std::filesystem::canonical(top / "root"), (top / "root").string()};
    const std::string outside_root = "automation path rejected: outside the read root " + (top / "root").string();
    {
        // The restriction holds while this object lives, so the closing brace of the block ends
        // it.
        file_access::Scope scope(roots);
        // Three ways out of the root: a direct path, the link, and a step up with "..". The
        // message quotes the path as it was given, not as resolved.
        for (const fs::path& refused : {top / "outside", top / "root" / "escape", top / "root" / ".." / "outside"}) {
            EXPECT_EQ(error("file.options", json{{"dictionariesFolder", refused.string()}}),
                      outside_root + ": " + refused.string());
            EXPECT_FALSE(s.prefs.dictionariesFolder);
        }
        auto r = s.run("file.options", json{{"dictionariesFolder", (top / "root" / "dicts").string()}});
        ASSERT_TRUE(r) << r.error().message();
        EXPECT_EQ(s.prefs.dictionariesFolder, (top / "root" / "dicts").string());
    }
    // Without a scope (the program's own Options page) every folder may be chosen.
    EXPECT_TRUE(s.run("file.options", json{{"dictionariesFolder", (top / "outside").string()}}));
    // Removes the link itself, not what it points to. The session's last choice was a folder in
    // here, and TearDown takes it out of the search again.
    fs::remove_all(top);
}

TEST_F(SettingsCommands, OvertypeTogglesOrSets) {
    struct Case {
        json args;
        bool after;
    };
    // The cases share one session, so their order matters. Overtype starts off and the empty call
    // toggles it on; "yes" is not a boolean, so it toggles as well, back to off. The last two set
    // the value directly.
    const Case cases[] = {
        {json::object(), true}, {{{"value", "yes"}}, false}, {{{"value", false}}, false}, {{{"value", true}}, true}};
    for (const auto& c : cases) {
        auto r = s.run("text.overtype", c.args);
        ASSERT_TRUE(r);
        EXPECT_EQ(*r, json({{"value", c.after}})) << c.args;
    }
}

TEST_F(SettingsCommands, SetAuthorNormalises) {
    auto r = s.run("file.setAuthor", json{{"name", " Ann\x07 Lee "}});
    ASSERT_TRUE(r);
    EXPECT_EQ((*r)["name"], "Ann Lee");
    // Longer names are cut to 255 characters, not refused.
    ASSERT_TRUE(s.run("file.setAuthor", json{{"name", std::string(300, 'x')}}));
    EXPECT_EQ(s.author.size(), 255u);
    EXPECT_EQ(error("file.setAuthor", json{{"name", 1}}), "bad parameters: `name` (string) is required");
}

TEST_F(SettingsCommands, CustomizeRibbonSteps) {
    // A `hide` that is not a string counts as no step at all, so the command opens the dialog, as
    // it does without arguments.
    auto r = s.run("tools.customizeRibbon", json{{"hide", 3}});
    ASSERT_TRUE(r);
    EXPECT_EQ((*r)["qat"], json({"file.save", "edit.undo", "edit.redo"}));
    ASSERT_EQ(s.ui_requests.size(), 1u);
    EXPECT_EQ(s.ui_requests[0].get(), json({{"open", "customizeRibbon"}}));

    r = s.run("tools.customizeRibbon", json{{"hide", "Mailings"}, {"newTab", true}});
    ASSERT_TRUE(r);
    EXPECT_EQ((*r)["tab"], "New Tab");
    // The loop leaves this false if the tab is missing from the list or carries no `hidden` entry.
    bool hidden = false;
    for (const auto& t : (*r)["tabs"])
        if (t["name"] == "Mailings") hidden = t.value("hidden", false);
    EXPECT_TRUE(hidden);
    // "New Group" is not created by a step of its own; it comes with the new tab. Adding the same
    // command again is no error but reports false.
    auto add = json{{"add", {{"tab", "New Tab"}, {"group", "New Group"}, {"command", "format.bold"}}}};
    EXPECT_EQ((*s.run("tools.customizeRibbon", add))["added"], true);
    EXPECT_EQ((*s.run("tools.customizeRibbon", add))["added"], false);

    EXPECT_EQ(error("tools.customizeRibbon", json{{"add", {{"tab", "Home"}}}}),
              "bad parameters: `group` (string) is required");
    EXPECT_EQ(error("tools.customizeRibbon", json{{"move", {{"tab", "Home"}, {"by", 1.5}}}}),
              "bad parameters: `by` (integer, e.g. -1 or 1) is required");
    // The names of the parts are matched with their case, so "QAT" is refused although "qat"
    // works.
    EXPECT_EQ(error("tools.customizeRibbon", json{{"reset", "QAT"}}),
              "bad parameters: `reset` is true, \"ribbon\" or \"qat\"");

    // The steps of one call run in a fixed order, adding before moving. Bold is appended at index
    // 3 and can then be moved, and a move of -9 stops at the front.
    r = s.run("tools.customizeRibbon",
              json{{"qatAdd", "format.bold"}, {"qatMove", {{"command", "format.bold"}, {"by", -9}}}});
    ASSERT_TRUE(r);
    EXPECT_EQ((*r)["qat"], json({"format.bold", "file.save", "edit.undo", "edit.redo"}));
    EXPECT_EQ((*r)["added"], true);
    r = s.run("tools.customizeRibbon", json{{"qatRemove", "edit.find"}});
    EXPECT_EQ((*r)["removed"], false);
    EXPECT_EQ(error("tools.customizeRibbon", json{{"qatAdd", "no.such"}}), "bad parameters: unknown command `no.such`");

    // A replaced layout stays when a later step fails.
    json layout = {{"qat", {"edit.undo", "no.such"}}};
    EXPECT_NE(error("tools.customizeRibbon", json{{"layout", layout}, {"hide", "Nowhere"}}).find("Nowhere"),
              std::string::npos);
    // The unknown command in the layout is left out and does not fail the call; "edit.undo" alone
    // remains.
    EXPECT_EQ(s.ribbon.effective_qat(), std::vector<std::string>{"edit.undo"});
    // A named reset puts back that part alone.
    ASSERT_TRUE(s.run("tools.customizeRibbon", json{{"hide", "Mailings"}, {"qatAdd", "format.bold"}}));
    r = s.run("tools.customizeRibbon", json{{"reset", "qat"}});
    ASSERT_TRUE(r) << r.error().message();
    EXPECT_EQ((*r)["qat"], json({"file.save", "edit.undo", "edit.redo"}));
    // The hidden tab must survive a reset of the toolbar; the mirrored check below has the
    // toolbar's extra button survive a reset of the ribbon.
    EXPECT_FALSE(s.ribbon.tabs.empty());
    ASSERT_TRUE(s.run("tools.customizeRibbon", json{{"qatAdd", "format.bold"}}));
    r = s.run("tools.customizeRibbon", json{{"reset", "ribbon"}});
    ASSERT_TRUE(r) << r.error().message();
    EXPECT_TRUE(s.ribbon.tabs.empty());
    EXPECT_EQ((*r)["qat"], json({"file.save", "edit.undo", "edit.redo", "format.bold"}));
    r = s.run("tools.customizeRibbon", json{{"reset", true}});
    EXPECT_EQ((*r)["qat"], json({"file.save", "edit.undo", "edit.redo"}));
    EXPECT_TRUE(s.ribbon.tabs.empty());
    // Still the one request from the first call: calls that carry a step, even a failing one, do
    // not open the dialog.
    EXPECT_EQ(s.ui_requests.size(), 1u);
    EXPECT_TRUE(s.undo_stack.empty());
}

TEST_F(SettingsCommands, CustomizeKeyboardSteps) {
    // A false `reset` asks for nothing, so the dialog opens and the customisation comes back
    // empty.
    auto r = s.run("tools.customizeKeyboard", json{{"reset", false}});
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, json({{"custom", {{"assigned", json::object()}, {"removed", json::array()}}}}));
    ASSERT_EQ(s.ui_requests.size(), 1u);
    EXPECT_EQ(s.ui_requests[0].get(), json({{"open", "customizeKeyboard"}}));

    // Mod+B belongs to bold by default. Taking it for italic succeeds and names the command that
    // lost it.
    r = s.run("tools.customizeKeyboard", json{{"assign", {{"command", "format.italic"}, {"key", "Mod+B"}}}});
    ASSERT_TRUE(r) << r.error().message();
    EXPECT_EQ((*r)["replaced"], "format.bold");
    r = s.run("tools.customizeKeyboard", json{{"key", "Mod+B"}});
    EXPECT_EQ((*r)["assignedTo"], "format.italic");
    r = s.run("tools.customizeKeyboard", json{{"remove", {{"command", "format.underline"}, {"key", "Mod+U"}}}});
    EXPECT_EQ((*r)["removed"], true);
    EXPECT_EQ((*r)["custom"]["removed"], json({"Mod+B", "Mod+U"}));  // Mod+B went over to italic
    // The reset clears all customisations and not just bold's, which the comparison with an empty
    // key map proves: the removed Mod+U is back too. The command only chooses whose keys are
    // reported.
    r = s.run("tools.customizeKeyboard", json{{"reset", true}, {"command", "format.bold"}});
    EXPECT_EQ((*r)["keys"], json({"Mod+B"}));
    EXPECT_EQ(s.keymap, KeyMap{});

    EXPECT_EQ(error("tools.customizeKeyboard", json{{"assign", {{"key", "F2"}}}}),
              "bad parameters: `command` (string) is required");
    EXPECT_EQ(error("tools.customizeKeyboard", json{{"key", ""}}),
              "bad parameters: `` isn't a key (e.g. Mod+Shift+K, Alt+F7, F2)");
    EXPECT_EQ(error("tools.customizeKeyboard", json{{"command", "no.such"}}),
              "bad parameters: unknown command `no.such`");
    EXPECT_EQ(s.ui_requests.size(), 1u);
}

}  // namespace

TEST(DictionaryList, NamesEachLanguageByItsCode) {
    using proof::ProofLang;
    const std::pair<ProofLang, const char*> langs[] = {
        {ProofLang::English, "en"},    {ProofLang::Polish, "pl"},  {ProofLang::Bulgarian, "bg"},
        {ProofLang::Portuguese, "pt"}, {ProofLang::Italian, "it"}, {ProofLang::Croatian, "hr"},
        {ProofLang::Turkish, "tr"},    {ProofLang::Russian, "ru"}, {ProofLang::None, ""},
    };
    std::vector<std::pair<ProofLang, std::optional<std::filesystem::path>>> found;
    // Russian stands for a language without a file. The other paths carry the byte FF, which is
    // never valid UTF-8; the JSON library throws by default when it writes such a string, so the
    // listing has to replace the byte first.
    for (const auto& [lang, code] : langs)
        found.emplace_back(lang, lang == ProofLang::Russian
                                     ? std::optional<std::filesystem::path>()
                                     : std::filesystem::path(std::string("/dicts/") + code + "\xff.dic"));
    const json list = cmd::options::detail::dictionary_list(found);
    ASSERT_EQ(list.size(), std::size(langs));
    // Entries are compared by index, so the listing must keep the order of the search.
    for (std::size_t i = 0; i < std::size(langs); ++i) {
        EXPECT_EQ(list[i]["language"], langs[i].second) << i;
        if (langs[i].first == ProofLang::Russian)
            EXPECT_TRUE(list[i]["file"].is_null());
        else  // the path as text, an invalid byte replaced
            EXPECT_EQ(list[i]["file"], std::string("/dicts/") + langs[i].second + "\xEF\xBF\xBD.dic") << i;
    }
    EXPECT_TRUE(cmd::options::detail::dictionary_list({}).empty());
}
