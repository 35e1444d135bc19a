// The picture pipeline: decode, operate, store as PNG, point the picture at the new entry, and
// remember the media the picture showed first; and the commands that change which stored
// picture a picture shows (replacing its bytes, compressing it, going back to the first one).
#include "engine/cmd/objects/picture_ops.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>

#include <nlohmann/json.hpp>

#include "base/try.hpp"
#include "crypto/primitives.hpp"
#include "doc/model/document.hpp"
#include "docjson/value.hpp"
#include "engine/cmd/insert/base64.hpp"
#include "engine/cmd/insert/insert_internal.hpp"
#include "engine/cmd/insert/picture.hpp"
#include "engine/cmd/objects/handlers.hpp"
#include "engine/io/io.hpp"
#include "engine/p_internal.hpp"
#include "engine/session.hpp"

namespace quirewell::engine::cmd::objects {
namespace {

using doc::para::InlineObject;
using PictureRecord = doc::para::obj::Image;

constexpr std::uint64_t kDecodeBytes = 512ull << 20;

std::string media_digest(const doc::Bytes& bytes) {
    const auto d = crypto::Hash(crypto::Hash::SHA256).hash({crypto::ByteView(bytes->data(), bytes->size())});
    return std::string(d.begin(), d.end());
}

// The digest of the entry `name`, none when the document has no such entry.
std::optional<std::string> digest_of(const doc::Document& d, const std::string& name) {
    const auto it = d.media.find(name);
    if (it == d.media.end()) return std::nullopt;
    return media_digest(it->second);
}

std::string format_name(picture::Format f) {
    switch (f) {
    case picture::Format::png:
        return "PNG";
    case picture::Format::jpeg:
        return "JPEG";
    case picture::Format::gif:
        return "GIF";
    case picture::Format::bmp:
        return "BMP";
    case picture::Format::tiff:
        return "TIFF";
    case picture::Format::webp:
        return "WebP";
    case picture::Format::emf:
        return "EMF";
    case picture::Format::wmf:
        return "WMF";
    case picture::Format::unknown:
        break;
    }
    return "unknown";
}

CmdError undecodable(std::string_view reason) {
    return CmdError::plain("can't decode the picture: " + std::string(reason));
}

// The decoded picture, its size checked against the limit from the header before decoding.
std::expected<picture::Raster, CmdError> decode_for_edit(std::span<const std::uint8_t> bytes) {
    const picture::Format f = picture::format(bytes);
    if (f == picture::Format::emf || f == picture::Format::wmf)
        return std::unexpected(undecodable(format_name(f) + " metafiles are not raster pictures"));
    if (!picture::is_raster(f)) return std::unexpected(undecodable("not a PNG, JPEG, GIF, BMP, TIFF or WebP picture"));
    const auto info = picture::info(bytes);
    if (!info) return std::unexpected(undecodable("the " + format_name(f) + " header is unreadable"));
    // Refused from the header, before decoding: decoding a picture the limit refuses anyway would
    // take up to the decoder's 512 MiB first (bench_picture_ops Refusal_peak: an 8001 × 10000 RGB
    // picture refused from its header peaks at 19 MiB, refused after decoding at 248 MiB).
    QW_TRY(check_edit_size(info->width, info->height));
    picture::Limits limits;
    limits.max_side = std::numeric_limits<std::uint32_t>::max();
    limits.max_bytes = kDecodeBytes;
    auto img = picture::decode_raster(bytes, limits);
    if (!img)
        return std::unexpected(undecodable("the " + format_name(f) + " data is damaged or needs more than 512 MiB"));
    // The header may understate what the decoder gives (a TIFF's first image, say).
    QW_TRY(check_edit_size(img->w, img->h));
    return std::move(*img);
}

// The first selected object's picture record, with its position.
std::expected<std::pair<doc::Pos, PictureRecord>, CmdError> selected_picture(const Session& s) {
    const auto found = selected_all(s, 1);
    if (found.empty()) return std::unexpected(CmdError::not_available("no picture"));
    const PictureRecord* pic = found.front().second.as<PictureRecord>();
    if (!pic) return std::unexpected(CmdError::not_available("not a picture"));
    return std::pair{found.front().first, *pic};
}

// Applies `edit` to the picture of the first selected object again and replies {"object"}.
CmdResult edit_selected_picture(Session& s, doc::FunctionRef<void(PictureRecord&)> edit) {
    const auto again = selected_all(s, 1);
    if (again.empty()) return std::unexpected(CmdError::not_available("no picture or shape selected"));
    const InlineObject changed = QW_TRY(edit_obj(s, again.front().first, [&](InlineObject& o) {
        if (PictureRecord* pic = o.as<PictureRecord>()) edit(*pic);
    }));
    return Json{{"object", docjson::to_value(changed)}};
}

constexpr std::uint64_t kDefaultBudget = 1600, kMinBudget = 32, kMaxBudget = 20000;

std::uint64_t pixel_budget(const Json& args) {
    const Json* v = p::member(args, "maxPixels");
    if (!v || !v->is_number()) return kDefaultBudget;
    if (v->is_number_unsigned()) return std::clamp<std::uint64_t>(v->get<std::uint64_t>(), kMinBudget, kMaxBudget);
    const double d = v->get<double>();
    if (!std::isfinite(d) || d < 0) return kDefaultBudget;
    const std::uint64_t whole =
        d >= 18446744073709551615.0 ? std::numeric_limits<std::uint64_t>::max() : static_cast<std::uint64_t>(d);
    return std::clamp<std::uint64_t>(whole, kMinBudget, kMaxBudget);
}

}  // namespace

std::expected<void, CmdError> check_edit_size(std::uint64_t w, std::uint64_t h) {
    if (w > kMaxEditPixels || h > kMaxEditPixels || w * h > kMaxEditPixels)
        return std::unexpected(CmdError::plain("picture is too large to edit"));
    return {};
}

namespace {

// The media the picture showing `name` showed before its first adjustment, when the session
// remembers one that is still valid (both entries hold the bytes they held when it was made).
std::optional<std::string> original_media(Session& s, const std::string& name) {
    const auto it = s.picture_originals.find(name);
    if (it == s.picture_originals.end()) return std::nullopt;
    if (digest_of(s.doc, name) == it->second.made_digest &&
        digest_of(s.doc, it->second.media) == it->second.media_digest)
        return it->second.media;
    // The name now holds other bytes (an undo dropped the adjustment and the name was given out
    // again) or the original is gone: the entry no longer says anything about this picture.
    s.picture_originals.erase(it);
    return std::nullopt;
}

}  // namespace

CmdResult adjust_media(Session& s, bool from_original, RasterOp op) {
    const auto [at, pic] = QW_TRY(selected_picture(s));
    const std::string current = pic.media;
    const std::optional<std::string> first = original_media(s, current);
    const std::string source = from_original && first ? *first : current;
    const auto bytes = s.doc.media.find(source);
    if (bytes == s.doc.media.end()) return std::unexpected(CmdError::plain("picture data missing"));
    picture::Raster decoded = QW_TRY(decode_for_edit(*bytes->second));
    const picture::Raster result = QW_TRY(op(std::move(decoded)));
    QW_TRY(check_edit_size(result.w, result.h));
    picture::PngResult png = picture::encode_png(result);
    if (!png.error.empty()) return std::unexpected(CmdError::plain(png.error));
    const std::string made = s.doc.add_media(std::move(png.bytes), "png");
    if (!original_media(s, made)) {
        std::optional<std::string> kept = original_media(s, source);
        if (!kept) kept = first;
        const std::string original = kept.value_or(current);
        if (original != made) {
            const auto original_digest = digest_of(s.doc, original);
            if (original_digest) s.picture_originals[made] = {original, *digest_of(s.doc, made), *original_digest};
        }
    }
    return edit_selected_picture(s, [&](PictureRecord& p) { p.media = made; });
}

CmdResult adjust_rgba(Session& s, bool from_original, ImageOp op) {
    return adjust_media(s, from_original, [&](picture::Raster r) -> std::expected<picture::Raster, CmdError> {
        return picture::from_rgba8(QW_TRY(op(picture::to_rgba8(std::move(r)))));
    });
}

CmdResult change_picture(Session& s, const Json& args) {
    std::vector<std::uint8_t> bytes;
    if (const auto data = p::str(args, "data")) {
        auto decoded = insert::base64_decode(*data);
        if (!decoded) return std::unexpected(CmdError::bad_params("bad base64"));
        bytes = std::move(*decoded);
    } else if (const auto path = p::str(args, "path")) {
        // io::read_file applies the session's file-access rules before it opens anything.
        const std::string read = QW_TRY(io::read_file(std::string(*path)));
        bytes.assign(read.begin(), read.end());
    } else {
        return std::unexpected(CmdError::bad_params("`path` or `data` required"));
    }
    const auto info = picture::info(bytes);
    if (!info || !picture::is_raster(info->format)) return std::unexpected(CmdError::plain("not a supported image"));
    // The media name's extension follows the recognised format, as for an inserted picture: a
    // TIFF picture stored under ".png" would be saved with the PNG content type, which other
    // programs then fail to show.
    const std::string ext(insert::raster_ext(info->format));
    const std::string name = s.doc.add_media(std::move(bytes), ext);
    return edit_selected_picture(s, [&](PictureRecord& p) { p.media = name; });
}

CmdResult compress_picture(Session& s, const Json& args) {
    const std::uint64_t budget = pixel_budget(args);
    return adjust_media(s, false, [&](picture::Raster img) -> std::expected<picture::Raster, CmdError> {
        if (std::max(img.w, img.h) <= budget) return img;
        const double r = std::min(double(budget) / img.w, double(budget) / img.h);
        auto side = [&](std::uint32_t v) { return std::max<std::uint32_t>(1, std::uint32_t(std::round(v * r))); };
        return picture::ops::resize_lanczos(img, side(img.w), side(img.h));
    });
}

CmdResult reset(Session& s, const Json&) {
    const auto [at, pic] = QW_TRY(selected_picture(s));
    const std::string target = original_media(s, pic.media).value_or(pic.media);
    return edit_selected_picture(s, [&](PictureRecord& p) {
        p.media = target;
        p.crop = {0, 0, 0, 0};
    });
}

}  // namespace quirewell::engine::cmd::objects
