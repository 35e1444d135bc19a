// The hover texts of the Quick Access Toolbar's buttons: the label and the first key that leads
// to the command now, as the key map has it after the user's changes.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "doc/model/document.hpp"
#include "engine/session.hpp"
#include "interface/app.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/chrome/quick_access_internal.hpp"
#include "interface/widgets/widgets.hpp"

namespace quirewell::interface {
namespace {

using Json = nlohmann::json;

TEST(QuickAccess, HoverTextsNameTheFirstKeyThatLeadsToTheCommandNow) {
    i18n::CURRENT = i18n::english();
    ZuvaApp app(std::make_unique<engine::Session>(doc::Document::from_text("words")), Services{}, nullptr);
    const auto key = [](const char* chord) { return widgets::key_text(chord); };
    // Built-in keys: the first of several only.
    EXPECT_EQ(chrome::quick_access_hover_text(app, "file.save"), "Save (" + key("Mod+S") + ")");
    EXPECT_EQ(chrome::quick_access_hover_text(app, "file.print"), "Print (" + key("Mod+P") + ")");
    EXPECT_EQ(chrome::quick_access_hover_text(app, "no.such"), "");

    // The user's keys: a removed built-in key is no longer named, an assigned one is.
    ASSERT_TRUE(app.run("tools.customizeKeyboard", Json{{"remove", {{"command", "file.print"}, {"key", "Mod+P"}}}}));
    EXPECT_EQ(chrome::quick_access_hover_text(app, "file.print"), "Print (" + key("Mod+Shift+F12") + ")");
    ASSERT_TRUE(app.run("tools.customizeKeyboard", Json{{"remove", {{"command", "file.save"}, {"key", "Mod+S"}}}}));
    ASSERT_TRUE(app.run("tools.customizeKeyboard", Json{{"remove", {{"command", "file.save"}, {"key", "Shift+F12"}}}}));
    EXPECT_EQ(chrome::quick_access_hover_text(app, "file.save"), "Save");
    ASSERT_TRUE(
        app.run("tools.customizeKeyboard", Json{{"assign", {{"command", "file.save"}, {"key", "Mod+Alt+F9"}}}}));
    EXPECT_EQ(chrome::quick_access_hover_text(app, "file.save"), "Save (" + key("Mod+Alt+F9") + ")");

    // Undo names its newest step.
    ASSERT_TRUE(app.run("text.insert", Json{{"text", "x"}}));
    EXPECT_EQ(chrome::quick_access_hover_text(app, "edit.undo").rfind("Undo Typing", 0), 0u)
        << chrome::quick_access_hover_text(app, "edit.undo");
}

}  // namespace
}  // namespace quirewell::interface
