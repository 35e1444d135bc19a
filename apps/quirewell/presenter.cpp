#include "presenter.hpp"

#include <cmath>

#include <SDL.h>

#include <SDL_opengl.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

namespace quirewell::host {

namespace {

// Offscreen buffers are OpenGL 3 functions that the system library need not export by name.
struct FramebufferApi {
    PFNGLGENFRAMEBUFFERSPROC gen = nullptr;
    PFNGLDELETEFRAMEBUFFERSPROC remove = nullptr;
    PFNGLBINDFRAMEBUFFERPROC bind = nullptr;
    PFNGLFRAMEBUFFERTEXTURE2DPROC attach = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC status = nullptr;
    PFNGLBLITFRAMEBUFFERPROC blit = nullptr;

    bool complete() const { return gen && remove && bind && attach && status && blit; }
};

const FramebufferApi& api() {
    static const FramebufferApi a = [] {
        FramebufferApi f;
        f.gen = reinterpret_cast<PFNGLGENFRAMEBUFFERSPROC>(SDL_GL_GetProcAddress("glGenFramebuffers"));
        f.remove = reinterpret_cast<PFNGLDELETEFRAMEBUFFERSPROC>(SDL_GL_GetProcAddress("glDeleteFramebuffers"));
        f.bind = reinterpret_cast<PFNGLBINDFRAMEBUFFERPROC>(SDL_GL_GetProcAddress("glBindFramebuffer"));
        f.attach = reinterpret_cast<PFNGLFRAMEBUFFERTEXTURE2DPROC>(SDL_GL_GetProcAddress("glFramebufferTexture2D"));
        f.status = reinterpret_cast<PFNGLCHECKFRAMEBUFFERSTATUSPROC>(SDL_GL_GetProcAddress("glCheckFramebufferStatus"));
        f.blit = reinterpret_cast<PFNGLBLITFRAMEBUFFERPROC>(SDL_GL_GetProcAddress("glBlitFramebuffer"));
        return f;
    }();
    return a;
}

// The pixel rectangle the OpenGL backend scissors to for a clip rectangle, so that clearing and
// drawing cover exactly the same pixels.
struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
};

PixelRect pixels_of(const DamageRect& r, const ImDrawData& frame, int height) {
    const ImVec2 s = frame.FramebufferScale, o = frame.DisplayPos;
    const float x0 = (r.x0 - o.x) * s.x, y0 = (r.y0 - o.y) * s.y;
    const float x1 = (r.x1 - o.x) * s.x, y1 = (r.y1 - o.y) * s.y;
    return {static_cast<int>(x0), static_cast<int>(static_cast<float>(height) - y1), static_cast<int>(x1 - x0),
            static_cast<int>(y1 - y0)};
}

void clear(const float rgb[3]) {
    glClearColor(rgb[0], rgb[1], rgb[2], 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

}  // namespace

Presenter::~Presenter() { release(); }

void Presenter::release() {
    if (framebuffer_) api().remove(1, &framebuffer_);
    if (texture_) glDeleteTextures(1, &texture_);
    framebuffer_ = texture_ = 0;
    width_ = height_ = 0;
}

bool Presenter::ensure_buffer(int width, int height) {
    if (unavailable_) return false;
    if (framebuffer_ && width == width_ && height == height_) return true;
    release();
    if (!api().complete()) {
        unavailable_ = true;
        return false;
    }
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    api().gen(1, &framebuffer_);
    api().bind(GL_FRAMEBUFFER, framebuffer_);
    api().attach(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
    const bool ok = api().status(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    api().bind(GL_FRAMEBUFFER, 0);
    if (!ok) {
        release();
        unavailable_ = true;
        return false;
    }
    width_ = width;
    height_ = height;
    damage_.forget();
    return true;
}

Presenter::Shown Presenter::draw(ImDrawData& frame, int width, int height, const float clear_rgb[3], bool show) {
    if (width <= 0 || height <= 0) return Shown::no;
    if (copy_to_window && (width != width_ || height != height_)) {
        // The window system gives the back buffer its new size at a swap: this frame is drawn
        // whole and swapped, the next one whole and copied into the resized buffer.
        width_ = width;
        height_ = height;
        (void)damage_.update(frame, clear_rgb);
        damage_.forget();
        glViewport(0, 0, width, height);
        clear(clear_rgb);
        ImGui_ImplOpenGL3_RenderDrawData(&frame);
        return Shown::swap;
    }
    const bool kept = copy_to_window || ensure_buffer(width, height);
    const std::optional<DamageRect> damage = damage_.update(frame, clear_rgb);
    if (!damage && !show) return Shown::no;
    glViewport(0, 0, width, height);
    if (!kept) {
        clear(clear_rgb);
        ImGui_ImplOpenGL3_RenderDrawData(&frame);
        return Shown::swap;
    }
    if (!copy_to_window) api().bind(GL_FRAMEBUFFER, framebuffer_);
    PixelRect p{0, 0, width, height};
    if (damage) {
        p = pixels_of(*damage, frame, height);
        glEnable(GL_SCISSOR_TEST);
        glScissor(p.x, p.y, p.w, p.h);
        clear(clear_rgb);
        glDisable(GL_SCISSOR_TEST);
        clip_draw_data(frame, *damage);
        ImGui_ImplOpenGL3_RenderDrawData(&frame);
    }
    if (copy_to_window) {
        if (show) p = {0, 0, width, height};
        copy_to_window(p.x, p.y, p.w, p.h);
        return Shown::copied;
    }
    api().bind(GL_READ_FRAMEBUFFER, framebuffer_);
    api().bind(GL_DRAW_FRAMEBUFFER, 0);
    api().blit(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    api().bind(GL_FRAMEBUFFER, 0);
    return Shown::swap;
}

}  // namespace quirewell::host
