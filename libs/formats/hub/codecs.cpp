/*
 * Turns outside forms of colours, bytes, pictures and dates into the model's own, and back where a
 * writer needs it. Picture bytes are recognised by their signature, not by a declared type; the
 * bytes of a data URI can go to make_img or make_picture, which settle format and shown size.
 * Writers then pass a picture through crop_applied and readable_picture, which redraw it as PNG
 * when needed and otherwise hand it back unchanged. Bad input is answered with an empty optional
 * or the unchanged picture, and the functions keep no state between calls.
 */
#include "formats/hub/codecs.hpp"
#include "formats/hub/codecs_internal.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <fmt/format.h>

#include "base/ascii.hpp"
#include "metafile/metafile.hpp"
#include "picture/picture.hpp"
#include "xml/base64.hpp"

namespace quirewell::formats::model {

namespace {

// The byte limit that decode_bounded hands to the decoder, 512 MiB.
constexpr std::uint64_t kPictureBytes = 536870912;

// A decimal number: optional sign, digits, optional fraction and exponent.
std::optional<double> decimal(std::string_view s) {
    if (s.empty()) return std::nullopt;
    std::size_t i = 0;
    if (s[i] == '+' || s[i] == '-') ++i;
    // Counts the digits on both sides of the point, so that one on either side is enough.
    std::size_t digits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
    }
    if (digits == 0) return std::nullopt;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
        std::size_t exp = 0;
        while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j, ++exp;
        if (exp == 0) return std::nullopt;
        i = j;
    }
    if (i != s.size()) return std::nullopt;
    // strtod needs a terminated string, which a view does not promise, hence the copy. A huge
    // exponent gives infinity, so callers must clamp the result.
    return std::strtod(std::string(s).c_str(), nullptr);
}

// The size a picture of natural size `nw` × `nh` points is shown at: the size asked for (one
// side alone keeps the proportions), narrowed to a 6.5-inch column, at most 22 inches tall.
std::pair<float, float> shown_size(float nw, float nh, std::optional<float> width, std::optional<float> height) {
    // A size that is zero, negative, infinite or not a number is treated as not given.
    const auto counts = [](const std::optional<float>& v) { return v && std::isfinite(*v) && *v > 0; };
    float w = nw, h = nh;
    if (counts(width) && counts(height)) {
        w = *width;
        h = *height;
    } else if (counts(width)) {
        w = *width;
        h = nh * *width / nw;
    } else if (counts(height)) {
        h = *height;
        w = nw * *height / nh;
    }
    // The height is scaled by the width before clamping, so this must come ahead of the return.
    // The clamp then holds both sides to at least 1 point.
    if (w > 468) h *= 468 / w;
    return {std::clamp(w, 1.0f, 468.0f), std::clamp(h, 1.0f, 1584.0f)};
}

}  // namespace

