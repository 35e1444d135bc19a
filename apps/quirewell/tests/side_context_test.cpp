// The shader programs compiled in a side context draw in the window's context as programs compiled
// there do: the toolkit's own drawing (blended), and the presenter's fills and copies, which write
// their colour and texels as they are, without blending.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include <SDL_opengl.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include "host.hpp"
#include "host_detail.hpp"
#include "presenter.hpp"
#include "side_context.hpp"

namespace side_context_test {

using quirewell::host::Presenter;
using quirewell::host::SideContext;

constexpr int kSide = 64;

// A hidden window with an OpenGL context as the program makes its own, current on this thread,
// and the toolkit with its renderer set up.
struct Window {
    SDL_Window* window = nullptr;
    SDL_GLContext gl = nullptr;
    ImGuiContext* toolkit = nullptr;
    Window() {
        if (SDL_Init(SDL_INIT_VIDEO) != 0) return;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        window = SDL_CreateWindow("side context", 0, 0, kSide, kSide, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (window) gl = SDL_GL_CreateContext(window);
        if (!gl) return;
        SDL_GL_MakeCurrent(window, gl);
        toolkit = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(kSide, kSide);
        io.DeltaTime = 1.0f / 60;
        ImGui_ImplOpenGL3_Init("#version 150");
    }
    ~Window() {
        if (toolkit) {
            ImGui_ImplOpenGL3_Shutdown();
            ImGui::DestroyContext(toolkit);
        }
        // As the program does before it ends the window: the sanitizer build's leak check then
        // still sees what the OpenGL driver holds.
        quirewell::host::detail::keep_libraries_loaded();
        if (gl) SDL_GL_DeleteContext(gl);
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
    }
};

// Eight by eight texels, each its own colour, all half transparent.
std::vector<uint8_t> texels() {
    std::vector<uint8_t> t(8 * 8 * 4);
    for (int i = 0; i < 64; ++i) {
        t[i * 4 + 0] = uint8_t(30 + i * 3);
        t[i * 4 + 1] = uint8_t(200 - i * 2);
        t[i * 4 + 2] = uint8_t((i * 37) % 256);
        t[i * 4 + 3] = 128;
    }
    return t;
}

// The window's picture (R, G, B a pixel, rows from the top) of one frame drawn by `presenter`: a
// half-transparent flat fill over all of it, the texels copied one to a pixel at (8, 8), the
// texture scaled twice over at (24, 8), and, blended by the toolkit, the texture at (8, 32) and a
// half-transparent rectangle at (32, 32).
std::vector<uint8_t> drawn(Presenter& presenter) {
    const std::vector<uint8_t> t = texels();
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 8, 8, 0, GL_RGBA, GL_UNSIGNED_BYTE, t.data());
    const auto id = reinterpret_cast<ImTextureID>(static_cast<uintptr_t>(texture));

    // Drawn as the program draws a frame: in the toolkit's background list, over the glyph atlas.
    ImGui_ImplOpenGL3_NewFrame();
    ImGui::NewFrame();
    ImDrawList& list = *ImGui::GetBackgroundDrawList();
    list.AddCallback(&Presenter::fill_flat, &presenter);
    list.AddRectFilled(ImVec2(0, 0), ImVec2(kSide, kSide), IM_COL32(40, 90, 160, 128));
    list.AddCallback(&Presenter::end_opaque, &presenter);
    list.AddCallback(&Presenter::copy_texels, &presenter);
    list.AddImage(id, ImVec2(8, 8), ImVec2(16, 16));
    list.AddCallback(&Presenter::end_opaque, &presenter);
    list.AddCallback(&Presenter::copy_scaled, &presenter);
    list.AddImage(id, ImVec2(24, 8), ImVec2(40, 24));
    list.AddCallback(&Presenter::end_opaque, &presenter);
    list.AddImage(id, ImVec2(8, 32), ImVec2(24, 48));
    list.AddRectFilled(ImVec2(32, 32), ImVec2(56, 56), IM_COL32(250, 20, 20, 100));
    ImGui::Render();
    ImDrawData& frame = *ImGui::GetDrawData();
    const float clear[3] = {1, 1, 1};
    EXPECT_EQ(presenter.draw(frame, kSide, kSide, clear, true), Presenter::Shown::swap);
    std::vector<uint8_t> bottom_up(kSide * kSide * 3), picture(kSide * kSide * 3);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kSide, kSide, GL_RGB, GL_UNSIGNED_BYTE, bottom_up.data());
    for (int y = 0; y < kSide; ++y)
        std::copy_n(bottom_up.begin() + (kSide - 1 - y) * kSide * 3, kSide * 3, picture.begin() + y * kSide * 3);
    glDeleteTextures(1, &texture);
    presenter.release();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    return picture;
}

