#pragma once
// The sides of the borders preview and what they are drawn around.
#include <cstddef>
#include <cstdint>

namespace quirewell::interface::dialogs_para {

// The sides in the preview's order: top, bottom, left, right, between paragraphs.
inline constexpr std::size_t kSides = 5;
inline constexpr std::size_t kBetween = 4;

// What the sides are drawn around: the paragraph (which alone has a between side), a box of text
// or the page.
enum class PreviewTarget : std::uint8_t { paragraph, text, page };

}  // namespace quirewell::interface::dialogs_para
