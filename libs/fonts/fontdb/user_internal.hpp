// The steps of the user-font registry that its files share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <utility>

#include "fonts/user.hpp"

namespace quirewell::fonts {
class FontFace;
}

namespace quirewell::fonts::user {

inline constexpr uint64_t kMaxFileBytes = 52'428'800;      // 50 MiB
inline constexpr uint64_t kMaxDecodedBytes = 134'217'728;  // 128 MiB
inline constexpr size_t kMaxUserFonts = 1000;
inline constexpr size_t kMaxFacesPerFile = 256;

// Whether a path of the user font folder is loaded at start (regular .ttf/.otf/.ttc/.otc file).
bool is_stored_font_path(const std::filesystem::path& path);
// Whether an added font's face counts as new: no loaded face has its family and its style (both
// ASCII case ignored).
bool is_new_face(const FontFace& face, std::span<const std::shared_ptr<const FontFace>> loaded);
// What a record keeps of a face: its family and its style.
std::pair<std::string, std::string> face_pair(const FontFace& face);
// Whether a removal by `name` takes the record: a face's family equals the name (ASCII case
// ignored), or one of its face ids is among `ids` (the loaded faces answering to the name).
bool removal_matches(const UserFont& font, std::string_view name, const std::set<uint32_t>& ids);

}  // namespace quirewell::fonts::user