// Reads a hash colour, rgb() or rgba() with commas, or one of the names below, in any letter case
// and with blanks around it. Anything else gives nothing, so the caller can tell an unknown colour
// from black.
std::optional<Rgb> parse_color(std::string_view text) {
    const std::string s = base::ascii_lower(base::trim_c_space(text));
    if (s.empty()) return std::nullopt;
    if (s[0] == '#') {
        const std::string_view rest = std::string_view(s).substr(1);
        if (rest.size() == 3) {
            std::uint8_t v[3];
            for (int i = 0; i < 3; ++i) {
                const int h = base::hex_digit(rest[i]);
                if (h < 0) return std::nullopt;
                // A single digit stands for itself doubled, and 17 times the digit is just that:
                // "#f80" gives 255, 136, 0.
                v[i] = static_cast<std::uint8_t>(h * 17);
            }
            return Rgb{v[0], v[1], v[2]};
        }
        return Rgb::parse(rest);
    }
    if (s.starts_with("rgb(") || s.starts_with("rgba(")) {
        std::string_view rest = std::string_view(s).substr(s.find('(') + 1);
        while (!rest.empty() && rest.back() == ')') rest.remove_suffix(1);
        std::uint8_t v[3];
        for (int i = 0; i < 3; ++i) {
            const std::size_t comma = rest.find(',');
            // The first two parts must end in a comma; the third may end the text. After it
            // reading stops, so the alpha of rgba() is accepted but not used.
            if (comma == std::string_view::npos && i < 2) return std::nullopt;
            std::string_view part = base::trim_c_space(rest.substr(0, comma));
            rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
            double value;
            if (!part.empty() && part.back() == '%') {
                auto n = decimal(base::trim_c_space(part.substr(0, part.size() - 1)));
                if (!n) return std::nullopt;
                // Percentages are scaled to 0 to 255 and rounded below: 50% is 127.5 and becomes
                // 128. A plain 300 is held to 255.
                value = std::clamp(*n, 0.0, 100.0) * 255 / 100;
            } else {
                auto n = decimal(part);
                if (!n) return std::nullopt;
                value = std::clamp(*n, 0.0, 255.0);
            }
            v[i] = static_cast<std::uint8_t>(std::round(value));
        }
        return Rgb{v[0], v[1], v[2]};
    }
    struct Named {
        std::string_view name;
        std::uint32_t rgb;
    };
    static constexpr Named names[] = {
        {"red", 0xFF0000},     {"green", 0x008000},  {"lime", 0x00FF00},    {"olive", 0x808000},  {"blue", 0x0000FF},
        {"yellow", 0xFFFF00},  {"cyan", 0x00FFFF},   {"silver", 0xC0C0C0},  {"aqua", 0x00FFFF},   {"maroon", 0x800000},
        {"gray", 0x808080},    {"purple", 0x800080}, {"grey", 0x808080},    {"orange", 0xFFA500}, {"navy", 0x000080},
        {"magenta", 0xFF00FF}, {"teal", 0x008080},   {"fuchsia", 0xFF00FF}, {"black", 0x000000},  {"white", 0xFFFFFF},
    };
    // `s` is already lowercase, so an exact comparison with the lowercase names will do.
    for (const Named& n : names)
        if (n.name == s) return Rgb::from_u32(n.rgb);
    return std::nullopt;
}

std::string base64_encode(const std::vector<std::uint8_t>& b) {
    return xml::base64::encode(std::string_view(reinterpret_cast<const char*>(b.data()), b.size()));
}

// Accepts the standard and the URL alphabet, even mixed, and skips white space. The first equals
// sign ends the data, and padding is not required; any other character makes the whole text fail.
std::optional<std::vector<std::uint8_t>> base64_decode(std::string_view text) {
    std::vector<std::uint8_t> out;
    std::uint32_t acc = 0;
    int have = 0;
    for (char c : text) {
        int v;
        if (c >= 'A' && c <= 'Z')
            v = c - 'A';
        else if (c >= 'a' && c <= 'z')
            v = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            v = c - '0' + 52;
        else if (c == '+' || c == '-')
            v = 62;
        else if (c == '/' || c == '_')
            v = 63;
        else if (c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r')
            continue;
        else if (c == '=')
            break;
        else
            return std::nullopt;
        // Four characters of six bits fill 24 bits, which make three bytes; the casts keep the low
        // eight bits of each shift.
        acc = (acc << 6) | static_cast<std::uint32_t>(v);
        if (++have == 4) {
            out.push_back(static_cast<std::uint8_t>(acc >> 16));
            out.push_back(static_cast<std::uint8_t>(acc >> 8));
            out.push_back(static_cast<std::uint8_t>(acc));
            acc = 0;
            have = 0;
        }
    }
    // Two characters left over hold 12 bits, one byte and 4 spare bits. Three hold 18, two bytes
    // and 2 spare: "TWE=" leaves 79236, whose shifts by 10 and 2 give the letters M and a. A
    // single character left over holds too few bits and is ignored.
    if (have == 2) out.push_back(static_cast<std::uint8_t>(acc >> 4));
    if (have == 3) {
        out.push_back(static_cast<std::uint8_t>(acc >> 10));
        out.push_back(static_cast<std::uint8_t>(acc >> 2));
    }
    return out;
}

// Never fails: a percent sign without two hexadecimal digits after it stays as it is. "a%20b%zz"
// gives a, a space, b and then "%zz" unchanged. A plus sign is not turned into a space.
std::vector<std::uint8_t> percent_decode(std::string_view text) {
    std::vector<std::uint8_t> out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            const int a = base::hex_digit(text[i + 1]), b = base::hex_digit(text[i + 2]);
            if (a >= 0 && b >= 0) {
                out.push_back(static_cast<std::uint8_t>(a * 16 + b));
                // Together with the loop's own step this passes the sign and both digits.
                i += 2;
                continue;
            }
        }
        out.push_back(static_cast<std::uint8_t>(text[i]));
    }
    return out;
}

