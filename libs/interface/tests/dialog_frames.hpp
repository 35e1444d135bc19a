#pragma once
// Frames of the open dialog's window without a display, for tests that click its controls: each
// frame draws the dialog slot; a click presses and releases the primary pointer button on the
// centre of a control the dialog marked in the frame before.
#include <string>

#include <gtest/gtest.h>
#include <imgui.h>
#include <nlohmann/json.hpp>

#include "interface/app.hpp"
#include "interface/dialogs/dialog.hpp"
#include "toolkit_context.hpp"

namespace quirewell::interface {

struct DialogFrames {
    ToolkitContext toolkit;

    // One frame, with Escape held in it or not.
    void operator()(ZuvaApp& app, bool escape = false) {
        ImGuiIO& io = ImGui::GetIO();
        io.DeltaTime = 1.0f / 60;
        io.KeysDown[io.KeyMap[ImGuiKey_Escape]] = escape;
        ImGui::NewFrame();
        dialogs::show(app);
        ImGui::Render();
    }
    // What the dialog marked under `key` in the last frame: {"rect", "enabled"}, or null.
    static nlohmann::json item(const std::string& key) { return dialogs::drawn_items()[key]; }
    // Moves onto the control, presses, releases, and draws once more so that the marks show the
    // click's outcome.
    void click(ZuvaApp& app, const std::string& key) {
        const nlohmann::json r = item(key)["rect"];
        ASSERT_TRUE(r.is_array()) << key << " in " << dialogs::drawn_items().dump();
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = ImVec2(r[0].get<float>() + r[2].get<float>() / 2, r[1].get<float>() + r[3].get<float>() / 2);
        (*this)(app);
        io.MouseDown[0] = true;
        (*this)(app);
        io.MouseDown[0] = false;
        (*this)(app);
        (*this)(app);
    }
};

// Draws until a dialog just opened has settled in its place, then clicks the control marked
// `key` (the pointer moves onto it, presses, lets go) and draws once more: what confirming a
// dialog by its button takes, in the toolkit context the caller holds.
template <class Draw>
void click_with(Draw&& draw, const std::string& key) {
    for (int i = 0; i < 3; ++i) frame_with(false, draw);
    const nlohmann::json r = dialogs::drawn_items()[key]["rect"];
    ASSERT_TRUE(r.is_array()) << key << " in " << dialogs::drawn_items().dump();
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = ImVec2(r[0].get<float>() + r[2].get<float>() / 2, r[1].get<float>() + r[3].get<float>() / 2);
    frame_with(false, draw);
    io.MouseDown[0] = true;
    frame_with(false, draw);
    io.MouseDown[0] = false;
    frame_with(false, draw);
}

}  // namespace quirewell::interface
