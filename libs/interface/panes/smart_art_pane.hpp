#pragma once
// The SmartArt text pane: the selected diagram's items as an outline edited one line per item.
// Every change goes through the SmartArt commands; the pane never changes the document itself.
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/drawing/smart_art.hpp"
#include "engine/forward.hpp"
#include "interface/chrome/theme.hpp"
#include "interface/forward.hpp"

namespace quirewell::interface {

namespace dialogs_smart_art {

using Items = std::vector<doc::smart_art::SmartArtItem>;

// The `smartArt.items` arguments with item `index`'s text replaced.
nlohmann::json items_with(const Items& items, std::size_t index, std::string_view text);
// The `smartArt.items` arguments without item `index`, its sub-items a level higher.
nlohmann::json items_without(const Items& items, std::size_t index);
// The pane's body below its header: the hint, the item rows and the button row.
void text_pane(panes::PaneContext& ctx, const theme::Tokens& t);

}  // namespace dialogs_smart_art
}  // namespace quirewell::interface