// Gives nothing when the text is not a data URI, has no comma or carries base64 that does not
// decode.
std::optional<std::vector<std::uint8_t>> data_uri(std::string_view text) {
    text = base::trim_c_space(text);
    if (!text.starts_with("data:")) return std::nullopt;
    // The search starts after the five characters of "data:". The first comma ends the header, and
    // later ones belong to the payload.
    const std::size_t comma = text.find(',', 5);
    if (comma == std::string_view::npos) return std::nullopt;
    const std::string_view header = text.substr(5, comma - 5);
    const std::string_view payload = text.substr(comma + 1);
    // The media type in the header is not looked at, only whether it ends in the base64 mark.
    if (header.ends_with(";base64")) return base64_decode(payload);
    return percent_decode(payload);
}

// Takes the format words that picture_format and the pictures carry. A word not listed, such as
// "emf", gets the general binary type.
std::string_view mime_of(std::string_view word) {
    if (word == "png") return "image/png";
    if (word == "jpg" || word == "jpeg") return "image/jpeg";
    if (word == "gif") return "image/gif";
    if (word == "bmp") return "image/bmp";
    if (word == "webp") return "image/webp";
    if (word == "svg") return "image/svg+xml";
    if (word == "ico") return "image/x-icon";
    return "application/octet-stream";
}

// Names the formats that are passed on as they are; an empty word means that the bytes need
// converting or are no picture known here. It compares just the leading bytes, so a match does not
// prove that the picture decodes.
std::string_view picture_format(const std::vector<std::uint8_t>& b) {
    auto starts = [&](std::string_view sig, std::size_t at = 0) {
        return b.size() >= at + sig.size() &&
               std::equal(sig.begin(), sig.end(), b.begin() + static_cast<std::ptrdiff_t>(at),
                          [](char x, std::uint8_t y) { return static_cast<std::uint8_t>(x) == y; });
    };
    if (starts(std::string_view("\x89PNG\r\n\x1A\n", 8))) return "png";
    if (starts("\xFF\xD8\xFF")) return "jpeg";
    if (starts("GIF87a") || starts("GIF89a")) return "gif";
    // Bytes 4 to 7 of a RIFF file hold its size, so the second mark is looked for at offset 8.
    if (starts("RIFF") && starts("WEBP", 8)) return "webp";
    if (starts("BM")) return "bmp";
    return {};
}

std::optional<Pixels> decode_bounded(const std::vector<std::uint8_t>& bytes) {
    picture::Limits limits;
    // No limit on a single side: the byte limit is what bounds a picture, so a very long and
    // narrow one can still be decoded.
    limits.max_side = UINT32_MAX;
    limits.max_bytes = kPictureBytes;
    auto img = picture::decode(bytes, limits);
    if (!img) return std::nullopt;
    return Pixels{img->w, img->h, std::move(img->px)};
}

// `bytes` is read at once and must not be null. A picture whose signature is known but whose size
// cannot be read is still accepted, as one inch square.
std::optional<Img> make_img(SharedBytes bytes, std::optional<float> width, std::optional<float> height,
                            std::string_view alt) {
    const std::string_view word = picture_format(*bytes);
    if (word.empty()) return std::nullopt;
    float nw = 72, nh = 72;
    if (auto info = picture::info(*bytes); info && info->width > 0 && info->height > 0) {
        // One pixel counts as 0.75 points, 96 to the inch, whatever density the file states. 640
        // by 480 pixels are 480 by 360 points, which shown_size narrows to 468 by 351.
        nw = std::max(1.0f, static_cast<float>(info->width) * 0.75f);
        nh = std::max(1.0f, static_cast<float>(info->height) * 0.75f);
    }
    const auto [w, h] = shown_size(nw, nh, width, height);
    Img out;
    out.format = std::string(word);
    out.alt = std::string(alt);
    out.data = std::move(bytes);
    out.width = w;
    out.height = h;
    return out;
}

