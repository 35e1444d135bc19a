// The command chooser of the customisation dialogs: categories and the order of commands.
#include <gtest/gtest.h>

#include <memory>

#include <nlohmann/json.hpp>

#include "engine/command.hpp"
#include "engine/session.hpp"
#include "interface/app.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/chrome/i18n_internal.hpp"
#include "interface/dialogs/customize_dialogs.hpp"

namespace quirewell::interface::dialogs_keyboard::detail {
// Whether a chord (in the key map's form) may be bound: it holds Mod, Ctrl or Alt, or its key is
// a function key.
bool chord_accepted(std::string_view chord);
// The chord of the last key press among `events` that may be bound, in the key map's form.
std::optional<std::string> captured_chord(const InputQueue& events);
}  // namespace quirewell::interface::dialogs_keyboard::detail
namespace quirewell::interface::dialogs_keyboard {
using detail::captured_chord;
using detail::chord_accepted;
}  // namespace quirewell::interface::dialogs_keyboard

namespace quirewell::interface {
namespace {

engine::CmdResult nothing(engine::Session&, const engine::Json&) { return engine::Json::object(); }

TEST(CustomizeChooser, CategoriesAndCommandOrder) {
    i18n::CURRENT = i18n::effective("en");
    const ZuvaApp app(
        std::make_unique<engine::Session>(
            doc::Document::from_text(""),
            engine::Registry({
                {"e.five", "Five", "Table Layout \u203A Rows", "", "", engine::always, nothing, false},
                {"f.six", "Six", "View", "", "", engine::always, nothing, false},
                {"g.seven", "Seven", "Equation", "", "", engine::always, nothing, false},
                {"b.two", "zeta", "Home \u203A Font", "", "", engine::always, nothing, false},
                {"a.one", "Alpha", "Insert", "", "", engine::always, nothing, false},
                {"c.three", "alpha", "Home \u203A Paragraph \u203A Lists", "", "", engine::always, nothing, false},
                {"a.zero", "Alpha", "Home", "", "", engine::always, nothing, false},
                {"d.four", "Alphabet", "", "", "", engine::always, nothing, false},
            })),
        Services{}, nullptr);
    // The standard tabs in the ribbon's order, then the other categories in byte order.
    EXPECT_EQ(dialogs_keyboard::categories(app),
              (std::vector<std::string>{"Home", "Insert", "View", "Equation", "Table Layout"}));
    auto ids = [&](std::string_view category) {
        std::vector<std::string> out;
        for (const auto& [id, label] : dialogs_keyboard::commands(app, category)) out.push_back(id);
        return out;
    };
    // Equal lower-cased titles go by id; a title that is a prefix of another comes first.
    EXPECT_EQ(ids(""), (std::vector<std::string>{"a.one", "a.zero", "c.three", "d.four", "e.five", "g.seven", "f.six",
                                                 "b.two"}));
    EXPECT_EQ(ids("Home"), (std::vector<std::string>{"a.zero", "c.three", "b.two"}));
    EXPECT_EQ(ids("Insert"), (std::vector<std::string>{"a.one"}));
    EXPECT_TRUE(ids("Mailings").empty());
}

TEST(CustomizeChooser, TreeAddressesAndForms) {
    using dialogs_ribbon::TreeItem;
    EXPECT_EQ(dialogs_ribbon::address(TreeItem{"Home", std::nullopt, std::nullopt}), (nlohmann::json{{"tab", "Home"}}));
    EXPECT_EQ(dialogs_ribbon::address(TreeItem{"Mine", "G", "format.bold"}),
              (nlohmann::json{{"tab", "Mine"}, {"group", "G"}, {"command", "format.bold"}}));
    dialogs_keyboard::KeyboardForm form;
    EXPECT_EQ(form.to_json().size(), 5u);
}

TEST(CustomizeKeyboard, ChordCapture) {
    auto press = [](int key, Mods mods, bool pressed = true) {
        InputEvent e;
        e.kind = InputEvent::Kind::key;
        e.key = key;
        e.mods = mods;
        e.pressed = pressed;
        return e;
    };
    const Mods none{}, shift{false, false, true, false}, mod{false, false, false, true},
        mod_shift{false, false, true, true}, alt{true, false, false, false}, ctrl{false, true, false, false};
    struct Case {
        InputEvent event;
        const char* chord;  // empty: refused
    };
    const Case cases[] = {
        {press(resolve_key("A"), none), ""},
        {press(resolve_key("A"), shift), ""},
        {press(resolve_key("Return"), none), ""},
        {press(resolve_key("Tab"), none), ""},
        {press(resolve_key("Left"), shift), ""},
        {press(resolve_key("F5"), none), "F5"},
        {press(resolve_key("F5"), shift), "Shift+F5"},
        {press(resolve_key("C"), mod), "Mod+C"},
        {press(resolve_key("K"), mod_shift), "Mod+Shift+K"},
        {press(resolve_key("Tab"), ctrl), "Ctrl+Tab"},
        {press(resolve_key("F7"), alt), "Alt+F7"},
        {press(resolve_key("C"), mod, false), ""},
        {press(resolve_key("Left Shift"), mod), ""},
    };
    for (const Case& c : cases) {
        auto chord = dialogs_keyboard::captured_chord(InputQueue{c.event});
        if (*c.chord == '\0')
            EXPECT_EQ(chord, std::nullopt) << c.event.key;
        else
            EXPECT_EQ(chord, std::optional<std::string>(c.chord)) << c.event.key;
    }
    // Several accepted presses in one frame: the last wins; refused ones are skipped.
    EXPECT_EQ(dialogs_keyboard::captured_chord(InputQueue{press(resolve_key("B"), mod), press(resolve_key("F2"), none),
                                                          press(resolve_key("X"), none)}),
              std::optional<std::string>("F2"));
    EXPECT_TRUE(dialogs_keyboard::chord_accepted("F12"));
    EXPECT_FALSE(dialogs_keyboard::chord_accepted("Shift+F"));
    EXPECT_FALSE(dialogs_keyboard::chord_accepted("Shift+Fx"));
}

}  // namespace
}  // namespace quirewell::interface
