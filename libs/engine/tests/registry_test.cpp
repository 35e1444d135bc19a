/*
 * Pins the built command table to fixed values: its size, the position of chosen commands, their
 * texts and their default key chords. The tests read one shared registry, except for the lookup
 * test, which builds small ones of its own. Some numbers depend on each other: the 628 records are
 * asserted in two tests, and the 162 chords are counted once as a sum and once as distinct
 * physical keys. Adding, moving or rebinding a command therefore usually means changing several
 * tests together. The style test goes further and runs commands in a session to see how a locked
 * style refuses them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/cmd/records.hpp"
#include "engine/session.hpp"
#include "engine/settings/keymap.hpp"

// The default chords of one shortcut text, which the key map shows only merged.
namespace quirewell::engine::keymap::detail {
// This must agree with the definition it links to: another parameter type would declare a
// different overload, and the link would fail.
std::vector<std::string> default_chords(std::string_view shortcut);
}  // namespace quirewell::engine::keymap::detail

using namespace quirewell::engine;

namespace {

// Built on first use and kept until the program ends. Tests hold string views and pointers into
// its records, and one compares record addresses, so each call has to return the same object.
const Registry& reg() {
    static const Registry r = cmd::registry();
    return r;
}

TEST(Registry, HoldsEveryCommandOnceInItsFixedOrder) {
    const auto& recs = reg().records();
    ASSERT_EQ(recs.size(), 628u);
    // Positions count from 1, so the record is at index `pos - 1`: 628 is the last one,
    // `recs[627]`. The size assertion before the table keeps that index in range.
    struct At {
        std::size_t pos;
        const char* id;
    };
    // A record put in at position 50 would move "edit.pasteSpecial" from 74 to 75, and every later
    // entry of this table with it. New records at the very end leave these places alone and change
    // only the size.
    const At places[] = {{1, "text.insert"},
                         {22, "caret.left"},
                         {46, "select.column"},
                         {47, "edit.undo"},
                         {74, "edit.pasteSpecial"},
                         {75, "format.bold"},
                         {112, "font.add"},
                         {115, "format.phonetic"},
                         {116, "para.alignLeft"},
                         {173, "list.define"},
                         {177, "styles.inspectorClear"},
                         {178, "view.marks"},
                         {210, "outline.promoteToHeading1"},
                         {236, "insert.pageBreak"},
                         {269, "insert.equation"},
                         {290, "layout.margins"},
                         {307, "table.insertRowAbove"},
                         {342, "table.newStyle"},
                         {347, "table.resizeDrag"},
                         {348, "table.selectAt"},
                         {352, "review.newComment"},
                         {379, "file.rename"},
                         {402, "file.options"},
                         {403, "text.overtype"},
                         {404, "design.theme"},
                         {414, "references.toc"},
                         {425, "view.fieldCodes"},
                         {434, "mailings.start"},
                         {453, "references.sources"},
                         {465, "references.markEntry"},
                         {468, "picture.size"},
                         {508, "insert.smartArt"},
                         {517, "insert.chart"},
                         {523, "draw.select"},
                         {540, "insert.canvas"},
                         {545, "insert.zuvaArt"},
                         {551, "shape.connect"},
                         {552, "edit.repeat"},
                         {595, "tools.templates"},
                         {603, "review.restrict"},
                         {604, "review.readAloud"},
                         {613, "developer.richText"},
                         {628, "developer.removeControl"}};
    for (const auto& at : places) EXPECT_EQ(recs[at.pos - 1].id, at.id) << "position " << at.pos;

    std::set<std::string_view> ids;
    for (const auto& r : recs) EXPECT_TRUE(ids.insert(r.id).second) << "duplicate id " << r.id;
    // Compares addresses, not contents: `get` has to return the record in the list itself. Where
    // an id occurs twice, `get` returns the later record, so the earlier one would fail here too.
    for (const auto& r : recs) EXPECT_EQ(reg().get(r.id), &r);
}

// The style commands meet formatting protection with the style they name: the quick styles their
// own, the others the one in their "style" argument.
TEST(Registry, StyleCommandsNameTheStyleTheyApply) {
    // The run below passes "Quote" as the style argument to all six commands. The expected names
    // of "para.normal" and the headings differ from it, which shows that these commands ignore the
    // argument.
    const std::map<std::string_view, std::string_view> applied = {
        {"para.style", "Quote"},       {"format.charStyle", "Quote"}, {"para.normal", "Normal"},
        {"para.heading1", "Heading1"}, {"para.heading2", "Heading2"}, {"para.heading3", "Heading3"},
    };
    for (const auto& [id, style] : applied) {
        SCOPED_TRACE(std::string(id));
        doc::Document d = doc::Document::from_text("one two");
        // Only the expected style is locked and every other one is unlocked, so a command that
        // checked the wrong style would not give the expected refusal.
        for (auto& st : d.styles.styles.mut()) st.locked = st.id == style;
        // If the new document has no style with this id, nothing was locked by the loop; a minimal
        // locked style is added so that there is one to meet.
        if (std::none_of(d.styles.styles.begin(), d.styles.styles.end(), [](const auto& st) { return st.locked; })) {
            doc::styles::Style own;
            own.id = std::string(style);
            own.name = std::string(style);
            own.locked = true;
            d.styles.styles.mut().push_back(own);
        }
        // Editing protection is "none" and only the formatting limit is on, so that the refusal
        // comes from the locked style.
        d.settings.protection = "none";
        d.settings.protectFormatting = true;
        Session s{std::move(d)};
        const auto r = s.run(id, nlohmann::json{{"style", "Quote"}});
        // The assertion has to come before `error()`, which is there to read only after a failed
        // run. For "para.heading1" the message names "Heading1", although the argument says
        // "Quote".
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().message(), "not available: " + std::string(id) + ": the style \"" + std::string(style) +
                                           "\" is locked in this document");
    }
}

// The totals check each other: 114 records with one chord, 21 with two and 2 with three make 137
// records with a shortcut, and 114 + 42 + 6 = 162 chords. So no shortcut text yields zero chords
// or more than three.
TEST(Registry, TotalsOfTheFinishedTable) {
    std::size_t changing = 0, with_shortcut = 0, chords = 0, always_count = 0;
    std::map<std::size_t, std::size_t> by_chord_count;
    for (const auto& r : reg().records()) {
        changing += r.changes;
        // Compares the function's address. A record with its own test counts as conditional even
        // if that test would return true; 628 - 494 leaves 134 of them.
        if (r.enabled == &always) ++always_count;
        if (r.shortcut.empty()) continue;
        ++with_shortcut;
        auto n = keymap::detail::default_chords(r.shortcut).size();
        chords += n;
        ++by_chord_count[n];
    }
    EXPECT_EQ(changing, 395u);
    EXPECT_EQ(with_shortcut, 137u);
    EXPECT_EQ(chords, 162u);
    EXPECT_EQ(by_chord_count[1], 114u);
    EXPECT_EQ(by_chord_count[2], 21u);
    EXPECT_EQ(by_chord_count[3], 2u);
    EXPECT_EQ(always_count, 494u);
}

TEST(Registry, EveryDefaultShortcutIsAChordAndNoChordIsShared) {
    std::map<std::string, std::string_view> owner;
    for (const auto& r : reg().records()) {
        if (r.shortcut.empty()) continue;
        std::string_view rest = r.shortcut;
        std::size_t pieces = 1;
        // Counts the alternatives in the text independently of the parser: one more than the
        // number of " / " separators. The spaces belong to the separator, so a slash used as a key
        // does not split. A piece the parser drops makes the two counts differ.
        for (auto p = rest.find(" / "); p != std::string_view::npos; p = rest.find(" / ", p + 3)) ++pieces;
        auto chords = keymap::detail::default_chords(r.shortcut);
        EXPECT_EQ(chords.size(), pieces) << r.id << " has a default chord that does not read: " << r.shortcut;
        for (const auto& c : chords) {
            // `emplace` leaves an existing entry as it is, so on a clash `it` still names the
            // first owner and the message can show both commands. A chord listed twice by one
            // record fails as well.
            auto [it, fresh] = owner.emplace(c, r.id);
            EXPECT_TRUE(fresh) << c << " belongs to " << it->second << " and " << r.id;
        }
    }
}

// On Linux the primary modifier "Mod" is the Control key and "Ctrl" is the Super key. The
// physical chords must stay distinct too, so that one key press never means two commands.
TEST(Registry, NoPhysicalChordIsSharedUnderTheLinuxModifierMapping) {
    // Each modifier is taken only from the front of what remains, so the four calls must follow
    // the order in which chords are spelled: Mod, Ctrl, Alt, Shift. "Ctrl+Shift+Up" loses "Ctrl+",
    // then "Shift+", and comes out as "Super+Shift+Up"; a chord without modifiers passes
    // unchanged.
    auto physical = [](const std::string& chord) {
        std::string out;
        std::string_view rest = chord;
        auto take = [&](std::string_view mod, std::string_view key) {
            if (rest.starts_with(mod)) {
                out += key;
                rest.remove_prefix(mod.size());
            }
        };
        take("Mod+", "Control+");
        take("Ctrl+", "Super+");
        take("Alt+", "Alt+");
        take("Shift+", "Shift+");
        return out + std::string(rest);
    };
    std::map<std::string, std::string_view> owner;
    for (const auto& r : reg().records()) {
        for (const auto& c : keymap::detail::default_chords(r.shortcut)) {
            std::string key = physical(c);
            auto [it, fresh] = owner.emplace(key, r.id);
            EXPECT_TRUE(fresh) << key << " is pressed for " << it->second << " and " << r.id;
        }
    }
    // The same 162 as the chord sum in TotalsOfTheFinishedTable: the mapping has merged no two
    // chords. It also shows that records with an empty shortcut, which this loop does not skip,
    // add nothing.
    EXPECT_EQ(owner.size(), 162u);
    // Both modifiers are in use, so the mapping matters: "Mod+Ctrl+F" is Control+Super+F.
    EXPECT_EQ(owner.at("Control+Super+F"), "view.fullScreen");
    EXPECT_EQ(owner.at("Super+Shift+Up"), "para.moveUp");
    EXPECT_EQ(owner.at("Control+Up"), "caret.paraUp");
}

TEST(Registry, BuiltinFindsTheRecordOfADefaultChord) {
    struct Case {
        const char* chord;
        const char* id;
    };
    // "F3" and "Mod+PageDown" both lead to "edit.findNext", so each alternative of a shortcut text
    // can be looked up by itself. Chords ending in punctuation, such as "Alt+=" and "Mod+Shift+,",
    // are covered too.
    const Case cases[] = {{"Mod+Alt+Shift+V", "edit.pasteText"},
                          {"F3", "edit.findNext"},
                          {"Mod+PageDown", "edit.findNext"},
                          {"Mod+Z", "edit.undo"},
                          {"Shift+Tab", "text.backTab"},
                          {"Alt+=", "insert.equation"},
                          {"Mod+F2", "file.print"},
                          {"Alt+Shift+9", "outline.showLevel9"},
                          {"Mod+Shift+,", "format.shrinkFont"},
                          {"Ctrl+Space", "format.resetChar"}};
    for (const auto& c : cases) {
        const CommandSpec* r = keymap::builtin(reg(), c.chord);
        // Stops the test before the null pointer would be read on the next line.
        ASSERT_NE(r, nullptr) << c.chord;
        EXPECT_EQ(r->id, c.id) << c.chord;
    }
    // The lookup does not reorder modifiers: with Alt before Shift the same keys find
    // "edit.pasteText" above, while this spelling finds nothing. Callers must pass chords in
    // canonical form.
    EXPECT_EQ(keymap::builtin(reg(), "Mod+Shift+Alt+V"), nullptr);  // not canonical
    EXPECT_EQ(keymap::builtin(reg(), "Mod+Ctrl+Alt+Shift+F24"), nullptr);
}

TEST(Registry, OwnRecordsCarryTheirTextsAndTests) {
    const CommandSpec* c = reg().get("shape.connect");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->title, "Connect Shapes");
    EXPECT_EQ(c->location, "Shape Format › Insert Shapes");
    EXPECT_TRUE(c->changes);
    EXPECT_NE(c->enabled, &always);
    // Only the beginning and the end of the long argument text are pinned, so the middle can be
    // reworded without touching this test.
    EXPECT_TRUE(c->args.starts_with(R"({"start"?: end, "end"?: end}  end: {"path")"));
    EXPECT_TRUE(c->args.ends_with("| null (unglue)"));

    const CommandSpec* t = reg().get("table.insertAt");
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->args.ends_with("the new row or column is selected)"));
    const CommandSpec* r = reg().get("edit.replaceAll");
    ASSERT_NE(r, nullptr);
    // In a raw string both backslashes are literal, so the argument text itself must contain two
    // of them before the 1.
    EXPECT_NE(r->args.find(R"(\\1 with wildcards)"), std::string_view::npos);
    const CommandSpec* o = reg().get("outline.showLevel4");
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->title, "Show Level 4");
    EXPECT_EQ(o->shortcut, "Alt+Shift+4");
}

// The records the registry holds itself: texts, default chord, change flag and enabled test.
TEST(Registry, OwnRecordsTable) {
    // `pos` counts from 1 as in the order test, and an empty `shortcut` means that the command has
    // no default chord.
    struct Own {
        std::size_t pos;
        const char* id;
        const char* title;
        const char* place;
        const char* shortcut;
        bool changes;
    };
    const Own own[] = {
        {46, "select.column", "Column Selection", "Editing › Selection", "Mod+Shift+F8", false},
        {74, "edit.pasteSpecial", "Paste Special", "Home › Clipboard › Paste", "Mod+Alt+V", true},
        {112, "font.add", "Add Font…", "Home › Font", "", false},
        {113, "font.list", "Added Fonts", "Home › Font", "", false},
        {114, "font.remove", "Remove Added Font", "Home › Font", "", false},
        {115, "format.phonetic", "Phonetic Guide", "Home › Font", "", true},
        {173, "list.define", "Define New Multilevel List", "Home › Paragraph › Multilevel List", "", true},
        {174, "list.get", "List Definition", "Home › Paragraph › Multilevel List", "", false},
        {175, "styles.inspector", "Style Inspector", "Home › Styles", "", false},
        {176, "styles.inspect", "Inspect Styles at Selection", "Home › Styles › Style Inspector", "", false},
        {177, "styles.inspectorClear", "Clear Formatting Level", "Home › Styles › Style Inspector", "", true},
        {342, "table.newStyle", "New Table Style", "Table Design › Table Styles", "", true},
        {343, "table.modifyStyle", "Modify Table Style", "Table Design › Table Styles", "", true},
        {344, "table.deleteStyle", "Delete Table Style", "Table Design › Table Styles", "", true},
        {345, "table.draw", "Draw Table", "Insert › Tables", "", true},
        {346, "table.eraser", "Eraser", "Table Layout › Draw", "", true},
        {347, "table.resizeDrag", "Resize Table by Dragging", "Table Layout › Cell Size", "", true},
        {402, "file.options", "Options", "File", "", false},
        {403, "text.overtype", "Overtype", "File › Options › Advanced", "", false},
        {465, "references.markEntry", "Mark Entry", "References › Index", "", true},
        {466, "references.index", "Insert Index", "References › Index", "", true},
        {467, "references.updateIndex", "Update Index", "References › Index", "", true},
        {551, "shape.connect", "Connect Shapes", "Shape Format › Insert Shapes", "", true},
        {603, "review.restrict", "Restrict Editing", "Review › Protect", "", true},
    };
    const auto& recs = reg().records();
    ASSERT_EQ(recs.size(), 628u);
    for (const auto& o : own) {
        const CommandSpec& r = recs[o.pos - 1];
        EXPECT_EQ(r.id, o.id) << "position " << o.pos;
        EXPECT_EQ(r.title, o.title) << o.id;
        EXPECT_EQ(r.location, o.place) << o.id;
        EXPECT_EQ(r.shortcut, o.shortcut) << o.id;
        EXPECT_EQ(r.changes, o.changes) << o.id;
        // Both sides are booleans: every row must use `always`, except "shape.connect", which must
        // not. A new row for a command with its own enabled test needs an exception here.
        EXPECT_EQ(r.enabled == &always, std::string_view(o.id) != "shape.connect") << o.id;
    }
}

TEST(Registry, LookupByIdRules) {
    Registry empty;
    EXPECT_EQ(empty.get("text.insert"), nullptr);
    // The records hold views of the strings passed in. Here these are literals, which outlive the
    // registry; temporary strings would leave the views dangling.
    auto rec = [](std::string_view id, std::string_view title) {
        return CommandSpec{id, title, "", "", "{}", always, nullptr, false};
    };
    // With two records of one id the list keeps both, while the lookup answers with the later:
    // "a.one" gives the title "second". Ids are matched exactly, so "a.ONE" is unknown and gives
    // null, as does any id in an empty registry.
    Registry twice({rec("a.one", "first"), rec("a.two", "other"), rec("a.one", "second")});
    EXPECT_EQ(twice.records().size(), 3u) << "the list keeps both records of a.one";
    ASSERT_NE(twice.get("a.one"), nullptr);
    EXPECT_EQ(twice.get("a.one")->title, "second");
    EXPECT_EQ(twice.get("a.ONE"), nullptr);
    EXPECT_EQ(twice.get("a.three"), nullptr);
}

}  // namespace
