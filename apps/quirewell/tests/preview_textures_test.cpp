// The rendered pictures of the galleries (the style tiles) and of the Equation tab (its atlas
// pages) are textures of the window's graphics context, kept by the window's interface root: the
// root frees them on that context when it goes, as the program drops it before the context, so
// that a window closed and another opened, and the program quitting, leave no texture behind and
// raise no OpenGL error.
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include <gtest/gtest.h>
#include <imgui.h>

#include "doc/model/document.hpp"
#include "engine/layout_service.hpp"
#include "engine/services.hpp"
#include "engine/session.hpp"
#include "gl_window.hpp"
#include "interface/app.hpp"
#include "interface/previews/galleries.hpp"
#include "interface/previews/math_atlas.hpp"
#include "interface/previews/preview_cache.hpp"
#include "interface/ribbon/equation_tab.hpp"
#include "interface/tests/texture_host.hpp"
#include "interface/tests/toolkit_context.hpp"

#include <SDL_opengl.h>

namespace preview_textures_test {

using namespace quirewell;

// The window's textures made and freed in its OpenGL context; the names made are kept, to be
// looked for after the root went.
struct GlTextures final : interface::TextureHost {
    std::vector<GLuint> made;
    uint64_t create_texture(uint32_t w, uint32_t h, const uint8_t* pixels, PixelOrder) override {
        GLuint tex = 0;
        glGenTextures(1, &tex);
        glBindTexture(GL_TEXTURE_2D, tex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, GLsizei(w), GLsizei(h), 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        if (tex) made.push_back(tex);
        return tex;
    }
    void destroy_texture(uint64_t texture) override {
        const GLuint tex = GLuint(texture);
        glDeleteTextures(1, &tex);
    }
    bool update_texture(uint64_t texture, uint32_t x, uint32_t y, uint32_t w, uint32_t h, const uint8_t* pixels,
                        PixelOrder) override {
        glBindTexture(GL_TEXTURE_2D, GLuint(texture));
        glTexSubImage2D(GL_TEXTURE_2D, 0, GLint(x), GLint(y), GLsizei(w), GLsizei(h), GL_RGBA, GL_UNSIGNED_BYTE,
                        pixels);
        return true;
    }
};

// The names of `made` that still name a texture of the current context.
std::set<GLuint> live(const std::vector<GLuint>& made) {
    std::set<GLuint> out;
    for (const GLuint t : made)
        if (glIsTexture(t)) out.insert(t);
    return out;
}

// Two windows, one after the other, each with its root: the first window's pictures are freed
// when its root goes, before its context ends; the second's root starts with none of them and
// makes its own, freed again when it goes as the program quits.
TEST(PreviewTextures, TheRootFreesItsPicturesBeforeTheWindowsContextEnds) {
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "the first window" : "a window opened again");
        quirewell::testing::GlWindow window("preview textures");
        if (!window.gl) GTEST_SKIP() << "no OpenGL 3.2 context: " << SDL_GetError();
        while (glGetError() != GL_NO_ERROR) {}
        GlTextures textures;
        std::optional<interface::ToolkitContext> toolkit(std::in_place);
        auto session = std::make_unique<engine::Session>(doc::Document::from_text("some words"));
        engine::Services services;
        services.layout = engine::page_layout_service();
        session->set_services(std::move(services));
        auto app = std::make_unique<interface::ZuvaApp>(std::move(session), interface::Services{}, &textures);
        EXPECT_EQ(app->previews.size(), 0u) << "a new root holds no pictures";
        ASSERT_TRUE(app->session->run("insert.equation", nlohmann::json::object()));
        const nlohmann::json state = app->session->run("format.state", nlohmann::json::object()).value();
        for (int i = 0; i < 3; ++i)
            interface::frame_with(false, [&] {
                interface::previews::style_gallery(*app, state);
                interface::equation_tab::symbols(*app);
            });
        EXPECT_GT(app->previews.size(), 0u) << "style tiles made";
        ASSERT_FALSE(app->previews.math().pages().empty()) << "an equation atlas page made";
        EXPECT_EQ(live(textures.made).size(), textures.made.size());
        app.reset();  // as the window ends: the root first, then the toolkit and the context
        EXPECT_TRUE(live(textures.made).empty()) << "every picture's texture freed with the root";
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        toolkit.reset();
    }
}

}  // namespace preview_textures_test
