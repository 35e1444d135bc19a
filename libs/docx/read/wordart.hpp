#pragma once
// Text effects of runs ("w14:" elements of run properties).
#include <optional>
#include <utility>
#include <vector>

#include "doc/drawing/wordart.hpp"
#include "docx/common/container.hpp"

namespace quirewell::docx::read::wordart {

// Fills the effect that one "w14:" element of run properties describes; other elements leave
// the record unchanged.
void read(const El& el, const std::vector<doc::props::Rgb>& theme, doc::wordart::TextEffects& effects);

// The first colour child ("w14:srgbClr" or "w14:schemeClr") of an element with its modifiers
// applied, and its transparency in percent; nothing without a readable colour.
std::optional<std::pair<doc::props::Rgb, float>> color(const El& parent, const std::vector<doc::props::Rgb>& theme);

}  // namespace quirewell::docx::read::wordart
