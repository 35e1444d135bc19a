// Key tips: the codes of tabs, controls and toolbar items, how the keys typed while they show
// move through the tab level and a tab's control level and run the chosen command, and which
// drawn control gets which badge.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <imgui.h>

#include "doc/model/document.hpp"
#include "doc/model/paragraph.hpp"
#include "engine/cmd/records.hpp"
#include "engine/command.hpp"
#include "engine/session.hpp"
#include "interface/app.hpp"
#include "interface/chrome/fonts.hpp"
#include "interface/ribbon/keytips.hpp"
#include "interface/widgets/command_buttons.hpp"
#include "interface/widgets/memory.hpp"
#include "texture_host.hpp"
#include "toolkit_context.hpp"

namespace quirewell::interface {
namespace {

using keytips::Phase;
using Codes = std::vector<std::string>;

// A registry holding only the given commands with the given default shortcuts.
engine::Registry registry_of(std::vector<std::pair<std::string_view, std::string_view>> commands) {
    std::vector<engine::CommandSpec> records;
    for (auto [id, shortcut] : commands) {
        engine::CommandSpec record{};
        record.id = id;
        record.title = id;
        record.shortcut = shortcut;
        records.push_back(record);
    }
    return engine::Registry(std::move(records));
}

TEST(KeyTips, TabCodesAndControlTablesAreFixed) {
    EXPECT_EQ(keytips::tab_letter("Table Layout"), "JL");
    EXPECT_EQ(keytips::tab_letter("Insert"), "N");
    EXPECT_EQ(keytips::tab_letter("Developer"), "");
    EXPECT_EQ(keytips::tab_letter("home"), "") << "English names, case and all";
    EXPECT_TRUE(keytips::controls("Shape Format").empty());
    EXPECT_TRUE(keytips::letters_for(registry_of({}), "Shape Format").empty());
    std::size_t rows = 0;
    for (const char* tab : {"Home", "Insert", "Draw", "Design", "Layout", "References", "Mailings", "Review", "View",
                            "Help", "Table Design", "Table Layout"})
        rows += keytips::controls(tab).size();
    EXPECT_EQ(rows, 200u);
    const auto help = keytips::controls("Help");
    ASSERT_EQ(help.size(), 3u);
    EXPECT_EQ(help[0].id(), "ui.dialog");
    EXPECT_EQ(help[0].target, "about");
    EXPECT_EQ(help[1].id(), "ui.discord");
}

// What the badges match a drawn control by: each target's English label and the command id it
// runs (its own, "ui.dialog" or "ui.tab"); every command target of the tables runs with {}.
TEST(KeyTips, TargetsRunTheirIdsAndCommandsRunWithEmptyArguments) {
    struct Case {
        const char* tab;
        std::size_t at;
        std::string_view label, id;
    };
    for (const Case& c : {Case{"Home", 0, "Paste", "edit.paste"}, Case{"Home", 28, "Replace", "ui.dialog"},
                          Case{"Review", 2, "Dore Count", "ui.dialog"}, Case{"Help", 0, "Help", "ui.dialog"},
                          Case{"Help", 1, "Support", "ui.discord"}, Case{"Help", 2, "Commands", "ui.dialog"}}) {
        const keytips::Control& row = keytips::controls(c.tab)[c.at];
        EXPECT_EQ(row.label, c.label) << c.tab << " " << c.at;
        EXPECT_EQ(row.id(), c.id) << c.tab << " " << c.at;
    }
    for (const char* tab : {"Home", "Insert", "Draw", "Design", "Layout", "References", "Mailings", "Review", "View",
                            "Help", "Table Design", "Table Layout"})
        for (const keytips::Control& row : keytips::controls(tab)) {
            if (row.kind != keytips::Control::Kind::Command) continue;
            EXPECT_EQ(engine::Json::parse(row.args), engine::Json::object()) << tab << " " << row.label;
        }
    constexpr keytips::Control tab{keytips::Control::Kind::Tab, "Review", "Review"};
    EXPECT_EQ(tab.id(), "ui.tab");
    EXPECT_TRUE(keytips::controls("Shape Format").empty());
}

// The badges' descriptions of a tab's controls: one per control at its position, the label as it
// stands and the command id the control runs, a command's arguments and a dialog's name dropped.
TEST(KeyTips, BadgeDescriptionsStandAtTheirControlsPlaces) {
    struct Case {
        const char* tab;
        std::size_t at;
        std::string_view label, command_id;
    };
    for (const Case& c : {Case{"Home", 0, "Paste", "edit.paste"}, Case{"Review", 2, "Dore Count", "ui.dialog"},
                          Case{"Help", 1, "Support", "ui.discord"}}) {
        const keytips::ControlInfo& info = keytips::controls_public(c.tab)[c.at];
        EXPECT_EQ(info.label, c.label) << c.tab << " " << c.at;
        EXPECT_EQ(info.command_id, c.command_id) << c.tab << " " << c.at;
    }
    const auto help = keytips::controls_public("Help");
    EXPECT_EQ(help[0].command_id, help[2].command_id) << "two dialogs of one tab share their id";
    EXPECT_NE(help[0].label, help[2].label);
    for (const char* tab : {"Home", "Insert", "Draw", "Design", "Layout", "References", "Mailings", "Review", "View",
                            "Help", "Table Design", "Table Layout"}) {
        const auto rows = keytips::controls(tab);
        const auto infos = keytips::controls_public(tab);
        ASSERT_EQ(infos.size(), rows.size()) << tab;
        for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(infos[i].label, rows[i].label) << tab << " " << i;
    }
    EXPECT_TRUE(keytips::controls_public("Shape Format").empty());
}

TEST(KeyTips, AShortcutGivesALetterOnlyForAnAltChordOrABareKey) {
    struct Case {
        std::string_view shortcut;
        std::optional<char> letter;
    };
    const Case cases[] = {
        {"Alt+b", 'B'},         {"Alt+3", '3'},        {"k", 'K'},    {"Mod+Alt+S", std::nullopt},
        {"Alt+Shift+A", {}},    {"Alt+F9", {}},        {"Alt+=", {}}, {"Delete", {}},
        {"Alt+X / Mod+X", 'X'}, {"Mod+B / Alt+B", {}}, {"", {}},      {"Ctrl+Alt+K", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(keytips::shortcut_letter(registry_of({{"format.bold", c.shortcut}}), "format.bold"), c.letter)
            << c.shortcut;
    const auto reg = registry_of({{"format.bold", "Alt+B"}});
    EXPECT_EQ(keytips::shortcut_letter(reg, "format.bold"), 'B');
    EXPECT_EQ(keytips::shortcut_letter(reg, "format.italic"), std::nullopt) << "not in the registry";
}

TEST(KeyTips, ControlCodesComeFromOwnLettersWordsThenTheAlphabetThenPairs) {
    const auto none = registry_of({});
    // Past the 26 letters, pairs, though their first letter is a control's code already.
    EXPECT_EQ(keytips::letters_for(none, "Home"),
              (Codes{"P", "C", "O", "F", "B", "I", "U", "S", "R", "E", "T",  "X",  "N",  "L",  "M",  "V",
                     "D", "A", "G", "H", "J", "K", "Q", "Y", "W", "Z", "AA", "AB", "AC", "AD", "AE", "AF"}));
    EXPECT_EQ(keytips::letters_for(none, "Draw"), (Codes{"S", "L", "E", "P", "N", "H", "A", "I", "K", "D", "R"}));
    EXPECT_EQ(keytips::letters_for(none, "View")[10], "1") << "a digit of the first word";
    EXPECT_EQ(keytips::letters_for(none, "Help"), (Codes{"H", "S", "C"}));

    // A default shortcut's letter is kept for it: Bold, without its own, takes its next free
    // candidate, and no other control gets B.
    const auto other = registry_of({{"review.something", "Alt+B"}});
    const Codes home = keytips::letters_for(other, "Home");
    EXPECT_EQ(home[4], "L");
    for (const std::string& code : home) EXPECT_EQ(code.find('B'), std::string::npos) << code;
    // A control's own letter is taken even though it is reserved.
    EXPECT_EQ(keytips::letters_for(registry_of({{"format.bold", "Alt+B"}}), "Home")[4], "B");
    const Codes own = keytips::letters_for(registry_of({{"edit.cut", "Alt+P"}}), "Home");
    EXPECT_EQ(own[1], "P") << "Cut's own letter";
    EXPECT_EQ(own[0], "A") << "Paste looks further";
}

// Pairs never hold a reserved letter and never repeat a code; their first letters are taken
// as the alphabet runs, whatever single codes there are.
TEST(KeyTips, PairsLeaveReservedLettersOutAndComeInOrder) {
    std::vector<std::pair<std::string_view, std::string_view>> many;
    static const std::string kAlt[] = {"Alt+C", "Alt+D", "Alt+E", "Alt+F", "Alt+G", "Alt+H", "Alt+I",
                                       "Alt+J", "Alt+K", "Alt+L", "Alt+M", "Alt+N", "Alt+O", "Alt+P"};
    for (const std::string& chord : kAlt) many.emplace_back(chord, chord);  // ids of no row
    const Codes home = keytips::letters_for(registry_of(many), "Home");
    // 12 letters are left for Home's 32 controls; the pairs then run AA, AB, AQ, AR, … (C to P
    // are reserved), and every row has a code.
    ASSERT_EQ(home.size(), 32u);
    Codes pairs;
    for (const std::string& c : home) {
        ASSERT_FALSE(c.empty());
        if (c.size() == 2) pairs.push_back(c);
        for (char l : c) EXPECT_FALSE(l >= 'C' && l <= 'P') << c;
    }
    ASSERT_EQ(pairs.size(), 20u);
    EXPECT_EQ(pairs[0], "AA");
    EXPECT_EQ(pairs[1], "AB");
    EXPECT_EQ(pairs[2], "AQ");
    EXPECT_NE(std::find(home.begin(), home.end(), "A"), home.end()) << "A is a single code too";
}

// With every letter reserved no single letter and no pair is left: a control then gets the count
// of the controls that hold a code already after a question mark.
TEST(KeyTips, WithEveryLetterReservedControlsGetTheirCount) {
    std::vector<std::string> chords;
    for (char c = 'A'; c <= 'Z'; ++c) chords.push_back(std::string("Alt+") + c);
    std::vector<std::pair<std::string_view, std::string_view>> all;
    for (const std::string& chord : chords) all.emplace_back(chord, chord);  // ids of no row
    const Codes help = keytips::letters_for(registry_of(all), "Help");
    EXPECT_EQ(help, (Codes{"?0", "?1", "?2"}));
}

// A pair's second letter runs through the alphabet before its first letter moves on, past the
// reserved letters.
TEST(KeyTips, PairsTryTheSecondLettersInOrder) {
    std::vector<std::pair<std::string_view, std::string_view>> many;
    static const std::string kAlt[] = {"Alt+C", "Alt+D", "Alt+E", "Alt+F", "Alt+G", "Alt+H", "Alt+I",
                                       "Alt+J", "Alt+K", "Alt+L", "Alt+M", "Alt+N", "Alt+O", "Alt+P"};
    for (const std::string& chord : kAlt) many.emplace_back(chord, chord);  // ids of no row
    Codes pairs;
    for (const std::string& c : keytips::letters_for(registry_of(many), "Home"))
        if (c.size() == 2) pairs.push_back(c);
    EXPECT_EQ(pairs, (Codes{"AA", "AB", "AQ", "AR", "AS", "AT", "AU", "AV", "AW", "AX",
                            "AY", "AZ", "BA", "BB", "BQ", "BR", "BS", "BT", "BU", "BV"}));
}

TEST(KeyTips, ToolbarCodesAreDigitsThenZeroPaddedNumbers) {
    EXPECT_EQ(keytips::qat_label(0, 3), "1");
    EXPECT_EQ(keytips::qat_label(8, 9), "9");
    EXPECT_EQ(keytips::qat_label(9, 12), "01");
    EXPECT_EQ(keytips::qat_label(11, 12), "03");
    EXPECT_EQ(keytips::qat_label(9, 20), "001");
    EXPECT_EQ(keytips::qat_label(19, 20), "011");
}

// A toolkit context in which the key-tip logic runs on one app, a frame at a time.
class KeyFrames : public ::testing::Test {
protected:
    void SetUp() override {
        toolkit.emplace();
        ASSERT_TRUE(app.session->run("select.all", engine::Json::object()));
        app.session->undo_stack.clear();
    }
    void TearDown() override {
        memory::forget();
        toolkit.reset();
    }
    std::optional<ToolkitContext> toolkit;
    // One frame with these events; the events left after the key tips took theirs.
    InputQueue frame(InputQueue events) {
        ImGui::GetIO().DeltaTime = 1.0f / 60;
        ImGui::NewFrame();
        app.frame_events = std::move(events);
        keytips::logic(app);
        InputQueue left = app.frame_events;
        ImGui::Render();
        return left;
    }
    static InputEvent key(const char* name, bool pressed = true, Mods mods = {}) {
        InputEvent e;
        e.kind = InputEvent::Kind::key;
        e.key = resolve_key(name);
        e.pressed = pressed;
        e.mods = mods;
        return e;
    }
    // A press and its release, in two frames.
    void tap(const char* name, Mods mods = {}) {
        frame({key(name, true, mods)});
        frame({key(name, false)});
    }
    bool bold() {
        return app.session->doc.para(doc::StoryRef::Body(), doc::Path::top(0))->props_at(1).bold.value_or(false);
    }
    ZuvaApp app{std::make_unique<engine::Session>(doc::Document::from_text("abc")), Services{}, nullptr};
};

TEST_F(KeyFrames, F10ShowsTheTabCodesAndATabsCodeItsControls) {
    tap("F10");
    EXPECT_EQ(app.keytip_phase, Phase::Tabs);
    EXPECT_EQ(*memory::get<Phase>(memory::id(keytips::kPhaseKey)), Phase::Tabs);
    EXPECT_FALSE(memory::get<std::vector<keytips::Badge>>(memory::id(keytips::kRectsKey)))
        << "controls register no badges at the tab level";
    app.ui.tab = "View";
    tap("H");
    EXPECT_EQ(app.ui.tab, "Home");
    EXPECT_EQ(app.keytip_phase, Phase::Controls);
    const std::optional<Codes> letters = memory::get<Codes>(memory::id(keytips::kLettersKey, "Home"));
    ASSERT_TRUE(letters);
    EXPECT_EQ(*letters, keytips::letters_for(*app.session->registry, "Home"));
    ASSERT_TRUE(memory::get<std::vector<keytips::Badge>>(memory::id(keytips::kRectsKey)));
    EXPECT_FALSE(bold());
    const std::size_t bold_at = 4;
    InputEvent no_text;  // a text event carrying nothing
    no_text.kind = InputEvent::Kind::text;
    const InputQueue left = frame({key((*letters)[bold_at].c_str()), no_text});
    EXPECT_TRUE(left.empty()) << "neither the key nor the text it typed reach anything else";
    EXPECT_TRUE(bold()) << "the control's code ran its command";
    EXPECT_EQ(app.keytip_phase, Phase::Off);
}

// At the control level one key runs the control with that code or nothing, and ends key tips:
// the first letter of a pair is a control's code of its own, and the pair is never reached.
TEST_F(KeyFrames, AControlLevelKeyEndsKeyTipsWhetherOrNotItRunsAControl) {
    const Codes codes = keytips::letters_for(*app.session->registry, "Home");
    const auto rows = keytips::controls("Home");
    std::size_t select = 0;
    while (select < rows.size() && rows[select].id() != "select.all") ++select;
    ASSERT_LT(select, rows.size());
    const std::string pair = codes[select];
    ASSERT_EQ(pair.size(), 2u) << "Select All is past the 26 letters";
    const auto first = std::find(codes.begin(), codes.end(), pair.substr(0, 1));
    ASSERT_NE(first, codes.end()) << "a pair begins with another control's code";
    app.session->selection = engine::Selection::caret(doc::Pos::body(0, 1));
    tap("F10");
    tap("H");
    ASSERT_EQ(app.keytip_phase, Phase::Controls);
    tap(pair.substr(0, 1).c_str());
    EXPECT_EQ(app.keytip_phase, Phase::Off) << "the letter is a code: it ran its control";
    EXPECT_TRUE(app.keytip_typed.empty());
    EXPECT_TRUE(app.session->selection.is_caret()) << "Select All did not run";

    tap("F10");
    tap("H");
    tap("9");
    EXPECT_EQ(app.keytip_phase, Phase::Off) << "a key that is no code ends key tips";
    EXPECT_TRUE(app.keytip_typed.empty());
}

TEST_F(KeyFrames, AltAloneOrF10WithoutModifiersShowsKeyTips) {
    frame({key("alt")});
    frame({key("B", true, Mods{.alt = true})});
    frame({key("B", false)});
    frame({key("alt", false)});
    EXPECT_EQ(app.keytip_phase, Phase::Off) << "Alt+B is a chord, not a tap";
    tap("alt", Mods{.shift = true});
    EXPECT_EQ(app.keytip_phase, Phase::Off);
    tap("altgr");
    EXPECT_EQ(app.keytip_phase, Phase::Off) << "AltGr types characters";
    for (const Mods mods : {Mods{.shift = true}, Mods{.alt = true}, Mods{.ctrl = true}, Mods{.command = true}}) {
        tap("F10", mods);
        EXPECT_EQ(app.keytip_phase, Phase::Off);
    }
    tap("alt");
    EXPECT_EQ(app.keytip_phase, Phase::Tabs) << "Alt alone shows the tab codes";
    tap("alt");
    EXPECT_EQ(app.keytip_phase, Phase::Off) << "Alt takes them away again";
    tap("F10");
    EXPECT_EQ(app.keytip_phase, Phase::Tabs);
    tap("F10");
    EXPECT_EQ(app.keytip_phase, Phase::Tabs) << "a second F10 changes nothing";
    tap("H");
    ASSERT_EQ(app.keytip_phase, Phase::Controls);
    tap("F10");
    EXPECT_EQ(app.keytip_phase, Phase::Controls);
    tap("alt");
    EXPECT_EQ(app.keytip_phase, Phase::Off) << "Alt takes the control codes away";
}

TEST_F(KeyFrames, EscapeUnknownCodesAndTheTableTabsEndKeyTips) {
    tap("F10");
    tap("Escape");
    EXPECT_EQ(app.keytip_phase, Phase::Off);
    tap("F10");
    tap("J");
    EXPECT_EQ(app.keytip_phase, Phase::Off) << "outside a table no tab code begins with J";
    tap("F10");
    tap("F");
    EXPECT_EQ(app.keytip_phase, Phase::Off) << "File opens the File view";
    EXPECT_TRUE(app.ui.backstage);
    app.ui.backstage = false;
    tap("F10");
    tap("H");
    ASSERT_EQ(app.keytip_phase, Phase::Controls);
    tap("F12");
    EXPECT_EQ(app.keytip_phase, Phase::Off) << "any key ends the control level, a code or not";
    EXPECT_EQ(app.ui.tab, "Home");
    (void)app.run("ui.keytips", engine::Json{{"value", false}});
    tap("F10");
    EXPECT_EQ(app.keytip_phase, Phase::Off) << "key tips switched off";
}

// Key tips follow the window's input focus as it stands in each frame: without it they end and
// neither F10 nor an Alt tap shows them; a focus gone and back within a frame changes nothing.
TEST_F(KeyFrames, WithoutTheInputFocusTheWindowShowsNoKeyTips) {
    struct FocusHost : TextureHost {
        bool focused = true;
        bool has_input_focus() const override { return focused; }
    } host;
    app.host = &host;
    InputEvent lost;
    lost.kind = InputEvent::Kind::focus_lost;
    tap("F10");
    ASSERT_EQ(app.keytip_phase, Phase::Tabs);
    frame({lost});
    EXPECT_EQ(app.keytip_phase, Phase::Tabs) << "the focus is back by the frame";
    host.focused = false;
    frame({});
    EXPECT_EQ(app.keytip_phase, Phase::Off);
    EXPECT_EQ(*memory::get<Phase>(memory::id(keytips::kPhaseKey)), Phase::Off);
    tap("F10");
    EXPECT_EQ(app.keytip_phase, Phase::Off) << "F10 without the focus";
    tap("alt");
    EXPECT_EQ(app.keytip_phase, Phase::Off) << "an Alt tap without the focus";
    host.focused = true;
    EXPECT_EQ(app.keytip_phase, Phase::Off) << "the focus back does not bring them back";
    frame({key("alt")});
    host.focused = false;
    frame({});
    host.focused = true;
    frame({key("alt", false)});
    EXPECT_EQ(app.keytip_phase, Phase::Off) << "an Alt held while the focus was away is no tap";
    tap("F10");
    EXPECT_EQ(app.keytip_phase, Phase::Tabs);
    tap("H");
    ASSERT_EQ(app.keytip_phase, Phase::Controls);
    host.focused = false;
    frame({key("B")});
    EXPECT_EQ(app.keytip_phase, Phase::Off) << "the control level ends too";
    EXPECT_FALSE(bold()) << "and takes no code";
    app.host = nullptr;
}

TEST_F(KeyFrames, ToolbarDigitsRunTheirItemOnlyWhenItCanRun) {
    tap("F10");
    tap("2");
    EXPECT_EQ(app.keytip_phase, Phase::Off);
    EXPECT_TRUE(app.session->redo_stack.empty()) << "nothing to undo: nothing ran";
    ASSERT_TRUE(app.run("format.bold", engine::Json::object()));
    ASSERT_TRUE(bold());
    tap("F10");
    tap("2");
    EXPECT_FALSE(bold()) << "the second item, Undo, ran";
}

// The badge a control drawn while the controls of `tab` show with `codes` gets.
std::optional<std::string> badge_of(std::string_view tab, const Codes& codes, std::string_view id,
                                    std::string_view label, Phase phase = Phase::Controls) {
    memory::set(memory::id(keytips::kPhaseKey), phase);
    memory::set(memory::id(keytips::kTabKey), std::string(tab));
    memory::set(memory::id(keytips::kLettersKey, tab), codes);
    memory::set(memory::id(keytips::kRectsKey), std::vector<keytips::Badge>{});
    widgets::keytip_badge(ScreenRect{1, 2, 3, 4}, id, label);
    const auto rects = *memory::get<std::vector<keytips::Badge>>(memory::id(keytips::kRectsKey));
    if (rects.empty()) return std::nullopt;
    EXPECT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0].rect.x, 1);
    return rects[0].code;
}

TEST_F(KeyFrames, DrawnControlsFindTheirCodeByIdThenLabelThenLabelPrefix) {
    const Codes codes = keytips::letters_for(*app.session->registry, "Home");
    EXPECT_EQ(badge_of("Home", codes, "format.bold", "Whatever"), codes[4]) << "by id";
    EXPECT_EQ(badge_of("Home", codes, "ui.dialog", "Replace"), codes[28]) << "a dialog control by its label";
    EXPECT_EQ(badge_of("Home", codes, "ui.dialog", "Bold"), codes[4]) << "ui.dialog never matches by id";
    EXPECT_EQ(badge_of("Home", codes, "ui.dialog", "Styles Pane"), std::nullopt);
    EXPECT_EQ(badge_of("Home", codes, "edit.pasteSpecial", "Paste Special"), codes[0]) << "by prefix";
    EXPECT_EQ(badge_of("Home", codes, "format.bold", "Bold", Phase::Tabs), std::nullopt)
        << "not while only the tab codes show";
    EXPECT_EQ(badge_of("Home", Codes{"P"}, "format.bold", "Bold"), std::nullopt) << "beyond the codes list";
    EXPECT_EQ(badge_of("Shape Format", {}, "format.bold", "Bold"), std::nullopt) << "a tab without targets";
}

}  // namespace
}  // namespace quirewell::interface
