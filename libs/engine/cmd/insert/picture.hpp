#pragma once
// Pictures placed in the text: `insert.picture` (bytes from base64 text or from a file) and the
// placement step shared by the commands that make pictures.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/command.hpp"

namespace quirewell::doc {
class Document;
}

namespace quirewell::engine::cmd::insert {

// The width insertions are sized against: the first section's page width less its left and
// right margins and gutter, at least 18 pt; 468 pt when the document lists no section.
float text_width(const doc::Document& d);

// Handler of `insert.picture`: {"data"?: base64, "path"?: file, "width"?: pt, "alt"?: text}.
// Without data or a path it asks the interface for the picture chooser and changes nothing.
CmdResult picture(Session& s, const nlohmann::json& args);

// Stores the bytes as a media entry (identical bytes share one, the extension following the
// format the content shows) and puts an inline picture in place of the selection, `width`
// points wide when given (at least 4) and never wider than the text; the caret ends after it.
// {"media", "width", "height"}. While a drawing canvas is selected the picture becomes its
// member instead: {"media", "canvasMember"}.
CmdResult place_picture(Session& s, std::vector<std::uint8_t> bytes, std::optional<float> width, std::string alt);

// Handler of `insert.icon`: with an "id", the library's icon drawn in "color" (black) as a
// picture "size" points wide (72; 4 to 1,584), {"icon"} added to the placement's result;
// without one, {"icons": [{"category", "id", "keywords", "name"}]} of the icons matching
// "query" and "category", and the icon picker asked for.
CmdResult icon(Session& s, const nlohmann::json& args);

}  // namespace quirewell::engine::cmd::insert
