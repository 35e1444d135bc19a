/*
 * Turns what the host's reader finds on the pasteboard into an inserted picture or into file
 * bytes. One variant of raw pixels, PNG bytes, file paths or a failure reason feeds both: `paste`
 * runs the insert.picture command and reports trouble in the status line, while `clipboard_png`
 * stays quiet and yields none. Raw pixels pass through `png_from_rgba` on both paths, which checks
 * their size before encoding. The file name tests look only at the text of a name and never open
 * the file.
 */
#include "interface/paste_picture.hpp"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include <nlohmann/json.hpp>

#include "base/ascii.hpp"
#include "base/log.hpp"
#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "engine/session.hpp"
#include "interface/app.hpp"
#include "interface/png.hpp"
#include "picture/picture.hpp"
#include "xml/base64.hpp"

namespace quirewell::interface::paste_picture {

using engine::Json;

namespace {

constexpr const char* kTarget = "quirewell_ui::paste_picture";
constexpr std::string_view kExtensions[] = {"png", "jpg", "jpeg", "gif", "webp", "bmp", "emf", "wmf"};

// Splits at line feeds, trims each line and drops blank lines and those starting with '#'. The
// loop runs while `start` equals the size too, so for "a\n" it makes a last pass over an empty
// line, which is dropped. Setting `end` to the size on the last line moves `start` past it and
// ends the loop.
std::vector<std::string> lines_of(std::string_view text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = base::trim_white_space(text.substr(start, end - start));
        if (!line.empty() && !line.starts_with('#')) out.emplace_back(line);
        start = end + 1;
    }
    return out;
}

std::string path_of_line(std::string_view line) {
    if (line.starts_with("file://")) line.remove_prefix(7);
    return std::string(line);
}

// The error code overload keeps a missing or unreadable file from throwing; it gives none instead.
std::optional<uint64_t> file_size(const std::string& path) {
    std::error_code ec;
    auto size = std::filesystem::file_size(path, ec);
    if (ec) return std::nullopt;
    return size;
}

std::expected<Json, UiError> insert_data(ZuvaApp& app, const std::string& png) {
    return app.execute("insert.picture", Json{{"data", xml::base64::encode(png)}});
}

// Logs the text, shows it in the status line and hands it back, so that a caller can return the
// same words as its error.
std::string failure(ZuvaApp& app, std::string text) {
    QW_LOG_WARN(kTarget, "clipboard picture: {}", text);
    app.status(text);
    return text;
}

// What the host's picture reader finds on the pasteboard; none without the reader.
std::optional<ClipboardPicture> clipboard_picture(const Services& board) {
    if (!board.clipboard_picture) return std::nullopt;
    return board.clipboard_picture();
}

}  // namespace

std::expected<std::string, UiError> png_from_rgba(uint32_t width, uint32_t height, const std::vector<uint8_t>& pixels) {
    if (width == 0 || height == 0) return std::unexpected(std::string("the clipboard picture is empty"));
    // Widened before multiplying, as two 32-bit sides can overflow 32 bits. 16000 × 3125 is
    // exactly 50000000 and passes; 16000 × 3126 is refused though neither side is over its limit.
    const uint64_t area = static_cast<uint64_t>(width) * height;
    if (width > kMaxSide || height > kMaxSide || area > kMaxArea)
        return std::unexpected("the clipboard picture is too large to paste (" + std::to_string(width) + " \u00D7 " +
                               std::to_string(height) + " pixels)");
    // Four bytes a pixel with no row padding: a 2 × 3 picture needs exactly 24 bytes. The area
    // limit above keeps the product small.
    if (pixels.size() != area * 4)
        return std::unexpected(std::string("the clipboard picture is damaged (its size doesn't match its pixels)"));
    // 8-bit RGBA also when every pixel is opaque.
    auto png = picture::encode_png(width, height, pixels, /*keep_alpha=*/true);
    if (!png.error.empty()) return std::unexpected("couldn't read the clipboard picture: " + png.error);
    return std::string(png.bytes.begin(), png.bytes.end());
}

// Judges by the last path component and the text after its last dot, ignoring ASCII case:
// "/a/photo.PNG" passes, while "/a/.png" fails because its only dot comes first, and "/a/png"
// because it has none.
bool is_picture_file(std::string_view path) {
    const std::filesystem::path p{std::string(path)};
    const std::string name = p.filename().string();
    if (name.empty() || name == "." || name == "..") return false;
    const auto dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return false;
    const std::string_view ext = std::string_view(name).substr(dot + 1);
    if (ext.size() > 15 || !base::utf8::valid(ext)) return false;
    for (std::string_view known : kExtensions)
        if (base::ascii_iequal(ext, known)) return true;
    return false;
}