std::optional<Img> make_img(std::vector<std::uint8_t> bytes, std::optional<float> width, std::optional<float> height,
                            std::string_view alt) {
    // Bytes of no known format are turned away before the shared holder is made for them.
    if (picture_format(bytes).empty()) return std::nullopt;
    return make_img(SharedBytes(std::move(bytes)), width, height, alt);
}

// Unlike make_img, this honours the density stored in the file and applies no column limit. It
// gives nothing when the size cannot be read or is zero.
std::optional<std::pair<float, float>> natural_size(const std::vector<std::uint8_t>& b) {
    const auto info = picture::info(b);
    if (!info || info->width == 0 || info->height == 0) return std::nullopt;
    // PNG stores its numbers with the high byte first, BMP with the low byte first, hence the two
    // readers. Neither checks bounds; the tests before each call do that.
    auto be32 = [&](std::size_t at) {
        return static_cast<std::uint32_t>(b[at]) << 24 | static_cast<std::uint32_t>(b[at + 1]) << 16 |
               static_cast<std::uint32_t>(b[at + 2]) << 8 | b[at + 3];
    };
    auto le32 = [&](std::size_t at) {
        return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
               static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
    };
    double dpi_x = 0, dpi_y = 0;
    constexpr double kInchesPerMetre = 0.0254;
    if (info->format == picture::Format::png) {
        // Chunks after the 8-byte signature: length, type, data, CRC; pHYs comes before IDAT.
        for (std::size_t at = 8; at + 8 <= b.size();) {
            const std::uint32_t len = be32(at);
            const std::string_view type(reinterpret_cast<const char*>(&b[at + 4]), 4);
            // The loop condition leaves at least 8 bytes from `at`, so the subtraction cannot
            // wrap. A chunk that claims more data than there is ends the search.
            if (type == "IDAT" || len > b.size() - at - 8) break;
            // The data starts at `at` + 8: two densities of four bytes, then the unit, where 1
            // means pixels per metre. 2835 per metre comes to about 72 to the inch.
            if (type == "pHYs" && len >= 9 && b[at + 16] == 1) {
                dpi_x = be32(at + 8) * kInchesPerMetre;
                dpi_y = be32(at + 12) * kInchesPerMetre;
                break;
            }
            // Length, type and checksum take four bytes each, besides the data.
            at += 12 + static_cast<std::size_t>(len);
        }
    } else if (info->format == picture::Format::jpeg) {
        // An APP0 segment "JFIF\0" right after the start: units (1 a inch, 2 a centimetre), then
        // the two densities.
        if (b.size() >= 18 && b[2] == 0xFF && b[3] == 0xE0 && std::equal(b.begin() + 6, b.begin() + 11, "JFIF")) {
            // Each density has two bytes, high byte first. With any other unit the numbers give
            // just a ratio, so both densities stay 0 and the default applies.
            const double x = b[14] << 8 | b[15], y = b[16] << 8 | b[17];
            if (b[13] == 1) dpi_x = x, dpi_y = y;
            if (b[13] == 2) dpi_x = x * 2.54, dpi_y = y * 2.54;
        }
    } else if (info->format == picture::Format::bmp && b.size() >= 46) {
        // The header gives pixels per metre at offsets 38 and 42, and the second field ends at
        // byte 45, which is why 46 bytes are asked for.
        dpi_x = le32(38) * kInchesPerMetre;
        dpi_y = le32(42) * kInchesPerMetre;
    }
    // A density outside 1 to 100000, or none, is replaced by 96: 300 pixels are 72 points at 300
    // to the inch and 225 points with no density.
    auto points = [](std::uint32_t px, double dpi) {
        return static_cast<float>(px * 72.0 / (dpi >= 1 && dpi <= 100000 ? dpi : 96.0));
    };
    return std::pair{points(info->width, dpi_x), points(info->height, dpi_y)};
}

