#pragma once
// A toolkit context without a window for tests that run frames: an 800 × 600 display, no
// settings file, the default font atlas built and each toolkit key mapped to its own index + 1.
#include <imgui.h>

#include "interface/chrome/fonts.hpp"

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
        ImGui::DestroyContext();
    }
    ToolkitContext(const ToolkitContext&) = delete;
    ToolkitContext& operator=(const ToolkitContext&) = delete;
};

}  // namespace quirewell::interface
