// Every control of the ribbon's tabs, of the menus their buttons open, of the Quick Access
// Toolbar and of the document's context menu names a command the registry knows, one the window
// runs itself, or a feature of the catalogue that the program does not carry (Dictate, Translate
// and the like, counted as missing by the parity report): a control naming anything else, a
// misspelt id, would run nothing when chosen.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <imgui.h>
#include <nlohmann/json.hpp>

#include "engine/catalog.hpp"
#include "engine/command.hpp"
#include "engine/session.hpp"
#include "engine/settings/ribbon.hpp"
#include "gallery_frames.hpp"
#include "interface/app.hpp"
#include "interface/canvas/context_menu.hpp"
#include "interface/previews/preview_cache.hpp"
#include "interface/ribbon/flow.hpp"
#include "interface/ribbon/tabs.hpp"
#include "interface/widgets/memory.hpp"
#include "interface/widgets/widgets.hpp"
#include "tab_frames.hpp"
#include "toolkit_context.hpp"

// Steps the code under test keeps to itself, declared here to test them on their own.
namespace quirewell::interface::canvas::detail {
// The entries of the menu for the session's caret and selection and the kept suggestions.
std::vector<MenuEntry> context_entries(CanvasContext& ctx);
}  // namespace quirewell::interface::canvas::detail
namespace quirewell::interface::canvas {
using detail::context_entries;
}  // namespace quirewell::interface::canvas

namespace quirewell::interface {
namespace {

using engine::Json;

class CommandIds : public TabFrames {
protected:
    // The items of the menu that a click at `at` opens on the tab (null when none opens); the
    // menu is closed again.
    Json menu_at(const std::string& tab, ImVec2 at) {
        frame(tab, at);
        frame(tab, at, true);
        frame(tab, at);
        Json items = app.menu_seen.is_object() ? app.menu_seen["items"] : Json(nullptr);
        ImGui::GetIO().KeysDown[ImGui::GetIO().KeyMap[ImGuiKey_Escape]] = true;
        frame(tab);
        ImGui::GetIO().KeysDown[ImGui::GetIO().KeyMap[ImGuiKey_Escape]] = false;
        frame(tab, ImVec2(kWide - 10, kHigh - 10), true);  // a click away closes what stays open
        frame(tab);
        return items;
    }
    bool known(std::string_view id) const {
        const std::string_view command = widgets::button_command(id);
        return !ribbon::unknown_command(app, command) || uncarried().contains(std::string(command));
    }
    // The catalogue's commands that the registry has not.
    const std::set<std::string>& uncarried() const {
        static const std::set<std::string> ids = [this] {
            std::set<std::string> out;
            for (const engine::catalog::Row& row : engine::catalog::entries())
                if (!app.session->registry->get(row.command)) out.insert(row.command);
            return out;
        }();
        return ids;
    }
};

TEST_F(CommandIds, EveryRibbonControlAndMenuItemNamesAKnownCommand) {
    const char* tabs[] = {"Home",
                          "Insert",
                          "Draw",
                          "Design",
                          "Layout",
                          "References",
                          "Mailings",
                          "Review",
                          "View",
                          "Help",
                          "Developer",
                          "Zotero",
                          "Outlining",
                          "Table Design",
                          "Table Layout",
                          "Picture Format",
                          "Shape Format",
                          "Chart Design",
                          "SmartArt Design",
                          "Equation"};
    // Kinds of control that run a command; fields and checks name none.
    const std::set<std::string> running = {"large",  "small", "largeMenu", "smallMenu", "split",
                                           "button", "text",  "pen",       "launcher"};
    std::size_t controls = 0, menus = 0, items = 0;
    for (const char* tab : tabs) {
        frame(tab);
        const std::vector<ZuvaApp::RibbonControl> drawn = frame(tab);
        for (const auto& c : drawn) {
            if (!running.contains(c.kind) || c.id.empty()) continue;
            ++controls;
            EXPECT_TRUE(known(c.id)) << tab << " › " << c.group << ": " << c.label << " names " << c.id;
        }
        for (const auto& c : drawn) {
            // A menu button opens on its whole face, a split button on its arrow.
            ImVec2 at(c.rect.x + c.rect.w / 2, c.rect.y + c.rect.h / 2);
            if (c.kind == "split")
                at.x = c.rect.x + c.rect.w - 4;
            else if (c.kind != "largeMenu" && c.kind != "smallMenu")
                continue;
            const Json opened = menu_at(tab, at);
            if (!opened.is_array()) continue;
            ++menus;
            for (const Json& item : opened) {
                const std::string id = item.value("id", "");
                if (id.empty()) continue;
                ++items;
                EXPECT_TRUE(known(id)) << tab << " › " << c.label << " › " << item.value("label", "") << " names "
                                       << id;
            }
        }
    }
    EXPECT_GT(controls, 300u) << "the tabs drew their controls";
    EXPECT_GT(menus, 60u) << "the menu buttons opened their menus";
    EXPECT_GT(items, 400u);
}

TEST_F(CommandIds, TheToolbarAndTheContextMenuNameKnownCommands) {
    // The toolbar's default commands; a user's own are taken only when the registry has them.
    for (const std::string& id : engine::RibbonLayout{}.effective_qat()) EXPECT_TRUE(known(id)) << "toolbar: " << id;
    // The context menu in plain text, over a selection, in a table and in an equation.
    auto entries = [&] {
        for (const auto& e : canvas::context_entries(app)) {
            if (!e.id.empty()) {
                EXPECT_TRUE(known(e.id)) << "context menu: " << e.label << " names " << e.id;
            }
        }
    };
    entries();
    ASSERT_TRUE(app.session->run("select.all", Json::object()));
    entries();
    ASSERT_TRUE(app.session->run("insert.table", Json{{"rows", 2}, {"cols", 2}}));
    entries();
    ASSERT_TRUE(app.session->run("insert.equation", Json::object()));
    entries();
}

}  // namespace
}  // namespace quirewell::interface
