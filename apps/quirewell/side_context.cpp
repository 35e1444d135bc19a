/*
 * Construction leaves either the new context or `main` current, and `end` does nothing the second
 * time, so the destructor may follow an explicit call.
 */
#include "side_context.hpp"

namespace quirewell::host {

SideContext::SideContext(SDL_Window* window, SDL_GLContext main) : window_(window), main_(main) {
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 1);
    side_ = SDL_GL_CreateContext(window);
    // The attribute outlives this call, so later contexts would share too.
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
    if (side_ && SDL_GL_MakeCurrent(window, side_) != 0) end();
    if (!side_) SDL_GL_MakeCurrent(window, main);
}

void SideContext::end() {
    if (!side_) return;
    SDL_GL_MakeCurrent(window_, main_);
    SDL_GL_DeleteContext(side_);
    side_ = nullptr;
}

}  // namespace quirewell::host
