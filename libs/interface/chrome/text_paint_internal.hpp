#pragma once
// Steps of interface text that the interface's own files share beside painting and measuring:
// labels cut to a width with "…", and italic text slanted from upright faces.
#include <functional>
#include <string>
#include <string_view>

#include "interface/chrome/text_paint.hpp"

namespace quirewell::interface::theme {

// The toolkit has no label cut to a width with "…": the interface's cut labels are made here.
// The line as it fits `width` by `measure`: the whole text when it fits, else its longest start,
// cut between characters, that fits with "…" after it (only "…" when no start does).
std::string fit_measured(std::string_view text, float width, const std::function<float(const std::string&)>& measure);
// Slants what the painter was given from vertex `first` on, as italic text is set with the
// interface's upright faces: each point moves right by a fifth of its height above `baseline`.
// The compiled-in faces have no italics, and without it italic interface text would stand upright.
void slant(ImDrawList* painter, int first, float baseline);
// The line as it fits `width` when painted in `font` with `tracking`.
std::string fit_text(std::string_view text, FontId font, float tracking, float width);

}  // namespace quirewell::interface::theme
