#pragma once
// Text effects of runs ("w14:" elements of run properties).
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "doc/drawing/wordart.hpp"
#include "docx/common/container.hpp"

namespace quirewell::docx::read::wordart {

// Replaces the effect that one "w14:" element of run properties describes (text fill, outline,
// glow, shadow, reflection) and gives true; other elements leave the record unchanged (false).
bool read(const El& el, const std::vector<doc::props::Rgb>& theme, doc::wordart::TextEffects& effects);

// The fill of a "w14:noFill", "w14:solidFill" or "w14:gradFill" element, or of the first such
// child of `el`: the none fill, a solid colour, or a gradient of at most ten stops (90 degrees
// without a direction); nothing when there is none or it has no readable colour.
std::optional<doc::wordart::TextFill> fill(const El& el, const std::vector<doc::props::Rgb>& theme);

// The first colour child ("w14:srgbClr" or "w14:schemeClr") of an element with its modifiers
// applied, and its transparency in percent; nothing without a readable colour.
std::optional<std::pair<doc::props::Rgb, float>> color(const El& parent, const std::vector<doc::props::Rgb>& theme);

}  // namespace quirewell::docx::read::wordart
