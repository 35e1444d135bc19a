#pragma once
// A toolkit context without a window for tests that run frames: an 800 × 600 display, no
// settings file, the default font atlas built and each toolkit key mapped to its own index + 1;
// what the interface kept in the toolkit's memory goes with it.
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "interface/chrome/fonts.hpp"
#include "interface/widgets/memory.hpp"

namespace quirewell::interface {

class ToolkitContext {
public:
    ToolkitContext() {
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = ImVec2(800, 600);
        io.IniFilename = nullptr;
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
        for (int k = 0; k < ImGuiKey_COUNT; ++k) io.KeyMap[k] = k + 1;
    }
    ~ToolkitContext() {
        fonts::forget();
        memory::forget();  // what was kept for the context goes with it
        ImGui::DestroyContext();
    }
    ToolkitContext(const ToolkitContext&) = delete;
    ToolkitContext& operator=(const ToolkitContext&) = delete;
};

// One frame of the toolkit in which `draw` draws, with Enter pressed in it or not.
template <class Draw>
void frame_with(bool enter, Draw&& draw) {
    ImGuiIO& io = ImGui::GetIO();
    io.DeltaTime = 1.0f / 60;
    io.KeysDown[io.KeyMap[ImGuiKey_Enter]] = enter;
    ImGui::NewFrame();
    draw();
    ImGui::Render();
}

// Draws once, then presses Enter in the next frame and draws one more: what confirming a dialog
// from the keyboard takes.
template <class Draw>
void confirm_with(Draw&& draw) {
    frame_with(false, draw);
    frame_with(true, draw);
    frame_with(false, draw);
}

// One frame in which `draw` draws inside an undecorated window `width` × `height` points at the
// screen's origin, as a side pane of that size is drawn.
template <class Draw>
void frame_in_window(const char* name, float width, float height, Draw&& draw) {
    frame_with(false, [&] {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(width, height));
        ImGui::Begin(name, nullptr, ImGuiWindowFlags_NoDecoration);
        draw();
        ImGui::End();
    });
}

// The vertices that `draw` adds in one frame to a window 800 × 600 points at the screen's origin,
// and to the areas it opens inside that window (a scroll area, its own small windows), in the
// order they are shown.
template <class Draw>
std::vector<ImDrawVert> drawn_vertices(Draw&& draw) {
    std::vector<ImDrawVert> out;
    frame_with(false, [&] {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(800, 600));
        ImGui::Begin("drawn", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground);
        ImDrawList* dl = ImGui::GetWindowDrawList();
        const int from = dl->VtxBuffer.Size;
        draw(dl);
        out.assign(dl->VtxBuffer.Data + from, dl->VtxBuffer.Data + dl->VtxBuffer.Size);
        const auto inner = [&out](const auto& self, const ImGuiWindow* window) -> void {
            for (const ImGuiWindow* child : window->DC.ChildWindows) {
                if (!child->Active) continue;
                const ImVector<ImDrawVert>& v = child->DrawList->VtxBuffer;
                out.insert(out.end(), v.Data, v.Data + v.Size);
                self(self, child);
            }
        };
        inner(inner, ImGui::GetCurrentWindow());
        ImGui::End();
    });
    return out;
}

}  // namespace quirewell::interface
