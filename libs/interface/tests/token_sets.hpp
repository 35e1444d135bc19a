#pragma once
// The light and the dark colour set as the interface gives them: the set in force once that
// appearance is applied. The appearance is applied in a toolkit context of its own, and the one
// in force before is applied again, so the caller's context and theme stay as they were.
#include <imgui.h>

#include "interface/chrome/appearance.hpp"
#include "interface/chrome/theme.hpp"

namespace quirewell::interface {

inline theme::Tokens tokens_in(Appearance appearance) {
    ImGuiContext* const caller = ImGui::GetCurrentContext();
    ImGuiContext* const own = ImGui::CreateContext();
    ImGui::SetCurrentContext(own);
    const bool was_dark = theme::Tokens::get().dark;
    theme::apply(appearance);
    const theme::Tokens tokens = theme::Tokens::get();
    theme::apply(was_dark ? Appearance::dark : Appearance::light);
    ImGui::DestroyContext(own);
    ImGui::SetCurrentContext(caller);
    return tokens;
}
inline theme::Tokens light_tokens() { return tokens_in(Appearance::light); }
inline theme::Tokens dark_tokens() { return tokens_in(Appearance::dark); }

}  // namespace quirewell::interface