std::array<uint8_t, 3> at(const std::vector<uint8_t>& picture, int x, int y) {
    const auto* p = &picture[(y * kSide + x) * 3];
    return {p[0], p[1], p[2]};
}

// The toolkit's and the presenter's programs compiled in the window's context, or in a side one
// that is gone before the frame.
std::vector<uint8_t> picture_with_programs_from(bool side_context) {
    Window window;
    if (!window.toolkit) {
        ADD_FAILURE() << SDL_GetError();
        return {};
    }
    Presenter presenter;
    if (side_context) {
        SideContext side(window.window, window.gl);
        EXPECT_TRUE(side.current());
        EXPECT_NE(SDL_GL_GetCurrentContext(), window.gl);
        EXPECT_TRUE(ImGui_ImplOpenGL3_CreateDeviceObjects());
        presenter.make_shaders();
        side.end();
        EXPECT_FALSE(side.current());
        EXPECT_EQ(SDL_GL_GetCurrentContext(), window.gl);
    } else {
        EXPECT_TRUE(ImGui_ImplOpenGL3_CreateDeviceObjects());
        presenter.make_shaders();
    }
    return drawn(presenter);
}

TEST(SideContext, ProgramsCompiledThereDrawInTheWindowsContextAsItsOwn) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run)";
    const std::vector<uint8_t> own = picture_with_programs_from(false);
    const std::vector<uint8_t> side = picture_with_programs_from(true);
    ASSERT_EQ(own.size(), std::size_t(kSide * kSide * 3));
    ASSERT_EQ(side.size(), own.size());
    const std::vector<uint8_t> t = texels();
    for (const auto* picture : {&own, &side}) {
        SCOPED_TRACE(picture == &own ? "the window's context" : "a side context");
        // The fill and the copied texels as they are, their half transparency not blended.
        EXPECT_EQ(at(*picture, 2, 2), (std::array<uint8_t, 3>{40, 90, 160}));
        EXPECT_EQ(at(*picture, 60, 20), (std::array<uint8_t, 3>{40, 90, 160}));
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                const uint8_t* texel = &t[(y * 8 + x) * 4];
                EXPECT_EQ(at(*picture, 8 + x, 8 + y), (std::array<uint8_t, 3>{texel[0], texel[1], texel[2]}))
                    << x << ", " << y;
            }
        // The texture scaled: its corner texel, filtered with the ones beside it, and no fill.
        EXPECT_NE(at(*picture, 30, 14), (std::array<uint8_t, 3>{40, 90, 160}));
        // Blended over the fill by the toolkit's program.
        const auto blended = at(*picture, 12, 36), rectangle = at(*picture, 44, 44);
        EXPECT_NE(blended, (std::array<uint8_t, 3>{40, 90, 160}));
        EXPECT_NE(blended,
                  (std::array<uint8_t, 3>{t[(2 * 8 + 2) * 4], t[(2 * 8 + 2) * 4 + 1], t[(2 * 8 + 2) * 4 + 2]}));
        EXPECT_GT(rectangle[0], 40);
        EXPECT_LT(rectangle[0], 250);
    }
    EXPECT_EQ(side, own) << "the same picture whichever context compiled the programs";
}

}  // namespace side_context_test
