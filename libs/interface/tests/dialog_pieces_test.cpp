// Pieces of dialogs and panes: the accessibility issue groups and the colour field's look.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <imgui.h>
#include <imgui_internal.h>

#include "doc/model/document.hpp"
#include "engine/session.hpp"
#include "interface/app.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/chrome/theme.hpp"
#include "interface/dialogs/arm.hpp"
#include "interface/dialogs/dialog_fields.hpp"
#include "interface/panes/accessibility_list_internal.hpp"
#include "toolkit_context.hpp"

// Steps the code under test keeps to itself, declared here to test them on their own.
namespace quirewell::interface::accessibility_list::detail {
// The issues of one kind, in list order: objects whose "kind" is a string equal to `kind`.
std::vector<const nlohmann::json*> issue_group(const nlohmann::json& issues, std::string_view kind);
}  // namespace quirewell::interface::accessibility_list::detail
namespace quirewell::interface::accessibility_list {
using detail::groups;
using detail::issue_group;
}  // namespace quirewell::interface::accessibility_list

namespace quirewell::interface {
namespace {

using nlohmann::json;

TEST(AccessibilityList, GroupsBySeverityInFixedOrder) {
    i18n::CURRENT = i18n::english();
    const json issues = json::array({{{"kind", "tip"}, {"text", "a"}},
                                     {{"kind", "warning"}, {"text", "b"}},
                                     {{"kind", "note"}, {"text", "c"}},
                                     {{"kind", "warning"}, {"text", "b"}},
                                     {{"text", "no kind"}}});
    const auto g = accessibility_list::groups(issues);
    ASSERT_EQ(g.size(), 2u);
    EXPECT_EQ(g[0].heading, "Warnings (2)");
    EXPECT_EQ(g[0].issues, (std::vector<const json*>{&issues[1], &issues[3]}));
    EXPECT_EQ(g[1].heading, "Tips (1)");
    EXPECT_EQ(g[1].issues, (std::vector<const json*>{&issues[0]}));
    const json odd = json::array({{{"kind", 1}}, "warning", {{"kind", "Warning"}}, {{"kind", "warning"}}});
    EXPECT_EQ(accessibility_list::issue_group(odd, "warning"), (std::vector<const json*>{&odd[3]}))
        << "only objects whose kind is that string";
    EXPECT_TRUE(accessibility_list::groups(json::array()).empty());
    EXPECT_TRUE(accessibility_list::groups(json::object()).empty());
    i18n::CURRENT = *i18n::Lang::from_code("de");
    EXPECT_EQ(accessibility_list::groups(json::array({{{"kind", "error"}}}))[0].heading, "Fehler (1)");
    i18n::CURRENT = i18n::english();
}

// A colour field drawn in a window for two frames (a window appears from its second): the width
// of its drop-down button and whether the swatch was filled with `fill`.
struct FieldDrawn {
    float button = 0;
    bool filled = false;
};
FieldDrawn draw_field(ZuvaApp& app, std::string& text, const char* label, ImU32 fill) {
    FieldDrawn out;
    for (int i = 0; i < 2; ++i)
        frame_with(false, [&] {
            ImGui::Begin("field");
            dialogs::color_field(app, text, label, {});
            out.button = ImGui::GetItemRectSize().x;
            ImGui::End();
        });
    const ImDrawData* data = ImGui::GetDrawData();
    for (int l = 0; l < data->CmdListsCount; ++l)
        for (const ImDrawVert& v : data->CmdLists[l]->VtxBuffer) out.filled = out.filled || v.col == fill;
    return out;
}
// The width of a drop-down button showing `caption`.
float button_for(const std::string& caption) {
    return std::max(ImGui::CalcTextSize(caption.c_str()).x + ImGui::GetStyle().FramePadding.x * 2,
                    theme::controls().min_width);
}

// A text naming a colour fills the swatch with it and is the button's caption as typed; any
// other text shows the field's default caption and no colour.
TEST(ColorField, SwatchAndCaptionFollowTheText) {
    i18n::CURRENT = i18n::english();
    ToolkitContext toolkit;
    ZuvaApp app{std::make_unique<engine::Session>(doc::Document{}), Services{}, nullptr};
    struct Case {
        const char* text;
        ImU32 fill;
        bool colour;
        const char* caption;
    };
    const ImU32 red = IM_COL32(255, 0, 0, 255), green = IM_COL32(0, 255, 0, 255);
    for (const Case& c : {Case{"FF0000", red, true, "FF0000"}, Case{" #00ff00 ", green, true, " #00ff00 "},
                          Case{"", red, false, "The default caption"}, Case{"red", red, false, "The default caption"},
                          Case{"ff80", red, false, "The default caption"}}) {
        std::string value = c.text;
        const FieldDrawn drawn = draw_field(app, value, "The default caption", c.fill);
        EXPECT_EQ(drawn.filled, c.colour) << c.text;
        EXPECT_FLOAT_EQ(drawn.button, button_for(c.caption)) << c.text;
        EXPECT_EQ(value, c.text) << "drawing changes nothing";
    }
}

// What the swatch of a field draws for its text, seen in the vertices of one drawn frame: the
// colour of a text naming one; without a colour a dialog field crosses the empty square with a
// diagonal line in the secondary text colour, while the tracked-changes fields show their fixed
// colour when given one, else the stripes.
TEST(ColorField, SwatchWithoutAColourIsCrossedOutUnlessItShowsStripes) {
    i18n::CURRENT = i18n::english();
    ToolkitContext toolkit;
    ZuvaApp app{std::make_unique<engine::Session>(doc::Document{}), Services{}, nullptr};
    const theme::Tokens& t = theme::Tokens::get();
    const ImU32 slash = t.text_muted.packed(), stripe = IM_COL32(0xB0, 0x1E, 0x8F, 255),
                orange = IM_COL32(0xFF, 0x80, 0x00, 255);
    struct Seen {
        bool slash = false, stripe = false, orange = false;
    };
    // The dialogs' field, or the tracked-changes field (`tracked`) with a fixed colour or none.
    const auto draw = [&](std::string text, bool tracked, std::optional<colors::Rgb> fixed = std::nullopt) {
        Seen seen;
        for (int i = 0; i < 2; ++i)  // a window appears from its second frame on
            frame_with(false, [&] {
                ImGui::Begin("field");
                if (tracked)
                    (void)dialogs_lists::color(app, text, "By author", {}, fixed);
                else
                    dialogs::color_field(app, text, "No Color", {});
                ImGui::End();
            });
        const ImDrawData* data = ImGui::GetDrawData();
        for (int l = 0; l < data->CmdListsCount; ++l)
            for (const ImDrawVert& v : data->CmdLists[l]->VtxBuffer) {
                seen.slash = seen.slash || v.col == slash;
                seen.stripe = seen.stripe || v.col == stripe;
                seen.orange = seen.orange || v.col == orange;
            }
        EXPECT_FALSE(seen.slash && seen.stripe) << text;
        return seen;
    };
    for (const char* text : {"", "red", "ff80"}) {
        const Seen dialog = draw(text, false);
        EXPECT_TRUE(dialog.slash) << text;
        EXPECT_FALSE(dialog.stripe) << text;
        const Seen tracked = draw(text, true);
        EXPECT_TRUE(tracked.stripe) << text;
        EXPECT_FALSE(tracked.slash) << text;
        // A fixed colour stands in for a text that names none.
        const Seen fixed = draw(text, true, colors::Rgb{0xFF, 0x80, 0x00});
        EXPECT_TRUE(fixed.orange) << text;
        EXPECT_FALSE(fixed.stripe || fixed.slash) << text;
    }
    for (const bool tracked : {false, true}) {
        const Seen coloured = draw("ff8000", tracked);
        EXPECT_TRUE(coloured.orange);
        EXPECT_FALSE(coloured.slash || coloured.stripe);
        // The text's own colour wins over the fixed one.
        if (tracked) {
            EXPECT_FALSE(draw("ff8000", true, colors::Rgb{0xB0, 0x1E, 0x8F}).stripe);
        }
    }
}

// The swatch is a 16 × 16 square that senses the pointer resting on it, and only on it: a press
// on it takes no hold, and the row's height above and below the square is no part of it.
TEST(ColorField, SwatchSensesHoveringOverItsSquareOnly) {
    i18n::CURRENT = i18n::english();
    ToolkitContext toolkit;
    ZuvaApp app{std::make_unique<engine::Session>(doc::Document{}), Services{}, nullptr};
    std::string value = "FF8000";
    ImVec2 row, button_min;
    const auto frame = [&](ImVec2 at, bool down) {
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = at;
        io.MouseDown[0] = down;
        frame_with(false, [&] {
            ImGui::SetNextWindowPos(ImVec2(10, 10));
            ImGui::Begin("field");
            row = ImGui::GetCursorScreenPos();
            dialogs::color_field(app, value, "No Color", {});
            button_min = ImGui::GetItemRectMin();
            ImGui::End();
        });
    };
    for (int i = 0; i < 3; ++i) frame(ImVec2(-100, -100), false);
    const float top = row.y + (ImGui::GetFrameHeight() - 16) * 0.5f;
    ASSERT_GT(top, row.y + 1) << "the row is taller than the square";
    EXPECT_GE(button_min.x, row.x + 16) << "the button follows the square";
    struct Case {
        float dx, dy;
        bool hovered;
    };
    for (const Case c :
         {Case{8, 8, true}, Case{1, 1, true}, Case{15, 15, true}, Case{8, -1, false}, Case{8, 17, false}}) {
        const ImVec2 at(row.x + c.dx, top + c.dy);
        frame(at, false);
        frame(at, false);
        EXPECT_EQ(ImGui::GetHoveredID() != 0, c.hovered) << c.dx << ", " << c.dy;
    }
    const ImVec2 centre(row.x + 8, top + 8);
    frame(centre, true);
    EXPECT_EQ(ImGui::GetActiveID(), 0u) << "a press holds nothing";
    frame(centre, false);
    frame(centre, false);
    EXPECT_FALSE(ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId)) << "and opens nothing";
    EXPECT_EQ(value, "FF8000");
    ImGui::GetIO().MousePos = ImVec2(-100, -100);
}

// The tracked-changes field tells whether its menu is shown; the menu's first entry, the
// default's label, empties the text and closes the menu.
TEST(ColorField, TrackedChangesFieldReportsItsMenuAndItsDefaultEmptiesTheText) {
    i18n::CURRENT = i18n::english();
    ToolkitContext toolkit;
    ZuvaApp app{std::make_unique<engine::Session>(doc::Document{}), Services{}, nullptr};
    std::string value = "C00000";
    bool shown = false;
    ImVec2 button;
    const auto frame = [&](bool down) {
        ImGui::GetIO().MouseDown[0] = down;
        frame_with(false, [&] {
            ImGui::SetNextWindowPos(ImVec2(10, 10));
            ImGui::Begin("track options");
            shown = dialogs_lists::color(app, value, "By author", {});
            button = ImVec2((ImGui::GetItemRectMin().x + ImGui::GetItemRectMax().x) / 2,
                            (ImGui::GetItemRectMin().y + ImGui::GetItemRectMax().y) / 2);
            ImGui::End();
        });
    };
    const auto click = [&](ImVec2 at) {
        ImGui::GetIO().MousePos = at;
        frame(false);
        frame(true);
        frame(false);
    };
    for (int i = 0; i < 3; ++i) frame(false);
    EXPECT_FALSE(shown) << "closed until clicked";
    click(button);
    EXPECT_TRUE(shown);
    frame(false);
    EXPECT_TRUE(shown) << "stays open";
    const nlohmann::json items = dialogs::drawn_items();
    ASSERT_TRUE(items.contains("noColor")) << items.dump();
    const nlohmann::json& r = items["noColor"]["rect"];
    click(ImVec2(r[0].get<float>() + r[2].get<float>() / 2, r[1].get<float>() + r[3].get<float>() / 2));
    EXPECT_EQ(value, "") << "the default's entry empties the text";
    frame(false);
    EXPECT_FALSE(shown) << "and closes the menu";
    ImGui::GetIO().MousePos = ImVec2(-100, -100);
}

// In a row of an open menu the field's drop-down is a sub-menu, opening beside it as the pointer
// rests on it; in a dialog it is a button that opens nothing until clicked.
TEST(ColorField, InsideAMenuItsDropDownIsASubMenu) {
    i18n::CURRENT = i18n::english();
    ToolkitContext toolkit;
    ZuvaApp app{std::make_unique<engine::Session>(doc::Document{}), Services{}, nullptr};
    for (const bool in_menu : {true, false}) {
        std::string value = "FF8000";
        ImVec2 caption;
        const auto draw = [&] {
            ImGui::SetNextWindowPos(ImVec2(10, 10));
            ImGui::Begin(in_menu ? "host menu" : "host dialog");
            if (in_menu && !ImGui::IsPopupOpen("row menu")) ImGui::OpenPopup("row menu");
            if (!in_menu || ImGui::BeginPopup("row menu")) {
                dialogs::color_field(app, value, "No Color", {});
                caption = ImVec2((ImGui::GetItemRectMin().x + ImGui::GetItemRectMax().x) / 2,
                                 (ImGui::GetItemRectMin().y + ImGui::GetItemRectMax().y) / 2);
                if (in_menu) ImGui::EndPopup();
            }
            ImGui::End();
        };
        for (int i = 0; i < 3; ++i) frame_with(false, draw);
        ImGui::GetIO().MousePos = caption;
        for (int i = 0; i < 6; ++i) frame_with(false, draw);
        bool sub_menu = false;
        for (const ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
            sub_menu = sub_menu || (w->Active && (w->Flags & ImGuiWindowFlags_ChildMenu));
        EXPECT_EQ(sub_menu, in_menu) << (in_menu ? "in a menu" : "in a dialog");
        ImGui::GetIO().MousePos = ImVec2(-100, -100);
    }
}

}  // namespace
}  // namespace quirewell::interface
