#pragma once
// The File view's template tiles: the New page (every template, filtered by a search field) and
// the row of tiles on the Home page. A tile shows the template's first page and its title.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/forward.hpp"

#include "interface/file_view/backstage_filters.hpp"
#include "interface/forward.hpp"
#include "render/options.hpp"

namespace quirewell::interface {

namespace backstage {

// The New page's tile row: the tiles of `shown` in a row that wraps, 18 points apart across and
// down. A tile click starts a document from its template and closes the File view.
void new_page(file_view::FileViewContext& ctx, const std::vector<TemplateEntry>& shown);

}  // namespace backstage
}  // namespace quirewell::interface