// Gives a picture of a recognised format back untouched and redraws other raster forms as PNG.
// Metafiles and pictures that fail to decode or encode also come back as they were, so a caller
// that needs to know must look at `format`. `img.data` must not be null.
Img readable_picture(const Img& img) {
    const std::vector<std::uint8_t>& bytes = *img.data;
    if (!picture_format(bytes).empty()) return img;
    const picture::Format f = picture::format(bytes);
    if (!picture::is_raster(f)) return img;
    auto px = decode_bounded(bytes);
    if (!px) return img;
    auto png = picture::encode_png(px->w, px->h, px->rgba);
    if (!png.error.empty() || png.bytes.empty()) return img;
    Img out = img;
    out.format = "png";
    out.data = SharedBytes(std::move(png.bytes));
    return out;
}

// Cuts the pixels for outputs that cannot crop. When there is nothing to cut, the picture is no
// raster or a step fails, it comes back unchanged with its crop still set.
Img crop_applied(const Img& img) {
    const std::array<float, 4> crop = kept_crop(img.crop);
    if (crop == std::array<float, 4>{}) return img;
    if (!picture::is_raster(picture::format(*img.data))) return img;
    auto px = decode_bounded(*img.data);
    if (!px || px->w == 0 || px->h == 0) return img;
    // The crop holds fractions taken from the left, top, right and bottom, in that order. On 200
    // pixels, 0.25 from the left and 0.1 from the right give 50 and 180, which leaves 130.
    auto cut = [](float f, std::uint32_t n) {
        return static_cast<std::uint32_t>(std::lround(f * static_cast<float>(n)));
    };
    // Rounding could reach the far edge, so the start stays on the last pixel at most and the end
    // at least one past the start. The result is never empty.
    const std::uint32_t x0 = std::min(cut(crop[0], px->w), px->w - 1), y0 = std::min(cut(crop[1], px->h), px->h - 1);
    const std::uint32_t x1 = std::max(x0 + 1, px->w - std::min(cut(crop[2], px->w), px->w));
    const std::uint32_t y1 = std::max(y0 + 1, px->h - std::min(cut(crop[3], px->h), px->h));
    const std::uint32_t w = std::min(x1, px->w) - x0, h = std::min(y1, px->h) - y0;
    // Four bytes for each pixel. The rows are copied one by one, since a source row is wider than
    // the cut one when a side is cropped.
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4);
    for (std::uint32_t y = 0; y < h; ++y)
        std::copy_n(px->rgba.begin() + (static_cast<std::ptrdiff_t>(y0 + y) * px->w + x0) * 4,
                    static_cast<std::ptrdiff_t>(w) * 4, rgba.begin() + static_cast<std::ptrdiff_t>(y) * w * 4);
    auto png = picture::encode_png(w, h, rgba);
    if (!png.error.empty() || png.bytes.empty()) return img;
    Img out = img;
    out.format = "png";
    out.data = SharedBytes(std::move(png.bytes));
    // The pixels are now cut, so the crop is cleared; left in place it would be applied a second
    // time.
    out.crop = {};
    return out;
}

// Sides that are not a number, not above 0 or not below 1 count as uncropped.
std::array<float, 4> kept_crop(const std::array<float, 4>& crop) {
    std::array<float, 4> out{};
    for (std::size_t i = 0; i < 4; ++i)
        if (std::isfinite(crop[i]) && crop[i] > 0 && crop[i] < 1) out[i] = crop[i];
    // Pairs left with right and top with bottom. If together they take more than 99 percent, both
    // are dropped: 0.6 and 0.5 leave that direction uncropped.
    for (std::size_t i = 0; i < 2; ++i)
        if (out[i] + out[i + 2] > 0.99f) out[i] = out[i + 2] = 0;
    return out;
}