// A single line that doesn't qualify rejects the whole text, so a sentence mentioning a picture
// isn't taken for a list. Text holding only blank or '#' lines is no list either.
bool names_picture_files(std::string_view text) {
    if (text.size() > kMaxNamesText) return false;
    const auto lines = lines_of(text);
    if (lines.empty()) return false;
    for (const auto& line : lines) {
        if (!line.starts_with("file://") && !line.starts_with('/')) return false;
        if (!is_picture_file(path_of_line(line))) return false;
    }
    return true;
}

// The outer optional tells whether there was anything to insert, the inner result whether
// inserting worked. A caller must test both: none means that the pasteboard can be treated as
// holding no picture.
std::optional<std::expected<Json, UiError>> paste(ZuvaApp& app) {
    auto picture = clipboard_picture(app.services);
    if (!picture) return std::nullopt;
    std::optional<std::expected<Json, UiError>> result;
    if (const auto* png = std::get_if<Png>(&*picture)) {
        if (png->bytes.size() > kMaxPasted) {
            std::string text = "the clipboard picture is larger than 200 MB";
            app.status(text);
            return std::unexpected(text);
        }
        result = insert_data(app, png->bytes);
    } else if (const auto* files = std::get_if<Files>(&*picture)) {
        std::vector<std::string> pictures;
        for (const auto& path : files->paths)
            if (is_picture_file(path) && pictures.size() < kMaxFiles) pictures.push_back(path);
        if (pictures.empty()) return std::nullopt;
        for (const auto& path : pictures) {
            // An unknown size doesn't stop the file here; the insert command gets to judge it.
            if (auto size = file_size(path); size && *size > kMaxPasted) {
                std::string text = path + " is larger than 200 MB";
                app.status(text);
                result = std::unexpected(text);
                break;
            }
            // The path goes into JSON, whose strings must be valid UTF-8, hence the sanitizing.
            auto r = app.execute("insert.picture", Json{{"path", base::utf8::sanitize(path)}});
            result = r ? std::expected<Json, UiError>(*r) : std::unexpected(r.error());
            // The first failure ends the run and becomes the result; pictures inserted before it
            // are not taken back here.
            if (!r) break;
        }
    } else if (const auto* failed = std::get_if<Failed>(&*picture)) {
        return std::unexpected(failure(app, "the picture on the clipboard couldn't be read: " + failed->reason));
    } else if (const auto* rgba = std::get_if<Rgba>(&*picture)) {
        auto png = png_from_rgba(rgba->width, rgba->height, rgba->pixels);
        if (!png) return std::unexpected(failure(app, png.error().message()));
        result = insert_data(app, *png);
    }
    // After several files `result` holds the last command's answer, so the last picture is the one
    // selected. After an error nothing is selected.
    if (result && *result) app.select_inserted_picture(**result);
    return result;
}

std::optional<std::string> clipboard_png(const Services& board) {
    auto picture = clipboard_picture(board);
    if (!picture) return std::nullopt;
    if (const auto* png = std::get_if<Png>(&*picture)) return png->bytes;
    if (const auto* files = std::get_if<Files>(&*picture)) {
        // Here the limit counts all paths, pictures or not. The first picture file decides the
        // outcome: if it is too large or can't be read, later ones are not tried.
        for (std::size_t i = 0; i < files->paths.size() && i < kMaxFiles; ++i) {
            const std::string& path = files->paths[i];
            if (!is_picture_file(path)) continue;
            auto size = file_size(path);
            // Checked before reading, so an oversized file is never loaded into memory.
            if (!size || *size > kMaxForFiller) return std::nullopt;
            std::ifstream f(path, std::ios::binary);
            if (!f) return std::nullopt;
            std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
            // A count that differs from the size taken earlier means a short read or a file that
            // changed meanwhile; partial bytes are not passed on.
            if (bytes.size() != *size) return std::nullopt;
            return bytes;
        }
        return std::nullopt;
    }
    if (const auto* rgba = std::get_if<Rgba>(&*picture)) {
        auto png = png_from_rgba(rgba->width, rgba->height, rgba->pixels);
        return png ? std::optional<std::string>(*png) : std::nullopt;
    }
    return std::nullopt;
}

}  // namespace quirewell::interface::paste_picture
