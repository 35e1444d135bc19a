#pragma once
// The picture commands that rewrite pixels, and the pipeline they share: the selected picture's
// media (or the media it showed before its first adjustment) is decoded, an image operation
// makes a new raster, and that raster is stored as a further PNG media entry the picture then
// shows. Also replacing a picture's bytes and going back to the first media.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "doc/function_ref.hpp"
#include "engine/cmd_error.hpp"
#include "engine/command.hpp"
#include "picture/ops/ops.hpp"
#include "picture/picture.hpp"
#include "picture/raster.hpp"

namespace quirewell::engine::cmd::objects {

// The most pixels a picture may have to be edited, and its result too.
inline constexpr std::uint64_t kMaxEditPixels = 80'000'000;

// An image operation of the pipeline, on the picture in its decoded pixel format; it fails only
// when its result would be too large. The PNG is written in the format of its result.
using RasterOp = doc::FunctionRef<std::expected<picture::Raster, CmdError>(picture::Raster)>;
// An image operation on the picture converted to 8-bit RGBA.
using ImageOp = doc::FunctionRef<std::expected<picture::Image, CmdError>(picture::Image)>;

// Runs `op` on the selected picture's current media, or on its first media when `from_original`
// is set, stores the result as a new PNG entry and points the picture at it: {"object"}.
CmdResult adjust_media(Session& s, bool from_original, RasterOp op);
// The same with the decoded picture converted to 8-bit RGBA before `op`.
CmdResult adjust_rgba(Session& s, bool from_original, ImageOp op);

// Fails with "picture is too large to edit" when a w × h raster passes the pixel limit.
std::expected<void, CmdError> check_edit_size(std::uint64_t w, std::uint64_t h);

// `picture` framed by a margin of m pixels of `colour`: the picture composited over a raster of
// the colour that is 2m larger each way.
std::expected<picture::Image, CmdError> frame(const picture::Image& picture, std::uint32_t m,
                                              picture::ops::Rgba colour);

CmdResult picture_corrections(Session& s, const Json& args);
CmdResult picture_color(Session& s, const Json& args);
CmdResult icon_color(Session& s, const Json& args);
CmdResult picture_effects(Session& s, const Json& args);
CmdResult picture_transparency(Session& s, const Json& args);
CmdResult remove_background(Session& s, const Json& args);
CmdResult picture_style(Session& s, const Json& args);
CmdResult picture_border(Session& s, const Json& args);
CmdResult change_picture(Session& s, const Json& args);
CmdResult compress_picture(Session& s, const Json& args);
CmdResult reset(Session& s, const Json& args);

}  // namespace quirewell::engine::cmd::objects
