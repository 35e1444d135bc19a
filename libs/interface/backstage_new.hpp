#pragma once
// The File view's New page: every template as a tile with a picture of its first page, filtered
// by a search field.
#include <imgui.h>

#include "interface/theme.hpp"

namespace quirewell::interface {

class ZuvaApp;

namespace backstage {

// Draws the page between `min` and `max`. A tile click starts a document from its template and
// closes the File view.
void new_page(ZuvaApp& app, const theme::Tokens& t, const ImVec2& min, const ImVec2& max);

}  // namespace backstage
}  // namespace quirewell::interface
