/*
 * Tests how chord texts are put into canonical form and how a user's key map is laid over the
 * default shortcuts of a registry. The fixture tests change the map with assign, remove, reset and
 * retain_known, then look at it through resolve, which goes from chord to command, and keys_for,
 * which goes the other way. The map's state is its assigned chords and its removed ones, so
 * comparing it with an empty KeyMap shows that nothing was left behind. The last group checks the
 * JSON form, read leniently and written in canonical spelling.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/command.hpp"
#include "engine/settings/keymap.hpp"

using namespace quirewell::engine;
using nlohmann::json;

namespace {

// Modifiers come out in the order Mod, Ctrl, Alt, Shift however they were typed, repeats collapse
// into one, and key names take a fixed case.
TEST(ChordNormalize, AcceptedAndRefusedTexts) {
    struct Case {
        const char* in;
        const char* out;  // nullptr: no chord
    };
    // A final plus is the key itself when another plus stands before it: "Mod++" is Mod with the
    // plus key, while "Mod+" has no key at all. An empty piece in the middle is skipped, so
    // "Mod++Shift+A" gives "Mod+Shift+A". Function keys are read as numbers from 1 to 24 with
    // leading zeros ignored, and a bare F is the letter.
    const Case cases[] = {
        {"mod+shift+a", "Mod+Shift+A"},
        {"Shift+Alt+Mod+ctrl+x", "Mod+Ctrl+Alt+Shift+X"},
        {"Mod+Shift+Alt+V", "Mod+Alt+Shift+V"},
        {"  Alt+Backspace \t", "Alt+Backspace"},
        {"ctrl+pageup", "Ctrl+PageUp"},
        {"shift+tab", "Shift+Tab"},
        {"f1", "F1"},
        {"F05", "F5"},
        {"F24", "F24"},
        {"F25", nullptr},
        {"F0", nullptr},
        {"F", "F"},
        {"f", "F"},
        {"Mod++", "Mod++"},
        {"++", "+"},
        {"+", nullptr},
        {"Mod+", nullptr},
        {"Mod+-", "Mod+-"},
        {"Cmd+A", nullptr},
        {"Option+A", nullptr},
        {"Mod+, A", nullptr},
        {"Mod+Space bar", nullptr},
        {"Mod+Space", "Mod+Space"},
        {"Mod++Shift+A", "Mod+Shift+A"},
        {"mod+mod+a", "Mod+A"},
        {"Mod+ Shift+A", nullptr},  // pieces are not trimmed
        {"Mod+ß", "Mod+SS"},        // full Unicode upper case
        {"Alt+é", "Alt+É"},
        {"Mod+\xC2\xA0", nullptr},  // no-break space is white space
        {"Mod+\x7F", nullptr},
        {"", nullptr},
        {"   ", nullptr},
        {"Mod+Enterprise", nullptr},
        {"Mod+F1x", nullptr},
        {"Mod+F0001", "Mod+F1"},
        {"alt+INSERT", "Alt+Insert"},
        {"Mod+\xFF", nullptr},  // malformed UTF-8
    };
    for (const auto& c : cases) {
        auto got = keymap::normalize(c.in);
        if (c.out) {
            // Must be an ASSERT, because the next line dereferences the result.
            ASSERT_TRUE(got.has_value()) << "'" << c.in << "'";
            EXPECT_EQ(*got, c.out) << "'" << c.in << "'";
        } else {
            // The message is built only when the expectation fails, which is when there is a value
            // to dereference.
            EXPECT_FALSE(got.has_value()) << "'" << c.in << "' gave " << *got;
        }
    }
}

TEST(ChordNormalize, LengthLimitCountsBytesAfterTrimming) {
    std::string key = "F" + std::string(46, '0') + "1";  // 48 bytes: still a chord
    // With its four spaces the text is 52 bytes long, so it passes only if trimming comes before
    // the length test.
    EXPECT_EQ(keymap::normalize("  " + key + "  "), "F1");
    EXPECT_FALSE(keymap::normalize("F" + std::string(47, '0') + "1").has_value());  // 49 bytes
}

// A small registry whose default shortcuts exercise the key map's rules.
class KeyMapTest : public ::testing::Test {
protected:
    static CommandSpec rec(std::string_view id, std::string_view shortcut) {
        return CommandSpec{id, id, "", shortcut, "{}", always, nullptr, false};
    }
    // A slash separates several shortcuts of one command. a.odd lists a text that is no chord and
    // then one chord in two spellings, which leaves it a single key.
    Registry reg{{rec("a.bold", "Mod+B"), rec("a.find", "Mod+G / F3 / mod+pagedown"), rec("a.plain", ""),
                  rec("a.paste", "Mod+Shift+Alt+V"), rec("a.odd", "Cmd+X / Mod+Q / Mod+q"), rec("a.italic", "Mod+I")}};
    // GoogleTest builds a new fixture for each test, so each one starts with an empty map.
    KeyMap km;

    // Gives "-" when no command answers, so tests compare plain strings and a null result is never
    // dereferenced.
    std::string resolved(std::string_view chord) const {
        const CommandSpec* r = km.resolve(reg, chord);
        return r ? std::string(r->id) : std::string("-");
    }
};

TEST_F(KeyMapTest, EmptyMapUsesTheDefaults) {
    EXPECT_EQ(resolved("mod+b"), "a.bold");
    EXPECT_EQ(resolved(" Mod+PageDown "), "a.find");
    EXPECT_EQ(resolved("Mod+Alt+Shift+V"), "a.paste");
    EXPECT_EQ(resolved("Mod+Q"), "a.odd");
    EXPECT_EQ(resolved("Mod+K"), "-");
    EXPECT_EQ(resolved("not a chord"), "-");
    // Keys come in the order the shortcut lists them, in canonical spelling.
    EXPECT_EQ(km.keys_for(reg, "a.find"), (std::vector<std::string>{"Mod+G", "F3", "Mod+PageDown"}));
    EXPECT_EQ(km.keys_for(reg, "a.odd"), (std::vector<std::string>{"Mod+Q"}));  // repeat dropped
    EXPECT_TRUE(km.keys_for(reg, "a.plain").empty());
    EXPECT_TRUE(km.keys_for(reg, "no.such").empty());
}

TEST_F(KeyMapTest, AssigningOwnDefaultLeavesNoTrace) {
    // The outer result fails on bad input; the optional inside names the command that lost the
    // chord. Here nobody does, and the default already covers the chord, so nothing is stored.
    auto r = km.assign(reg, "a.bold", "mod+B");
    ASSERT_TRUE(r.has_value());
    EXPECT_FALSE(r->has_value());
    EXPECT_EQ(km, KeyMap{});
}

TEST_F(KeyMapTest, TakingAnotherCommandsDefaultAndRemovingIt) {
    auto r = km.assign(reg, "a.italic", "Mod+B");
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(*r, "a.bold");
    EXPECT_EQ(km.assigned.at("Mod+B"), "a.italic");
    // The default is switched off as well as overridden. This entry outlives the assignment, which
    // keeps a.bold from getting the chord back when a.italic gives it up below.
    EXPECT_TRUE(km.removed.contains("Mod+B"));
    EXPECT_EQ(resolved("Mod+B"), "a.italic");
    // Defaults are listed first, then the user's assignments.
    EXPECT_EQ(km.keys_for(reg, "a.italic"), (std::vector<std::string>{"Mod+I", "Mod+B"}));
    EXPECT_TRUE(km.keys_for(reg, "a.bold").empty());

    auto removed = km.remove(reg, "a.italic", "Mod+B");
    ASSERT_TRUE(removed.has_value());
    EXPECT_TRUE(*removed);
    EXPECT_EQ(resolved("Mod+B"), "-");  // the earlier default does not come back
    EXPECT_TRUE(km.removed.contains("Mod+B"));

    auto again = km.assign(reg, "a.bold", "Mod+B");  // the default assigned to its own command
    ASSERT_TRUE(again.has_value());
    EXPECT_FALSE(again->has_value());
    // Giving the chord back to its default owner clears the removed entry too, rather than adding
    // an assignment that repeats the default.
    EXPECT_EQ(km, KeyMap{});
    EXPECT_EQ(resolved("Mod+B"), "a.bold");
}

TEST_F(KeyMapTest, ReplacingAUserAssignmentReportsThePreviousHolder) {
    ASSERT_TRUE(km.assign(reg, "a.plain", "Mod+K").has_value());
    auto r = km.assign(reg, "a.bold", "mod+k");
    ASSERT_TRUE(r.has_value());
    // The holder reported here comes from the user's assignments, since Mod+K is nobody's default.
    EXPECT_EQ(*r, "a.plain");
    EXPECT_EQ(km.assigned.at("Mod+K"), "a.bold");
    EXPECT_FALSE(km.removed.contains("Mod+K"));  // no default to switch off
    auto same = km.assign(reg, "a.bold", "Mod+K");
    ASSERT_TRUE(same.has_value());
    EXPECT_FALSE(same->has_value());
    EXPECT_EQ(km.keys_for(reg, "a.bold"), (std::vector<std::string>{"Mod+B", "Mod+K"}));
}

// A chord held by another command and an unknown id both give a successful false. An unknown id is
// an error only for assign.
TEST_F(KeyMapTest, RemovingAChordTheCommandDoesNotHoldChangesNothing) {
    ASSERT_TRUE(km.assign(reg, "a.plain", "Mod+K").has_value());
    KeyMap before = km;
    auto r = km.remove(reg, "a.bold", "Mod+K");
    ASSERT_TRUE(r.has_value());
    EXPECT_FALSE(*r);
    auto unknown = km.remove(reg, "no.such", "Mod+B");
    ASSERT_TRUE(unknown.has_value());
    EXPECT_FALSE(*unknown);
    EXPECT_EQ(km, before);
}

TEST_F(KeyMapTest, RemovingADefaultSwitchesItOff) {
    auto r = km.remove(reg, "a.find", "f3");
    ASSERT_TRUE(r.has_value());
    EXPECT_TRUE(*r);
    EXPECT_EQ(resolved("F3"), "-");
    EXPECT_EQ(km.keys_for(reg, "a.find"), (std::vector<std::string>{"Mod+G", "Mod+PageDown"}));
    // Reset forgets the removal, so the default answers again.
    km.reset();
    EXPECT_EQ(resolved("F3"), "a.find");
}

TEST_F(KeyMapTest, FailuresAndTheirMessages) {
    auto unknown = km.assign(reg, "no.such", "garbage");
    ASSERT_FALSE(unknown.has_value());
    EXPECT_EQ(unknown.error().text(), "unknown command `no.such`");  // the command test comes first
    auto bad = km.assign(reg, "a.bold", "Cmd+B");
    ASSERT_FALSE(bad.has_value());
    EXPECT_EQ(bad.error().text(), "`Cmd+B` isn't a key (e.g. Mod+Shift+K, Alt+F7, F2)");
    auto bad_remove = km.remove(reg, "a.bold", "+");
    ASSERT_FALSE(bad_remove.has_value());
    EXPECT_EQ(bad_remove.error().text(), "`+` isn't a key");
    // A failed call must leave the map as it was.
    EXPECT_EQ(km, KeyMap{});
}

TEST_F(KeyMapTest, PlusKeyWithCtrl) {
    ASSERT_TRUE(km.assign(reg, "a.plain", "ctrl++").has_value());
    EXPECT_EQ(resolved("Ctrl++"), "a.plain");
    EXPECT_EQ(km.keys_for(reg, "a.plain"), (std::vector<std::string>{"Ctrl++"}));
}

TEST_F(KeyMapTest, UnknownAssignedIdDoesNotHideTheDefault) {
    // Reading has no registry to check ids against, so the unknown id is kept until retain_known.
    // Until then resolve passes over it and falls back to the default.
    km = KeyMap::from_value(json::parse(R"({"assigned": {"Mod+B": "gone.command"}})"));
    EXPECT_EQ(resolved("Mod+B"), "a.bold");
    km.retain_known(reg);
    EXPECT_TRUE(km.assigned.empty());
}

TEST_F(KeyMapTest, RetainKnownDropsRemovedChordsWithoutDefault) {
    km = KeyMap::from_value(json::parse(R"({"removed": ["Mod+B", "Mod+K"], "assigned": {"F9": "a.plain"}})"));
    km.retain_known(reg);
    // Mod+K is no command's default, so its removal has nothing to switch off and is dropped;
    // Mod+B still silences a.bold.
    EXPECT_EQ(km.removed, (std::set<std::string>{"Mod+B"}));
    EXPECT_EQ(km.assigned.size(), 1u);
}

TEST(KeyMapJson, ReadingIsLenient) {
    struct Case {
        const char* in;
        const char* out;  // JSON form after reading
    };
    // A part of the wrong shape reads as empty, and a bad entry is dropped without harming its
    // neighbours: of six assignments in the fourth case, only the two with a valid chord and a
    // non-empty string id survive. In the last case "Mod+B" sorts before "mod+b", as capitals come
    // first in byte order, so the second overwrites it.
    const Case cases[] = {
        {R"(null)", R"({"assigned":{},"removed":[]})"},
        {R"([1,2])", R"({"assigned":{},"removed":[]})"},
        {R"({"assigned": ["Mod+B"], "removed": "Mod+B"})", R"({"assigned":{},"removed":[]})"},
        {R"({"assigned": {"mod+b": "x.y", " Alt+F7 ": "a.b", "Cmd+Q": "q.q", "F2": 5, "F3": "", "F4": null}})",
         R"({"assigned":{"Alt+F7":"a.b","Mod+B":"x.y"},"removed":[]})"},
        {R"({"removed": ["shift+tab", 3, "nonsense", "F1", "f1"], "other": true})",
         R"({"assigned":{},"removed":["F1","Shift+Tab"]})"},
        // Two names for one chord: the one visited later (in name order) wins.
        {R"({"assigned": {"Mod+B": "first.one", "mod+b": "second.one"}})",
         R"({"assigned":{"Mod+B":"second.one"},"removed":[]})"},
    };
    for (const auto& c : cases) {
        KeyMap km = KeyMap::from_value(json::parse(c.in));
        EXPECT_EQ(km.to_json().dump(), c.out) << c.in;
    }
    std::string long_id(129, 'x');
    // An id may have 128 bytes at most: F5, with 129, is dropped and F6 is kept.
    json v = {{"assigned", {{"F5", long_id}, {"F6", std::string(128, 'y')}}}};
    KeyMap km = KeyMap::from_value(v);
    EXPECT_EQ(km.assigned.size(), 1u);
    EXPECT_TRUE(km.assigned.contains("F6"));
}

TEST(KeyMapJson, ReadsAtMostTheFirst2000Entries) {
    json removed = json::array();
    // Entries that are skipped still count towards the limit, so these numbers use it up and F1,
    // the 2001st, is not read.
    for (int i = 0; i < 2000; ++i) removed.push_back(7);
    removed.push_back("F1");
    KeyMap km = KeyMap::from_value(json{{"removed", removed}});
    EXPECT_TRUE(km.removed.empty());
}

TEST(KeyMapJson, RoundTrip) {
    KeyMap km;
    // Writing to the members directly bypasses normalization, so the chords must already be
    // canonical for the round trip to compare equal.
    km.assigned["Mod+K"] = "insert.link";
    km.assigned["Alt+F7"] = "review.spelling";
    km.removed.insert("F7");
    json j = km.to_json();
    EXPECT_EQ(j.dump(), R"({"assigned":{"Alt+F7":"review.spelling","Mod+K":"insert.link"},"removed":["F7"]})");
    EXPECT_EQ(KeyMap::from_value(j), km);
}

}  // namespace
