#pragma once
// The File view's page heading, and its New page: every template as a tile with a picture of its first page, filtered
// by a search field.
#include <imgui.h>

#include "interface/theme.hpp"

namespace quirewell::interface {

class ZuvaApp;

namespace backstage {

// The top of a File view page from `min`: the Back button, which closes the File view, and the
// page's title (translated here) in 26-point semibold.
void heading(ZuvaApp& app, const ImVec2& min, const char* title);

// Draws the page between `min` and `max`. A tile click starts a document from its template and
// closes the File view.
void new_page(ZuvaApp& app, const theme::Tokens& t, const ImVec2& min, const ImVec2& max);

}  // namespace backstage
}  // namespace quirewell::interface
