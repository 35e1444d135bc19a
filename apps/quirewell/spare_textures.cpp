/*
 * Holds at most one request and one finished texture: `want` records a size, `make_due` turns it
 * into a texture, and `take` hands that over. The mutex covers the request and the hold flag only;
 * the finished texture and the touch times have no lock, so the other methods belong on the thread
 * that has the OpenGL context.
 */
#include "spare_textures.hpp"

#include <SDL.h>

#include <SDL_opengl.h>

namespace quirewell::host {

SpareTextures::~SpareTextures() { drop_ready(); }

void SpareTextures::drop_ready() {
    if (!ready_) return;
    const GLuint tex = std::exchange(ready_, 0);
    glDeleteTextures(1, &tex);
}

bool SpareTextures::want(uint32_t width, uint32_t height) {
    if (width == 0 || height == 0) return false;
    std::lock_guard lock(mutex_);
    const Size size{width, height};
    if (held_ || wanted_ == size) return false;
    wanted_ = size;
    return true;
}

void SpareTextures::hold(bool held) {
    {
        std::lock_guard lock(mutex_);
        held_ = held;
        if (held) wanted_.reset();
    }
    if (held) drop_ready();
}

uint32_t SpareTextures::take(uint32_t width, uint32_t height) {
    // A size that doesn't match leaves the spare where it is.
    if (!ready_ || ready_size_ != Size{width, height}) return 0;
    return std::exchange(ready_, 0);
}

void SpareTextures::touched(uint32_t width, uint32_t height, Clock::time_point now) {
    if (uint64_t(width) * height < kPageSized) return;
    touched_ = now;
    touched_size_ = Size{width, height};
}

std::optional<std::chrono::milliseconds> SpareTextures::make_due(Clock::time_point now) {
    Size size;
    {
        std::lock_guard lock(mutex_);
        if (!wanted_) return std::nullopt;
        if (ready_ && ready_size_ == *wanted_) {
            wanted_.reset();
            return std::nullopt;
        }
        // Touched 100 ms ago, it answers 200 ms; rounding up keeps a caller that waits that long
        // from coming back early.
        if (touched_size_ == *wanted_ && now - touched_ < kQuiet)
            return std::chrono::ceil<std::chrono::milliseconds>(touched_ + kQuiet - now);
        // The request is used up before the texture is made, so a failure isn't tried again until
        // `want` is called.
        size = *std::exchange(wanted_, std::nullopt);
    }
    drop_ready();
    // Errors left by earlier calls would otherwise be taken for a failure of this texture below.
    while (glGetError() != GL_NO_ERROR) {}
    GLuint tex = 0;
    glGenTextures(1, &tex);
    if (!tex) return std::nullopt;
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, GLsizei(size.first), GLsizei(size.second), 0, GL_BGRA, GL_UNSIGNED_BYTE,
                 nullptr);
    glBindTexture(GL_TEXTURE_2D, GLuint(bound));
    if (glGetError() != GL_NO_ERROR) {
        glDeleteTextures(1, &tex);
        return std::nullopt;
    }
    ready_ = tex;
    ready_size_ = size;
    return std::nullopt;
}

}  // namespace quirewell::host
