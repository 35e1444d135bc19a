/*
 * Exercises the ribbon layout from its helpers upwards: cleaning and comparing names, shifting
 * list items, reading and writing JSON, then editing tabs, groups and the quick access toolbar. An
 * untouched layout has an empty `tabs` and no value in `qat`, and the effective getters supply the
 * defaults in their place. The first real edit stores the full default list with the change in it,
 * and a tab list that is back at the default arrangement becomes empty again, which several tests
 * check at their end. The editing tests get a fresh layout and registry each, but the steps inside
 * one test build on each other, so their order matters.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/command.hpp"
#include "engine/settings/ribbon.hpp"
#include "engine/settings/ribbon_internal.hpp"

using namespace quirewell::engine;
using nlohmann::json;

namespace {

// Keeps the order of the tabs, so a comparison checks the arrangement too. Flags and groups are
// left out and need checks of their own.
std::vector<std::string> names(const std::vector<TabEntry>& tabs) {
    std::vector<std::string> out;
    for (const auto& t : tabs) out.push_back(t.name);
    return out;
}

// The order matters as well as the names: tests below use index 0 for Home, 7 for Review and 12
// for the first tab added after the built-in ones.
const std::vector<std::string> kDefault = {"Home",     "Insert", "Draw", "Design",    "Layout", "References",
                                           "Mailings", "Review", "View", "Developer", "Zotero", "Help"};

// Control characters are dropped rather than turned into blanks, blanks at both ends are trimmed,
// and a name with nothing left is refused with an empty optional.
TEST(RibbonNames, CleanName) {
    struct Case {
        std::string in;
        const char* out;  // nullptr: refused
    };
    // Some literals are split after a hex escape because the escape takes in every hex digit that
    // follows: in one piece, the "b" after \x85 would become part of the number.
    const Case cases[] = {
        {" \tMy\nTab", "MyTab"},
        {"", nullptr},
        {"a\xC2\x85"
         "b",
         "ab"},  // U+0085 is a control character
        {"  \xC3\x9C"
         "ber  ",
         "\xC3\x9C"
         "ber"},
    };
    for (const auto& c : cases) {
        auto got = ribbon::clean_name(c.in);
        if (c.out) {
            // Must be an ASSERT: it ends the test before the next line would dereference an empty
            // optional.
            ASSERT_TRUE(got.has_value()) << c.in;
            EXPECT_EQ(*got, c.out);
        } else {
            EXPECT_FALSE(got.has_value()) << c.in;
        }
    }
    EXPECT_FALSE(ribbon::clean_name("   ").has_value());
    EXPECT_FALSE(ribbon::clean_name("\x01\t\x7F").has_value());
    // A name that is too long is cut to 64 characters, not refused.
    EXPECT_EQ(ribbon::clean_name(std::string(100, 'x')), std::string(64, 'x'));
    // 63 letters, a blank, then more: the 64th kept character is the blank, trimmed away.
    EXPECT_EQ(ribbon::clean_name(std::string(63, 'a') + " bcd"), std::string(63, 'a'));
    // Control characters do not count towards the 64.
    EXPECT_EQ(ribbon::clean_name("\x01\x02" + std::string(64, 'z') + "q"), std::string(64, 'z'));
    // Characters, not bytes.
    std::string accents;
    // In UTF-8 each "é" takes two bytes, so the 64 that are kept fill 128 bytes; a cut at 64 bytes
    // would leave 32 of them.
    for (int i = 0; i < 70; ++i) accents += "é";
    std::string expect;
    for (int i = 0; i < 64; ++i) expect += "é";
    EXPECT_EQ(ribbon::clean_name(accents), expect);
}

TEST(RibbonNames, SameAndDefaults) {
    EXPECT_TRUE(ribbon::same("review", "Review"));
    // The comparison does not trim, so a name has to be cleaned before it is compared.
    EXPECT_FALSE(ribbon::same("Review ", "Review"));
    // Lower-casing leaves "ß" as one letter, so "straße" is compared with "strasse" and differs.
    EXPECT_FALSE(ribbon::same("Straße", "STRASSE"));  // lower-casing, not case folding
    EXPECT_TRUE(ribbon::same("ÉTÉ", "été"));
    auto tabs = ribbon::default_tabs();
    EXPECT_EQ(names(tabs), kDefault);
    for (const auto& t : tabs) EXPECT_TRUE(!t.custom && !t.hidden && t.groups.empty());
}

// The item at `i` moves by `step`, stops at either end of the list, and the others close up. An
// index past the end, such as 4 in a list of four, changes nothing.
TEST(RibbonShift, MovesWithinBounds) {
    struct Case {
        std::size_t i;
        int64_t step;
        std::vector<int> out;
    };
    // The extreme steps guard the arithmetic: 1 + INT64_MAX does not fit in int64_t, yet the item
    // must simply land at the end.
    const Case cases[] = {{0, 1, {2, 1, 3, 4}},         {3, -1, {1, 2, 4, 3}}, {1, INT64_MAX, {1, 3, 4, 2}},
                          {2, INT64_MIN, {3, 1, 2, 4}}, {4, 1, {1, 2, 3, 4}},  {1, 0, {1, 2, 3, 4}}};
    for (const auto& c : cases) {
        std::vector<int> v{1, 2, 3, 4};
        ribbon::shift(v, c.i, c.step);
        EXPECT_EQ(v, c.out) << c.i << " by " << c.step;
    }
}

TEST(RibbonJson, UntouchedLayout) {
    RibbonLayout untouched;
    EXPECT_EQ(untouched.to_json().dump(), "{}");
    // Input of the wrong shape reads as the untouched layout instead of failing, whether the whole
    // value or just `tabs` is wrong.
    for (const char* in : {"{}", "null", "[1]", R"({"tabs": "Home"})"}) {
        EXPECT_EQ(RibbonLayout::from_value(json::parse(in)), untouched) << in;
    }
    // A list that spells out the default arrangement is reduced to the untouched state, so the two
    // compare equal.
    json tabs = json::array();
    for (const auto& n : kDefault) tabs.push_back({{"name", n}});
    EXPECT_EQ(RibbonLayout::from_value(json{{"tabs", tabs}}), untouched);
    EXPECT_EQ(names(untouched.effective_tabs()), kDefault);
    EXPECT_EQ(untouched.effective_qat(), (std::vector<std::string>{"file.save", "edit.undo", "edit.redo"}));
}

TEST(RibbonJson, ReadingFillsInMissingBuiltinTabs) {
    // Review is listed alone, so the six tabs before it and the four after it are filled in around
    // it, and the custom tab ends up behind Help.
    auto l =
        RibbonLayout::from_value(json::parse(R"({"tabs": [{"name": "Review"}, {"name": "Mine", "custom": true}]})"));
    EXPECT_EQ(names(l.tabs),
              (std::vector<std::string>{"Home", "Insert", "Draw", "Design", "Layout", "References", "Mailings",
                                        "Review", "View", "Developer", "Zotero", "Help", "Mine"}));
    // Entries that are dropped: "File", which is neither built in nor marked custom; "HOME", which
    // clashes with a built-in tab; the second "notes", since the first one wins; and "table
    // design", a name custom tabs can't take although it is not among the twelve. The lower-case
    // "home" does not place Home after Insert.
    auto odd = RibbonLayout::from_value(json::parse(
        R"({"tabs": [{"name": "Insert"}, {"name": "home"}, {"name": "File"}, {"name": "HOME", "custom": true},
                     {"name": "Notes", "custom": true}, {"name": "notes", "custom": true, "hidden": true},
                     {"name": "table design", "custom": true}]})"));
    EXPECT_EQ(names(odd.tabs),
              (std::vector<std::string>{"Home", "Insert", "Draw", "Design", "Layout", "References", "Mailings",
                                        "Review", "View", "Developer", "Zotero", "Help", "Notes"}));
}

TEST(RibbonJson, GroupsCommandsAndToolbar) {
    // Names are cleaned before they are matched, so " Home " is Home. A `hidden` that is not a
    // boolean counts as false. Repeated, empty and non-string commands are dropped, as are the
    // group "MINE", which repeats "Mine", and the group with a blank name.
    auto l = RibbonLayout::from_value(json::parse(R"({
        "tabs": [{"name": " Home ", "hidden": "yes", "groups": [
            {"name": "Mine", "commands": ["format.bold", "format.bold", "", 7, "edit.undo"]},
            {"name": "MINE", "commands": []},
            {"name": "  "},
            {"name": "Other"}]}],
        "qat": []})"));
    ASSERT_EQ(l.tabs.size(), 12u);
    EXPECT_FALSE(l.tabs[0].hidden);
    ASSERT_EQ(l.tabs[0].groups.size(), 2u);
    EXPECT_EQ(l.tabs[0].groups[0].commands, (std::vector<std::string>{"format.bold", "edit.undo"}));
    EXPECT_EQ(l.tabs[0].groups[1].name, "Other");
    // An empty toolbar differs from an absent one: the user's empty list must stay empty and not
    // fall back to the three default commands.
    ASSERT_TRUE(l.qat.has_value());
    EXPECT_TRUE(l.effective_qat().empty());
    // Flags that are off and empty group lists of a tab are left out, but the empty `qat` is
    // written, or it would be read back as the default. The keys are not in alphabetical order, so
    // the exact text also pins their order.
    EXPECT_EQ(l.to_json().dump(),
              R"({"tabs":[{"name":"Home","groups":[{"name":"Mine","commands":["format.bold","edit.undo"]},)"
              R"({"name":"Other","commands":[]}]},{"name":"Insert"},{"name":"Draw"},{"name":"Design"},)"
              R"({"name":"Layout"},{"name":"References"},{"name":"Mailings"},{"name":"Review"},{"name":"View"},)"
              R"({"name":"Developer"},{"name":"Zotero"},{"name":"Help"}],"qat":[]})");
    EXPECT_EQ(RibbonLayout::from_value(json::parse(l.to_json().dump())), l);
    // A `qat` that is not an array counts as absent.
    EXPECT_FALSE(RibbonLayout::from_value(json::parse(R"({"qat": "file.save"})")).qat.has_value());
}

TEST(RibbonJson, LimitsOnReading) {
    json qat = json::array();
    for (int i = 0; i < 250; ++i) qat.push_back("c" + std::to_string(i));
    // One character over the accepted length. The limit of 200 applies to the entries read, not to
    // those kept: c0 to c199 are looked at and this one is dropped, which leaves 199. The ids need
    // not be known commands at this stage.
    qat[3] = std::string(129, 'x');
    auto l = RibbonLayout::from_value(json{{"qat", qat}});
    ASSERT_TRUE(l.qat.has_value());
    EXPECT_EQ(l.qat->size(), 199u);
    json tabs = json::array();
    for (int i = 0; i < 70; ++i) tabs.push_back({{"name", "T" + std::to_string(i)}, {"custom", true}});
    auto many = RibbonLayout::from_value(json{{"tabs", tabs}});
    // Reading takes 64 of the 70 custom tabs and adds the twelve built-in ones on top, so a layout
    // that was read can exceed the 64 tabs at which new_tab stops.
    EXPECT_EQ(many.tabs.size(), 12u + 64u);
}

class RibbonEdit : public ::testing::Test {
protected:
    // The id is passed on as a view, so its characters must outlive the record. Literals do; ids
    // built at run time need storage of their own.
    static CommandSpec rec(std::string_view id) { return CommandSpec{id, id, "", "", "{}", always, nullptr, false}; }
    Registry reg{{rec("file.save"), rec("edit.undo"), rec("edit.redo"), rec("format.bold"), rec("format.italic")}};
    RibbonLayout l;
};

TEST_F(RibbonEdit, HidingAndShowingABuiltinTab) {
    ASSERT_TRUE(l.set_hidden("Review", true).has_value());
    // Hiding one tab stores all twelve, since the list holds the whole arrangement.
    ASSERT_EQ(l.tabs.size(), 12u);
    EXPECT_TRUE(l.tabs[7].hidden);
    EXPECT_EQ(l.to_json()["tabs"][7].dump(), R"({"name":"Review","hidden":true})");
    ASSERT_TRUE(l.set_hidden("Review", false).has_value());
    // With the flag off again the list equals the default, so it is emptied.
    EXPECT_TRUE(l.tabs.empty());
    auto file = l.set_hidden("File", true);
    ASSERT_FALSE(file.has_value());
    EXPECT_EQ(file.error().text(), "no tab `File`");
}

TEST_F(RibbonEdit, NewTabsTakeUniqueNames) {
    EXPECT_EQ(l.new_tab(std::nullopt, std::nullopt), "New Tab");
    EXPECT_EQ(l.new_tab(std::nullopt, std::nullopt), "New Tab 2");
    EXPECT_EQ(l.new_tab(std::nullopt, std::nullopt), "New Tab 3");
    ASSERT_EQ(l.tabs.size(), 15u);
    EXPECT_EQ(l.tabs[12].name, "New Tab");
    EXPECT_TRUE(l.tabs[12].custom);
    ASSERT_EQ(l.tabs[12].groups.size(), 1u);
    EXPECT_EQ(l.tabs[12].groups[0].name, "New Group");
    // Names are compared without regard to case, so "home" clashes with Home and gets the first
    // free number, starting at 2.
    EXPECT_EQ(l.new_tab("home", std::nullopt), "home 2");
    // The second argument names the tab to insert after; without it the tab goes to the end.
    EXPECT_EQ(l.new_tab("Notes", "Home"), "Notes");
    EXPECT_EQ(l.tabs[1].name, "Notes");
    EXPECT_EQ(l.new_tab("notes", std::nullopt), "notes 2");
    EXPECT_EQ(l.new_tab("  \x01 ", std::nullopt).error().text(), "a tab needs a name");
    EXPECT_EQ(l.new_tab("X", "Nowhere").error().text(), "no tab `Nowhere`");
}

TEST_F(RibbonEdit, TooManyTabs) {
    // Here the built-in tabs count towards the limit: 12 + 52 = 64.
    for (int i = 0; i < 52; ++i) ASSERT_TRUE(l.new_tab(std::nullopt, std::nullopt).has_value()) << i;
    EXPECT_EQ(l.tabs.size(), 64u);
    EXPECT_EQ(l.new_tab(std::nullopt, std::nullopt).error().text(), "too many tabs");
}

TEST_F(RibbonEdit, GroupsAndCommands) {
    EXPECT_EQ(l.new_group("Home", std::nullopt), "New Group");
    EXPECT_EQ(l.new_group("Home", "new group"), "new group 2");
    EXPECT_EQ(l.new_group("Nowhere", std::nullopt).error().text(), "no tab `Nowhere`");
    EXPECT_EQ(l.new_group("Home", " ").error().text(), "a group needs a name");

    EXPECT_EQ(l.add(reg, "Home", "New Group", "format.bold", std::nullopt), true);
    // A command the group already has is neither added again nor moved behind the given one; false
    // reports that nothing changed.
    EXPECT_EQ(l.add(reg, "Home", "New Group", "format.bold", "edit.undo"), false);
    EXPECT_EQ(l.add(reg, "Home", "New Group", "edit.undo", "missing.one"), true);  // appended
    // Goes right behind format.bold: bold, undo becomes bold, italic, undo.
    EXPECT_EQ(l.add(reg, "Home", "New Group", "format.italic", "format.bold"), true);
    EXPECT_EQ(l.tabs[0].groups[0].commands, (std::vector<std::string>{"format.bold", "format.italic", "edit.undo"}));
    // Both the tab and the command are unknown; the error shows that the command is checked first.
    EXPECT_EQ(l.add(reg, "Nowhere", "x", "no.cmd", std::nullopt).error().text(), "unknown command `no.cmd`");
    EXPECT_EQ(l.add(reg, "Home", "Missing", "edit.undo", std::nullopt).error().text(),
              "tab `Home` has no custom group `Missing`");

    ASSERT_TRUE(l.move_by("Home", "New Group", "edit.undo", -10).has_value());
    EXPECT_EQ(l.tabs[0].groups[0].commands.front(), "edit.undo");
    EXPECT_EQ(l.move_by("Home", "New Group", "file.save", 1).error().text(), "`New Group` doesn't have `file.save`");
    EXPECT_EQ(l.remove("Home", "New Group", "file.save").error().text(), "`New Group` doesn't have `file.save`");
    ASSERT_TRUE(l.remove("Home", "New Group", "edit.undo").has_value());
    ASSERT_TRUE(l.rename("Home", "new group 2", "Second").has_value());
    // The new name is cleaned before the comparison, and the message quotes the cleaned form.
    EXPECT_EQ(l.rename("Home", "Second", " NEW GROUP ").error().text(), "`Home` already has a group named `NEW GROUP`");
    // A group does not clash with itself, so a change of case alone is allowed.
    EXPECT_EQ(l.rename("Home", "Second", "second"), "second");
    ASSERT_TRUE(l.remove("Home", "second", std::nullopt).has_value());
    ASSERT_TRUE(l.remove("Home", "New Group", std::nullopt).has_value());
    EXPECT_TRUE(l.tabs.empty());  // back to the default arrangement
}

TEST_F(RibbonEdit, GroupLimit) {
    std::vector<std::string> ids;
    std::vector<CommandSpec> recs;
    for (int i = 0; i < 201; ++i) ids.push_back("c." + std::to_string(i));
    // Runs after `ids` is complete: growing that vector moves its strings, and views taken earlier
    // would dangle.
    for (const auto& id : ids) recs.push_back(rec(id));
    Registry big(recs);
    ASSERT_TRUE(l.new_group("Help", "G").has_value());
    for (int i = 0; i < 200; ++i) ASSERT_EQ(l.add(big, "Help", "G", ids[i], std::nullopt), true) << i;
    EXPECT_EQ(l.add(big, "Help", "G", ids[200], std::nullopt).error().text(), "too many commands in this group");
}

TEST_F(RibbonEdit, QuickAccessToolbarLimit) {
    std::vector<std::string> ids;  // the records name their ids without owning them
    for (int i = 0; i < 198; ++i) ids.push_back("c." + std::to_string(i));
    std::vector<CommandSpec> recs;
    for (const auto& id : ids) recs.push_back(rec(id));
    Registry big(recs);
    // The three default commands and 197 more make 200; the 201st is refused and changes nothing.
    for (int i = 0; i < 197; ++i) ASSERT_EQ(l.qat_add(big, ids[i], std::nullopt), true) << i;
    // The first addition stored the default commands together with the new one, so `qat` holds a
    // value here.
    EXPECT_EQ(l.qat->size(), 200u);
    EXPECT_EQ(l.qat_add(big, ids[197], std::nullopt).error().text(), "the Quick Access Toolbar is full");
    EXPECT_EQ(l.qat->size(), 200u);
    EXPECT_EQ(l.qat_add(big, "c.0", std::nullopt), false) << "already there: no refusal";
}

TEST_F(RibbonEdit, RemovingAndRenamingTabs) {
    ASSERT_EQ(l.new_tab("Mine", "Insert"), "Mine");
    EXPECT_EQ(l.remove("Insert", std::nullopt, std::nullopt).error().text(),
              "`Insert` is a built-in tab: hide it instead");
    EXPECT_EQ(l.rename("Insert", std::nullopt, "Other").error().text(),
              "`Insert` is a built-in tab and keeps its name");
    EXPECT_EQ(l.rename("Mine", std::nullopt, "view").error().text(), "there is already a tab named `view`");
    // This name is refused although no tab in the list has it.
    EXPECT_EQ(l.rename("Mine", std::nullopt, "chart design").error().text(),
              "there is already a tab named `chart design`");
    EXPECT_EQ(l.rename("Mine", std::nullopt, "  ").error().text(), "the new name is empty");
    EXPECT_EQ(l.rename("Mine", std::nullopt, "MINE"), "MINE");
    ASSERT_TRUE(l.new_tab("Theirs", std::nullopt).has_value());
    EXPECT_EQ(l.rename("Theirs", std::nullopt, "mine").error().text(), "there is already a tab named `mine`");
    ASSERT_TRUE(l.remove("MINE", std::nullopt, std::nullopt).has_value());
    ASSERT_TRUE(l.remove("Theirs", std::nullopt, std::nullopt).has_value());
    EXPECT_TRUE(l.tabs.empty());
}

TEST_F(RibbonEdit, MovingTabs) {
    ASSERT_TRUE(l.move_by("View", std::nullopt, std::nullopt, -100).has_value());
    EXPECT_EQ(l.tabs.front().name, "View");
    ASSERT_TRUE(l.move_by("Home", std::nullopt, std::nullopt, 100).has_value());
    EXPECT_EQ(l.tabs.back().name, "Home");
    ASSERT_TRUE(l.move_by("Home", std::nullopt, std::nullopt, -100).has_value());
    // View stands at index 1, behind Home, so 7 steps bring it to index 8, its default place, and
    // the list is emptied.
    ASSERT_TRUE(l.move_by("View", std::nullopt, std::nullopt, 7).has_value());
    EXPECT_TRUE(l.tabs.empty());
}

TEST_F(RibbonEdit, QuickAccessToolbar) {
    EXPECT_EQ(l.qat_add(reg, "edit.undo", std::nullopt), false);
    // Calls that change nothing must not store a list, or the toolbar would stop following the
    // defaults.
    EXPECT_FALSE(l.qat.has_value());
    EXPECT_FALSE(l.qat_remove("format.bold"));
    EXPECT_FALSE(l.qat.has_value());
    EXPECT_TRUE(l.qat_remove("file.save"));
    EXPECT_EQ(*l.qat, (std::vector<std::string>{"edit.undo", "edit.redo"}));
    EXPECT_EQ(l.qat_add(reg, "format.bold", "edit.undo"), true);
    EXPECT_EQ(*l.qat, (std::vector<std::string>{"edit.undo", "format.bold", "edit.redo"}));
    ASSERT_TRUE(l.qat_move("edit.redo", -2).has_value());
    EXPECT_EQ(*l.qat, (std::vector<std::string>{"edit.redo", "edit.undo", "format.bold"}));
    EXPECT_EQ(l.qat_move("file.save", 1).error().text(), "`file.save` isn't on the Quick Access Toolbar");
    EXPECT_EQ(l.qat_add(reg, "no.cmd", std::nullopt).error().text(), "unknown command `no.cmd`");
}

TEST_F(RibbonEdit, RetainKnown) {
    l = RibbonLayout::from_value(json::parse(
        R"({"tabs": [{"name": "Home", "groups": [{"name": "G", "commands": ["gone", "format.bold"]}]}],
            "qat": ["gone", "edit.undo"]})"));
    // Reading keeps ids that no registry knows; this step removes them from groups and toolbar and
    // leaves the rest in order.
    l.retain_known(reg);
    EXPECT_EQ(l.tabs[0].groups[0].commands, (std::vector<std::string>{"format.bold"}));
    EXPECT_EQ(*l.qat, (std::vector<std::string>{"edit.undo"}));
    RibbonLayout untouched;
    // Even with no known commands, an absent toolbar stays absent and does not become an empty
    // one.
    untouched.retain_known(Registry{});
    EXPECT_FALSE(untouched.qat.has_value());
}

}  // namespace
