/*
 * Collects a document's pictures under generated file names and hands those names to the caller.
 * Inline pictures are looked up by their location in the data stream, floating ones by their
 * number in the blip list, and both end in insert, which enforces a shared byte budget. Both
 * lookups remember their outcome, failures included, so a repeated reference neither reads nor
 * stores the picture again.
 */
#include "docbin/media.hpp"

#include <algorithm>
#include <cstring>

#include "base/log.hpp"
#include "docbin/officeart.hpp"

namespace quirewell::docbin {

namespace {
constexpr const char* kMediaTarget = "quirewell_docbin::media";

bool has_sig(ByteView b, std::size_t at, const char* sig, std::size_t n) {
    return fits(b, at, n) && std::memcmp(b.data() + at, sig, n) == 0;
}

// The factor is in thousandths, with 0 meaning unscaled: 500 gives 0.5, and 5 is raised to 0.01.
float scale_of(std::uint16_t m) { return m == 0 ? 1.0f : std::clamp(static_cast<float>(m) / 1000.0f, 0.01f, 100.0f); }
}  // namespace

// Finds where image data start behind a prefix of unknown length. The offsets are tried in rising
// order, with all signatures tested at one before the next, so the earliest match wins.
std::optional<std::size_t> sniff(ByteView b) {
    static constexpr std::size_t offsets[] = {0, 8, 12, 16, 20, 22, 24, 32};
    for (std::size_t at : offsets)
        if (has_sig(b, at, "\x89PNG", 4) || has_sig(b, at, "\xFF\xD8\xFF", 3) || has_sig(b, at, "GIF8", 4) ||
            has_sig(b, at, "BM", 2))
            return at;
    return std::nullopt;
}

const char* ext_of(ByteView b) {
    if (b.size() >= 4) {
        if (has_sig(b, 0, "\x89PNG", 4)) return "png";
        if (has_sig(b, 0, "\xFF\xD8\xFF", 3)) return "jpeg";
        if (has_sig(b, 0, "GIF8", 4)) return "gif";
        return "bmp";
    }
    // A JPEG signature is only three bytes long, so sniff can match on a view this short.
    if (b.size() == 3 && has_sig(b, 0, "\xFF\xD8\xFF", 3)) return "jpeg";
    return "bmp";
}

std::optional<std::string> Pictures::insert(std::vector<std::uint8_t> bytes, const std::string& ext, bool undrawable) {
    const std::uint64_t n = bytes.size();
    // Testing n against the budget first keeps budget - n from wrapping. With a budget of 100 and
    // 70 used, 40 more bytes are refused and nothing changes.
    if (n > budget || used > budget - n) return std::nullopt;
    std::string name = "image" + std::to_string(media.size() + 1) + "." + ext;
    if (undrawable) {
        if (format_warnings < 10)
            QW_LOG_WARN(kMediaTarget,
                        "docbin: picture `{}` is in a format Velmarrow Dore can't draw ({}); it shows as a placeholder",
                        name, ext);
        // Stops at the maximum, since wrapping to 0 would start the warnings again.
        if (format_warnings != UINT64_MAX) ++format_warnings;
    }
    media.emplace(name, base::Shared<std::vector<std::uint8_t>>(std::move(bytes)));
    used += n;
    return name;
}

void Pictures::dropped(std::uint32_t cp) {
    if (dropped_warnings < 10)
        QW_LOG_WARN(kMediaTarget,
                    "docbin: picture at CP {} could not be read (or a picture cap was reached) and was dropped", cp);
    if (dropped_warnings != UINT64_MAX) ++dropped_warnings;
}

std::optional<Inline> Pictures::get(const Source& data, std::uint32_t location) {
    if (auto it = inline_.find(location); it != inline_.end()) return it->second;
    // Both caches count towards one limit of 5000 entries, failures included. Entries already
    // there are still served once it is reached.
    if (inline_.size() + floating.size() > 4999) return std::nullopt;
    // The lambda lets each early return below still pass through the emplace that records the
    // outcome.
    auto result = [&]() -> std::optional<Inline> {
        if (remaining() == 0) return std::nullopt;
        if (location > data.size() || data.size() - location < 36) return std::nullopt;
        // The picture's own bytes, as long as its header says (to the end of the stream).
        const std::uint32_t lcb = le32(data.range(location, 4), 0);
        // At least 36 bytes are taken so that the header fields below can be read even if the
        // declared length is shorter; end still holds the picture data to the declared length.
        const ByteView pic = data.range(location, std::max<std::uint32_t>(lcb, 36));
        const std::size_t end = std::min<std::size_t>(lcb, pic.size());
        const std::uint16_t cb_header = le16(pic, 4);
        std::size_t at = cb_header >= 32 && cb_header <= 256 ? cb_header : 68;
        const std::int16_t mm = les16(pic, 6);
        // Sizes are stored in twentieths: 1440 gives 72, and a scale of 500 then makes it 36.
        const float goal_w = static_cast<float>(les16(pic, 28)) / 20.0f;
        const float goal_h = static_cast<float>(les16(pic, 30)) / 20.0f;
        const float sx = scale_of(le16(pic, 32)), sy = scale_of(le16(pic, 34));
        if (mm == 100 || mm == 102) {
            if (mm == 102) {
                if (at >= pic.size()) return std::nullopt;
                // Skips a length byte and the bytes it counts: at 68 with a length of 5, the shape
                // starts at 74.
                at += std::size_t{pic[at]} + 1;
            }
            if (at > end) return std::nullopt;
            auto shape = inline_shape(pic.subspan(at, end - at), data, remaining());
            if (!shape) return std::nullopt;
            // Art is returned as text and stores no image, so it uses none of the budget. Its
            // colour is left out only when the fill is explicitly off.
            if (shape->art) {
                Inline out;
                out.description = shape->props.description;
                out.art_text = std::move(shape->props.art_text);
                out.art_font = std::move(shape->props.art_font);
                if (shape->props.filled != std::optional<bool>(false)) out.art_color = shape->props.fill_color;
                out.width = std::clamp(goal_w * sx, 1.0f, 1584.0f);
                out.height = std::clamp(goal_h * sy, 1.0f, 1584.0f);
                return out;
            }
            auto name = insert(std::move(shape->blip.bytes), shape->blip.ext, shape->blip.undrawable);
            if (!name) return std::nullopt;
            Inline out;
            out.name = std::move(*name);
            out.description = shape->props.description;
            out.crop = shape->props.crop;
            // The size covers what cropping leaves: 0.25 off both the left and right sides halves
            // the width. The floor of 0.01 keeps crops that add up to 1 or more from giving a zero
            // or negative size.
            out.width = std::clamp(std::max(1 - out.crop[0] - out.crop[2], 0.01f) * goal_w * sx, 1.0f, 1584.0f);
            out.height = std::clamp(std::max(1 - out.crop[1] - out.crop[3], 0.01f) * goal_h * sy, 1.0f, 1584.0f);
            return out;
        }
        if (at > end) return std::nullopt;
        const ByteView raw = pic.subspan(at, end - at);
        const auto sig = sniff(raw);
        if (!sig) return std::nullopt;
        const ByteView bytes = raw.subspan(*sig);
        // Checked before the copy is made, so an image over the budget costs no allocation.
        if (bytes.size() > remaining()) return std::nullopt;
        auto name = insert(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), ext_of(bytes), false);
        if (!name) return std::nullopt;
        Inline out;
        out.name = std::move(*name);
        out.width = std::clamp(goal_w * sx, 1.0f, 1584.0f);
        out.height = std::clamp(goal_h * sy, 1.0f, 1584.0f);
        return out;
    }();
    inline_.emplace(location, result);
    return result;
}

// pib counts from 1, and 0 is refused. Numbers out of range are not remembered, so they take up no
// room in the cache; a blip that can't be read or stored is.
std::optional<std::string> Pictures::bse(std::uint32_t pib, const std::vector<ByteView>& blips, const Source& delay) {
    if (auto it = floating.find(pib); it != floating.end()) return it->second;
    if (inline_.size() + floating.size() > 4999 || pib == 0 || pib > blips.size()) return std::nullopt;
    std::optional<std::string> name;
    if (auto blip = officeart::fbse_blip(blips[pib - 1], delay, remaining()))
        name = insert(std::move(blip->bytes), blip->ext, blip->undrawable);
    floating.emplace(pib, name);
    return name;
}

}  // namespace quirewell::docbin
