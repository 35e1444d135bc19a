#pragma once
// Drives the open dialog of an application through its window without a display: frames of the
// toolkit in which the dialog is shown, and clicks on the controls it marked for scripts.
#include <set>
#include <string>

#include <gtest/gtest.h>
#include <imgui.h>
#include <nlohmann/json.hpp>

#include "interface/app.hpp"
#include "interface/dialogs/dialog.hpp"
#include "toolkit_context.hpp"

namespace quirewell::interface {

class DialogClicks {
public:
    explicit DialogClicks(ZuvaApp& app) : app_(app) {
        ImGui::GetIO().DisplaySize = ImVec2(1000, 900);  // room for the tallest dialogs
    }

    // One frame with the pointer at `mouse`, its button down or not, Escape pressed or not.
    void frame(ImVec2 mouse = ImVec2(-100, -100), bool down = false, bool escape = false) {
        ImGuiIO& io = ImGui::GetIO();
        io.DeltaTime = 1.0f / 60;
        io.MousePos = mouse;
        io.MouseDown[0] = down;
        io.KeysDown[io.KeyMap[ImGuiKey_Escape]] = escape;
        ImGui::NewFrame();
        dialogs::show(app_);
        ImGui::Render();
        io.KeysDown[io.KeyMap[ImGuiKey_Escape]] = false;
    }
    // Frames until the window has its size and place for what it shows (a window is sized in
    // its first frame and placed again in the next).
    void settle() {
        for (int i = 0; i < 3; ++i) frame();
    }
    void open(const char* name) {
        ASSERT_TRUE(dialogs::open_named(app_, name));
        settle();
    }
    // The control marked under `key` in the last frame ({"rect", "enabled"}), null when none.
    nlohmann::json item(const std::string& key) const { return dialogs::drawn_items().value(key, nlohmann::json()); }
    // A click on a control drawn in the last frame, then frames for what it opened to settle.
    void click(const std::string& key, bool escape = false) {
        const nlohmann::json r = item(key)["rect"];
        ASSERT_TRUE(r.is_array()) << key << " in " << dialogs::drawn_items().dump();
        const ImVec2 at(r[0].get<float>() + r[2].get<float>() / 2, r[1].get<float>() + r[3].get<float>() / 2);
        frame(at, true);
        frame(at, false, escape);
        settle();
    }
    // The colours of the text drawn in the last frame between the heights y0 and y1: the colours
    // of the vertices that sample a glyph rather than the atlas's white pixel.
    static std::set<ImU32> text_colours_between(float y0, float y1) {
        std::set<ImU32> out;
        const ImVec2 white = ImGui::GetIO().Fonts->TexUvWhitePixel;
        const ImDrawData* data = ImGui::GetDrawData();
        for (int l = 0; data && l < data->CmdListsCount; ++l)
            for (const ImDrawVert& v : data->CmdLists[l]->VtxBuffer)
                if (v.pos.y > y0 && v.pos.y < y1 && (v.uv.x != white.x || v.uv.y != white.y)) out.insert(v.col);
        return out;
    }
    // The open dialog as scripts see it; null when none is open.
    nlohmann::json form() const { return app_.dialog ? app_.dialog->to_json() : nlohmann::json(); }

private:
    ZuvaApp& app_;
    ToolkitContext toolkit_;
};

}  // namespace quirewell::interface
