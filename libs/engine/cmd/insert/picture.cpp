/*
 * Takes picture bytes from base64 text or a file, works out their format and size, and puts them
 * in the text or in the selected canvas. picture only gathers the input; place_picture does the
 * checks, scaling and insertion, so other commands that make pictures can call it directly. Sizes
 * are in points throughout and are held to text_width.
 */
#include "engine/cmd/insert/picture.hpp"
#include "engine/cmd/insert/insert_internal.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>

#include <nlohmann/json.hpp>

#include "base/try.hpp"
#include "doc/model/document.hpp"
#include "doc/model/inline_object.hpp"
#include "engine/cmd/canvas/members.hpp"
#include "engine/cmd/insert/base64.hpp"
#include "engine/cmd/insert/tracking.hpp"
#include "engine/cmd/target.hpp"
#include "engine/cmd/text_edit.hpp"
#include "engine/io/io.hpp"
#include "engine/session.hpp"
#include "picture/picture.hpp"
#include "render/media.hpp"

namespace quirewell::engine::cmd::insert {
namespace {

// 209,715,200 bytes, compared with the decoded picture and not with its longer base64 text.
constexpr std::size_t kMaxPictureBytes = 200u * 1048576u;

}  // namespace

// The extension a raster picture is stored under, from the format its content shows: the
// saved package names the content type after it, so a TIFF or any other raster kept under
// ".png" would be announced as PNG, and other programs then fail to show it.
std::string_view raster_ext(picture::Format f) {
    switch (f) {
    case picture::Format::jpeg:
        return "jpeg";
    case picture::Format::gif:
        return "gif";
    case picture::Format::bmp:
        return "bmp";
    case picture::Format::tiff:
        return "tiff";
    case picture::Format::webp:
        return "webp";
    default:
        return "png";
    }
}

// The width of the text on the first section's pages: page width less the margins and the
// gutter, at least 18 pt; 468 pt without a section.
float text_width(const doc::Document& d) {
    const auto sections = d.sections();
    if (sections.empty() || !sections.front().second) return 468;
    const auto& p = *sections.front().second;
    // A page 612 pt wide with 72 pt margins and no gutter gives 468, the same as the width used
    // without a section.
    const float w = p.pageW - p.marginLeft - p.marginRight - p.gutter;
    // The finite test has to come first: std::max(w, 18.0f) would hand back a NaN w unchanged.
    return std::isfinite(w) ? std::max(w, 18.0f) : 18.0f;
}

CmdResult place_picture(Session& s, std::vector<std::uint8_t> bytes, std::optional<float> width, std::string alt) {
    if (bytes.size() > kMaxPictureBytes) return std::unexpected(CmdError::plain("image is larger than 200 MB"));
    float w = 0, h = 0;
    std::string ext;
    if (auto info = picture::info(bytes); info && picture::is_raster(info->format)) {
        // Pixels are taken at 96 per inch, 0.75 pt each: 400 pixels become 300 pt.
        w = static_cast<float>(info->width) * 0.75f;
        h = static_cast<float>(info->height) * 0.75f;
        ext = raster_ext(info->format);
    } else if (auto meta = render::metafile_size(bytes)) {
        w = meta->width;
        h = meta->height;
        ext = meta->ext;
    } else {
        return std::unexpected(CmdError::plain("not a supported image (PNG, JPEG, GIF, WebP, BMP, WMF, EMF)"));
    }
    const std::string media = s.doc.add_media(std::move(bytes), ext);
    const float room = text_width(s.doc);
    if (width) {
        // Both sides take one scale, which keeps the proportions; the lower bound of 1 keeps a
        // zero width from dividing.
        const float scale = std::max(*width, 4.0f) / std::max(w, 1.0f);
        w *= scale;
        h *= scale;
    }
    if (room < w) {
        // The height must be worked out before w is overwritten. A 300 by 150 pt picture asked for
        // at 600 first becomes 600 by 300, then 468 by 234 where the text is 468 wide.
        h = room / w * h;
        w = room;
    }
    doc::para::obj::Image image;
    image.media = media;
    image.w = w;
    image.h = h;
    image.alt = std::move(alt);
    // The canvas gets a copy, since the image is still needed below when no canvas takes it.
    if (auto member = QW_TRY(canvas::add_member(s, doc::para::InlineObject(image))))
        return Json{{"media", media}, {"canvasMember", *member}};
    // Read while the selection still stands, because the next step deletes it.
    const doc::props::CharProps props = tracked(s, s.typing_props_at());
    const doc::Pos at = QW_TRY(delete_selection(s));
    auto after = s.doc.insert_object(at, doc::para::InlineObject(std::move(image)), props);
    if (!after) return std::unexpected(CmdError::from(after.error()));
    s.selection = Selection::caret(*after);
    return Json{{"media", media}, {"width", w}, {"height", h}};
}

CmdResult picture(Session& s, const Json& args) {
    std::vector<std::uint8_t> bytes;
    // "data" wins over "path" when both are strings; bad base64 is then an error, with no fall
    // back to the file.
    if (args.is_object() && args.contains("data") && args["data"].is_string()) {
        auto decoded = base64_decode(args["data"].get_ref<const std::string&>());
        if (!decoded) return std::unexpected(CmdError::bad_params("bad base64 data"));
        bytes = std::move(*decoded);
    } else if (args.is_object() && args.contains("path") && args["path"].is_string()) {
        auto read = QW_TRY(io::read_file(args["path"].get<std::string>()));
        bytes.assign(read.begin(), read.end());
    } else {
        s.ui_requests.emplace_back(Json{{"open", "insertPicture"}});
        return sel_result(s);
    }
    std::optional<float> width;
    if (auto it = args.find("width"); it != args.end() && it->is_number()) {
        const double v = it->get<double>();
        // A double beyond the float range can't be converted with a defined result, so such a
        // width counts as not given and the picture keeps its natural size, up to the text width.
        if (std::isfinite(v) && std::abs(v) <= std::numeric_limits<float>::max()) width = static_cast<float>(v);
    }
    std::string alt;
    if (auto it = args.find("alt"); it != args.end() && it->is_string()) alt = it->get<std::string>();
    return place_picture(s, std::move(bytes), width, std::move(alt));
}

}  // namespace quirewell::engine::cmd::insert