// The widest way in: known formats go to make_img, other raster forms are converted first, and
// metafiles are kept as they are with a size read from their header. Anything else gives nothing.
std::optional<Img> make_picture(std::vector<std::uint8_t> bytes, std::optional<float> width,
                                std::optional<float> height, std::string_view alt) {
    if (!picture_format(bytes).empty()) return make_img(SharedBytes(std::move(bytes)), width, height, alt);
    const picture::Format f = picture::format(bytes);
    // A raster picture in another form (TIFF) comes in as a PNG of its pixels, which every writer
    // here takes.
    if (picture::is_raster(f)) {
        // `format` is left empty here, so finding "png" after the call proves that the conversion
        // took place.
        Img raw;
        raw.data = SharedBytes(std::move(bytes));
        const Img png = readable_picture(raw);
        if (png.format != "png") return std::nullopt;
        return make_img(png.data, width, height, alt);
    }
    if ((f != picture::Format::emf && f != picture::Format::wmf) || !metafile::parse(bytes)) return std::nullopt;
    // The size the header gives: an enhanced metafile's frame in hundredths of a millimetre, a
    // placeable Windows metafile's box in its units a inch.
    auto i32 = [&](std::size_t at) {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(bytes[at]) | bytes[at + 1] << 8 |
                                         bytes[at + 2] << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24);
    };
    auto i16 = [&](std::size_t at) { return static_cast<std::int16_t>(bytes[at] | bytes[at + 1] << 8); };
    float nw = 72, nh = 72;
    if (f == picture::Format::emf && bytes.size() >= 40) {
        // The frame's left, top, right and bottom are at offsets 24 to 36. The difference is taken
        // in double, as it could overflow 32 bits. A width of 5080 is two inches, 144 points.
        const double w = static_cast<double>(i32(32)) - i32(24), h = static_cast<double>(i32(36)) - i32(28);
        if (w > 0 && h > 0) {
            nw = static_cast<float>(w / 2540 * 72);
            nh = static_cast<float>(h / 2540 * 72);
        }
    } else if (f == picture::Format::wmf && bytes.size() >= 22 && bytes[0] == 0xD7 && bytes[1] == 0xCD) {
        // The box has 16-bit signed corners from offset 6 and the units to the inch at 14, read as
        // unsigned. 2880 units at 1440 to the inch give 144 points. An empty box or a zero unit
        // keeps the one-inch default.
        const int w = i16(10) - i16(6), h = i16(12) - i16(8), inch = static_cast<std::uint16_t>(i16(14));
        if (w > 0 && h > 0 && inch > 0) {
            nw = static_cast<float>(w) * 72 / static_cast<float>(inch);
            nh = static_cast<float>(h) * 72 / static_cast<float>(inch);
        }
    }
    const auto [w, h] = shown_size(nw, nh, width, height);
    Img out;
    out.format = f == picture::Format::emf ? "emf" : "wmf";
    out.alt = std::string(alt);
    // The lambdas above read `bytes` by reference, so it may be moved away only now that the size
    // is known.
    out.data = SharedBytes(std::move(bytes));
    out.width = w;
    out.height = h;
    return out;
}

// Turns days since 1 January 1970 into a Gregorian date, using years that start in March so that
// the leap day falls at the end. Day 0 gives year 1969 of that count, day 306 and month index 10,
// which the last steps turn into 1 January 1970.
void civil_from_days(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
    z += 719468;
    // An era is 400 years, 146097 days. Division truncates toward zero, so negative values are
    // shifted first to round down and keep `doe` from 0 to 146096.
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days before dividing by 365, which gives the year within the era, 0 to
    // 399.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Month index 0 is March; 153 days are the length of five months in a row from March.
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    // January and February belong to the March year that began before them, so the calendar year
    // is one more.
    if (m <= 2) ++y;
}

// Times before 1970 are shown as its first second, which also keeps the division and the
// remainders below from going negative. 90061 seconds give 1970-01-02T01:01:01Z.
std::string iso_utc(std::int64_t seconds) {
    if (seconds < 0) seconds = 0;
    std::int64_t y = 0;
    unsigned m = 0, d = 0;
    civil_from_days(seconds / 86400, y, m, d);
    const std::int64_t t = seconds % 86400;
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}Z", y, m, d, t / 3600, t / 60 % 60, t % 60);
}

}  // namespace quirewell::formats::model
