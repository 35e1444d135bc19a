#pragma once
// An OpenGL context made beside the window's for a while, sharing its objects (programs,
// textures, buffers, samplers). A driver's shader compiler keeps what it built for the first
// shader a context compiles until that context goes: a software rasteriser's GLSL compiler its
// library of built-in functions, some 6 MiB. Compiled in a side context, the programs stay with
// the window's context and that memory goes with the side one.
#include <SDL.h>

namespace quirewell::host {

class SideContext {
public:
    // Makes a context for `window` that shares the objects of `main` (current now) and makes it
    // current; where the driver makes none, `main` stays current.
    SideContext(SDL_Window* window, SDL_GLContext main);
    ~SideContext() { end(); }
    SideContext(const SideContext&) = delete;
    SideContext& operator=(const SideContext&) = delete;
    // Whether the side context is current (made, and not ended).
    bool current() const { return side_ != nullptr; }
    // Makes `main` current again and lets the side context go; the objects made in it stay.
    void end();

private:
    SDL_Window* window_;
    SDL_GLContext main_;
    SDL_GLContext side_ = nullptr;
};

}  // namespace quirewell::host
