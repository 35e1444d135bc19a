#pragma once
// User fonts: the files a user adds (TrueType, OpenType, collections, WOFF, WOFF2) are checked,
// unpacked to plain font data, named and stored in the settings folder's `fonts` folder.
// UserFontError is the fonts library's error type; message() is the text shown to the user.
// The database side (install, load at start, remove) is on FontDb (fonts/fontdb.hpp).
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace quirewell::fonts {

class FontFace;

// One font the user added.
struct UserFont {
    std::string file;                                        // stored file name (no folder)
    std::vector<std::pair<std::string, std::string>> faces;  // (family, style) of each face it added
    std::vector<uint32_t> face_ids;
    std::optional<std::filesystem::path> path;  // absent when not stored

    // The families of `faces` in order, later ASCII-case-insensitive repeats left out.
    std::vector<std::string> families() const;
    friend bool operator==(const UserFont&, const UserFont&) = default;
};

class UserFontError {
public:
    enum class Kind { Empty, TooLarge, NotAFont, WebFont, Unreadable, AlreadyAvailable, TooMany, NotAdded };
    Kind kind = Kind::Empty;
    uint64_t size = 0;               // TooLarge
    std::string text;                // WebFont, Unreadable detail; NotAdded name
    std::vector<std::string> names;  // AlreadyAvailable

    static UserFontError empty() { return make(Kind::Empty); }
    static UserFontError too_large(uint64_t bytes) {
        auto e = make(Kind::TooLarge);
        e.size = bytes;
        return e;
    }
    static UserFontError not_a_font() { return make(Kind::NotAFont); }
    static UserFontError web_font(std::string detail) {
        auto e = make(Kind::WebFont);
        e.text = std::move(detail);
        return e;
    }
    static UserFontError unreadable(std::string detail) {
        auto e = make(Kind::Unreadable);
        e.text = std::move(detail);
        return e;
    }
    static UserFontError already_available(std::vector<std::string> n) {
        auto e = make(Kind::AlreadyAvailable);
        e.names = std::move(n);
        return e;
    }
    static UserFontError too_many() { return make(Kind::TooMany); }
    static UserFontError not_added(std::string name) {
        auto e = make(Kind::NotAdded);
        e.text = std::move(name);
        return e;
    }

    std::string message() const;
    friend bool operator==(const UserFontError&, const UserFontError&) = default;

private:
    static UserFontError make(Kind k) {
        UserFontError e;
        e.kind = k;
        return e;
    }
};

namespace user {

enum class FontFileKind { TrueType, OpenType, Collection, Woff, Woff2 };

// The kind by the first four bytes; nothing for fewer than four or an unknown signature.
std::optional<FontFileKind> sniff(std::span<const uint8_t> bytes);
// Checks and unpacks font file bytes into plain TrueType/OpenType/collection data.
std::expected<std::vector<uint8_t>, UserFontError> decode_font_file(std::span<const uint8_t> bytes);
// Whether a name ends in .ttf, .otf, .ttc, .otc, .woff or .woff2 (ASCII case ignored).
bool is_font_file_name(std::string_view name);
// The file name a font is stored under: cleaned stem of `name` plus ttf/otf/ttc by the data.
std::string stored_name(std::string_view name, std::span<const uint8_t> decoded);
// `name`, or the first "stem-N.ext" (N = 2…9,999) that `taken` refuses, or "stem-x.ext".
std::string unique_name(std::string_view name, const std::function<bool(std::string_view)>& taken);
// Writes the bytes into the folder under a free name through ".<name>.part" and a rename.
std::expected<std::filesystem::path, std::error_code> write_unique(const std::filesystem::path& folder,
                                                                   std::string_view name,
                                                                   std::span<const uint8_t> bytes);
}  // namespace user

}  // namespace quirewell::fonts
