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

namespace quirewell::engine::cmd::insert {

// Handler of `insert.picture`: {"data"?: base64, "path"?: file, "width"?: pt, "alt"?: text}.
// Without data or a path it asks the interface for the picture chooser and changes nothing.
CmdResult picture(Session& s, const nlohmann::json& args);

// The extension a raster picture is stored under, from its first bytes: "bmp", "gif", "webp",
// "jpeg", else (TIFF among them, and fewer than four bytes) "png".
std::string raster_ext(std::span<const std::uint8_t> bytes);
// Stores the bytes as a media entry (identical bytes share one) and puts an inline picture in
// place of the selection, `width` points wide when given (at least 4) and never wider than the
// text; the caret ends after it. {"media", "width", "height"}.
CmdResult place_picture(Session& s, std::vector<std::uint8_t> bytes, std::optional<float> width, std::string alt);

}  // namespace quirewell::engine::cmd::insert
