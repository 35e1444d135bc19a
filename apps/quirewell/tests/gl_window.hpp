#pragma once
// A hidden window with an OpenGL 3.2 core context as the program makes its own, current on this
// thread, for tests of what the program keeps in the window's graphics context. No context when
// the display gives none (`gl` is then null).
#include <SDL.h>

#include "host_detail.hpp"

namespace quirewell::testing {

struct GlWindow {
    SDL_Window* window = nullptr;
    SDL_GLContext gl = nullptr;
    explicit GlWindow(const char* title) {
        if (SDL_Init(SDL_INIT_VIDEO) != 0) return;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 2);
        window = SDL_CreateWindow(title, 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (window) gl = SDL_GL_CreateContext(window);
        if (gl) SDL_GL_MakeCurrent(window, gl);
    }
    ~GlWindow() {
        // As the program does before it ends the window: the sanitizer build's leak check then
        // still sees what the OpenGL driver holds.
        host::detail::keep_libraries_loaded();
        if (gl) SDL_GL_DeleteContext(gl);
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
    }
    GlWindow(const GlWindow&) = delete;
    GlWindow& operator=(const GlWindow&) = delete;
};

}  // namespace quirewell::testing
