#pragma once
// The bridge between the copy and paste commands and the system pasteboard: a copy's result goes
// onto the pasteboard, a paste's missing arguments come from it, and an empty paste says what the
// pasteboard holds instead.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "interface/paste_picture.hpp"

namespace quirewell::interface::system_clipboard {

// What the desktop host offers of the pasteboard; a missing callback is an empty pasteboard.
struct Pasteboard {
    std::function<std::optional<std::string>()> text;
    std::function<std::optional<std::string>()> html;
    std::function<std::optional<std::string>()> rtf;
    std::function<std::optional<std::string>()> png;  // a picture as PNG bytes
    // The picture paste reads this instead of `png` when it is given: the files named on the
    // pasteboard before its picture.
    std::function<std::optional<paste_picture::ClipboardPicture>()> picture;
    std::function<bool(const std::string& html, const std::string& text)> set_html;
    std::function<void(const std::string& text)> set_text;
    std::function<std::vector<std::string>()> formats;  // the names of what it holds, in its order
};

inline constexpr size_t kMaxText = 16777216;
inline constexpr size_t kMaxPictureBase64 = 100663296;

// Whether the id is one of the four paste commands.
bool is_paste(std::string_view id);
// After a successful copy or cut: its text (and HTML) onto the pasteboard.
void put_result(const Pasteboard& board, const nlohmann::json& result);
// Before a paste: the arguments the caller left out, from the pasteboard. `picture_paste` is
// asked first when the pasteboard's text names picture files (plain `edit.paste` only); its
// result, when it has one, is the paste's.
std::optional<nlohmann::json> fill(
    const Pasteboard& board, std::string_view id, nlohmann::json& params,
    const std::function<std::optional<nlohmann::json>(const std::string&)>& picture_paste);
// The description of what the pasteboard holds, for a paste that found nothing to paste.
std::string nothing_to_paste(const Pasteboard& board);

}  // namespace quirewell::interface::system_clipboard
