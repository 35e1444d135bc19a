// A texture made ahead between frames: made only once the window has left its textures alone a
// while, taken once and only at the size made, with the options of the window's textures, showing
// the pixels written into it afterwards; one at a time, and none while held.
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include <SDL_opengl.h>

#include "gl_window.hpp"
#include "host.hpp"
#include "spare_textures.hpp"

namespace spare_textures_test {

using quirewell::host::SpareTextures;

// A hidden window with an OpenGL context as the program makes its own.
struct Window : quirewell::testing::GlWindow {
    Window() : GlWindow("spare textures") {}
};

// The pixels of a texture, B, G, R, A, rows from the first one written.
std::vector<uint8_t> read_back(GLuint texture, int w, int h) {
    using Gen = void (*)(GLsizei, GLuint*);
    using Bind = void (*)(GLenum, GLuint);
    using Attach = void (*)(GLenum, GLenum, GLenum, GLuint, GLint);
    const auto gen = reinterpret_cast<Gen>(SDL_GL_GetProcAddress("glGenFramebuffers"));
    const auto bind = reinterpret_cast<Bind>(SDL_GL_GetProcAddress("glBindFramebuffer"));
    const auto attach = reinterpret_cast<Attach>(SDL_GL_GetProcAddress("glFramebufferTexture2D"));
    const auto drop = reinterpret_cast<Gen>(SDL_GL_GetProcAddress("glDeleteFramebuffers"));
    std::vector<uint8_t> out(std::size_t(w) * h * 4);
    if (!gen || !bind || !attach || !drop) return {};
    GLuint fb = 0;
    gen(1, &fb);
    bind(GL_FRAMEBUFFER, fb);
    attach(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_BGRA, GL_UNSIGNED_BYTE, out.data());
    bind(GL_FRAMEBUFFER, 0);
    drop(1, &fb);
    return out;
}

TEST(SpareTextures, AreMadeOnceQuietTakenOnceAtTheSizeMadeAndShowThePixelsWritten) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run)";
    Window window;
    ASSERT_TRUE(window.gl) << SDL_GetError();
    SpareTextures spares;
    const auto t0 = SpareTextures::Clock::now();
    EXPECT_EQ(spares.make_due(t0), std::nullopt) << "none wanted yet";
    EXPECT_EQ(spares.take(400, 300), 0u);

    // Not made while the window works with its textures: only once they were left alone a while.
    spares.touched(400, 300, t0);                                  // a page image made
    spares.touched(200, 30, t0 + std::chrono::milliseconds(250));  // the interface's own: not counted
    EXPECT_TRUE(spares.want(400, 300));
    EXPECT_FALSE(spares.want(400, 300)) << "wanted already";
    EXPECT_EQ(spares.make_due(t0 + std::chrono::milliseconds(100)), std::chrono::milliseconds(200));
    EXPECT_EQ(spares.take(400, 300), 0u) << "not made yet";
    EXPECT_EQ(spares.make_due(t0 + SpareTextures::kQuiet), std::nullopt);
    const GLuint t = spares.take(400, 300);
    ASSERT_NE(t, 0u);
    EXPECT_TRUE(glIsTexture(t));
    EXPECT_EQ(spares.take(400, 300), 0u) << "taken once";
    EXPECT_EQ(spares.make_due(t0 + SpareTextures::kQuiet), std::nullopt) << "nothing more wanted";
    EXPECT_EQ(spares.take(400, 300), 0u);
    // A page of another size touched last (the empty document's, before the first one opened)
    // holds back none of this size.
    spares.touched(816, 1056, t0 + SpareTextures::kQuiet);
    EXPECT_TRUE(spares.want(400, 300));
    EXPECT_EQ(spares.make_due(t0 + SpareTextures::kQuiet), std::nullopt);
    const GLuint soon = spares.take(400, 300);
    EXPECT_NE(soon, 0u) << "made at once";
    glDeleteTextures(1, &soon);
    glBindTexture(GL_TEXTURE_2D, t);
    GLint w = 0, h = 0, min = 0, mag = 0, wrap_s = 0, wrap_t = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &min);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &mag);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap_s);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrap_t);
    EXPECT_EQ(w, 400);
    EXPECT_EQ(h, 300);
    EXPECT_EQ(min, GL_LINEAR);
    EXPECT_EQ(mag, GL_LINEAR);
    EXPECT_EQ(wrap_s, GL_CLAMP_TO_EDGE);
    EXPECT_EQ(wrap_t, GL_CLAMP_TO_EDGE);
    // The pixels written as the window writes a page's.
    std::vector<uint8_t> pixels(400 * 300 * 4);
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i * 7 + i / 1600);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 400, 300, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
    EXPECT_EQ(read_back(t, 400, 300), pixels);
    glDeleteTextures(1, &t);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST(SpareTextures, KeepOneForTheSizeWantedLastAndNoneWhileHeld) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run)";
    Window window;
    ASSERT_TRUE(window.gl) << SDL_GetError();
    SpareTextures spares;
    const auto now = SpareTextures::Clock::now();
    spares.want(300, 200);
    EXPECT_EQ(spares.make_due(now), std::nullopt);
    // The one made is not taken: another size wanted lets it go once the next is made.
    spares.want(120, 80);
    EXPECT_EQ(spares.make_due(now), std::nullopt);
    EXPECT_EQ(spares.take(300, 200), 0u);
    const GLuint other = spares.take(120, 80);
    ASSERT_NE(other, 0u);
    glDeleteTextures(1, &other);

    // The same size wanted again while one is ready keeps that one.
    spares.want(64, 32);
    spares.make_due(now);
    spares.want(64, 32);
    EXPECT_EQ(spares.make_due(now), std::nullopt);
    const GLuint kept = spares.take(64, 32);
    ASSERT_NE(kept, 0u);
    EXPECT_TRUE(glIsTexture(kept));
    EXPECT_EQ(spares.take(64, 32), 0u);
    glDeleteTextures(1, &kept);

    // Held (an export runs): what was made is let go, and nothing is made until let go.
    spares.want(64, 32);
    spares.make_due(now);
    spares.hold(true);
    EXPECT_EQ(spares.take(64, 32), 0u);
    EXPECT_FALSE(spares.want(64, 32)) << "nothing for the window to come round to";
    EXPECT_EQ(spares.make_due(now), std::nullopt);
    EXPECT_EQ(spares.take(64, 32), 0u);
    spares.hold(false);
    EXPECT_EQ(spares.make_due(now), std::nullopt);
    EXPECT_EQ(spares.take(64, 32), 0u) << "a size wanted while held is not made after";
    spares.want(64, 32);
    spares.make_due(now);
    const GLuint after = spares.take(64, 32);
    EXPECT_NE(after, 0u);
    glDeleteTextures(1, &after);
    spares.want(120, 80);
    spares.make_due(now);  // left to the end: deleted with the spares
}

}  // namespace spare_textures_test
