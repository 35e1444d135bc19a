#include "spare_textures.hpp"

#include <SDL.h>

#include <SDL_opengl.h>

#include "base/log.hpp"
#include "base/thread_entry.hpp"

namespace quirewell::host {

SpareTextures::SpareTextures(SDL_Window* window) : window_(window) {
    SDL_GLContext current = SDL_GL_GetCurrentContext();
    if (!window || !current) return;
    // Made current here by its making; the window's context is current again right after.
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 1);
    SDL_GLContext made = SDL_GL_CreateContext(window);
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
    SDL_GL_MakeCurrent(window, current);
    if (!made) {
        QW_LOG_INFO("quirewell", "textures are not made ahead: {}", SDL_GetError());
        return;
    }
    context_ = made;
    thread_ = std::thread([this] { base::thread_entry("textures ahead", [this] { serve(); }); });
}

SpareTextures::~SpareTextures() {
    if (thread_.joinable()) {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
}

void SpareTextures::want(uint32_t width, uint32_t height) {
    if (!running() || width == 0 || height == 0) return;
    const Size size{width, height};
    {
        std::lock_guard lock(mutex_);
        if (held_) return;
        if ((ready_ && ready_size_ == size) || making_ == size || wanted_ == size) return;
        if (ready_) dropped_.push_back(std::exchange(ready_, 0));
        wanted_ = size;
    }
    wake_.notify_all();
}

void SpareTextures::hold(bool held) {
    if (!running()) return;
    {
        std::lock_guard lock(mutex_);
        held_ = held;
        if (!held) return;
        wanted_.reset();
        if (ready_) dropped_.push_back(std::exchange(ready_, 0));
    }
    wake_.notify_all();
}

uint32_t SpareTextures::take(uint32_t width, uint32_t height) {
    if (!running()) return 0;
    std::lock_guard lock(mutex_);
    if (!ready_ || ready_size_ != Size{width, height}) return 0;
    return std::exchange(ready_, 0);
}

void SpareTextures::touched() {
    if (!running()) return;
    std::lock_guard lock(mutex_);
    touched_ = std::chrono::steady_clock::now();
}

void SpareTextures::serve() {
    if (SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_)) != 0) {
        QW_LOG_INFO("quirewell", "textures are not made ahead: {}", SDL_GetError());
        return;
    }
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stopping_ || wanted_ || !dropped_.empty(); });
        // Not while the window's thread works with its textures.
        while (!stopping_ && wanted_ && std::chrono::steady_clock::now() - touched_ < kQuiet)
            wake_.wait_until(lock, touched_ + kQuiet);
        std::vector<uint32_t> drop = std::exchange(dropped_, {});
        if (stopping_) {
            if (ready_) drop.push_back(std::exchange(ready_, 0));
            wanted_.reset();
        }
        making_ = std::exchange(wanted_, std::nullopt);
        const std::optional<Size> size = making_;
        lock.unlock();
        if (!drop.empty()) glDeleteTextures(GLsizei(drop.size()), drop.data());
        GLuint tex = 0;
        if (size) {
            while (glGetError() != GL_NO_ERROR) {}
            glGenTextures(1, &tex);
            if (tex) {
                glBindTexture(GL_TEXTURE_2D, tex);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
                glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, GLsizei(size->first), GLsizei(size->second), 0, GL_BGRA,
                             GL_UNSIGNED_BYTE, nullptr);
                glBindTexture(GL_TEXTURE_2D, 0);
                if (glGetError() != GL_NO_ERROR) {
                    glDeleteTextures(1, &tex);
                    tex = 0;
                }
            }
        }
        // Done before the window's thread may bind it: what a context did to a shared object is
        // seen by another once it has completed.
        glFinish();
        lock.lock();
        making_.reset();
        if (tex && !stopping_ && !held_ && !wanted_ && !ready_) {
            ready_ = tex;
            ready_size_ = *size;
        } else if (tex) {
            dropped_.push_back(tex);  // another size wanted meanwhile, or the end
        }
        if (stopping_ && dropped_.empty()) break;
    }
    lock.unlock();
    SDL_GL_MakeCurrent(window_, nullptr);
}

}  // namespace quirewell::host
