#include "interface/system_clipboard.hpp"
#include "interface/system_clipboard_internal.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "interface/services.hpp"
#include "xml/base64.hpp"

namespace quirewell::interface::system_clipboard {

namespace {

using Json = nlohmann::json;

// An HTML or RTF text is taken up to 16 MiB, a picture's Base64 text up to 96 MiB.
constexpr size_t kMaxText = 16777216;
constexpr size_t kMaxPictureBase64 = 100663296;

// A text of the pasteboard that is not blank and within the limit.
std::optional<std::string> usable(const std::function<std::optional<std::string>()>& read) {
    if (!read) return std::nullopt;
    auto t = read();
    if (!t || base::is_blank(*t) || t->size() > kMaxText) return std::nullopt;
    return t;
}

std::string first_chars(std::string_view s, size_t n) {
    size_t i = 0, chars = 0;
    while (i < s.size() && chars < n) {
        i += base::utf8::decode(s, i).len;
        ++chars;
    }
    return std::string(s.substr(0, std::min(i, s.size())));
}

// The text with CR LF line ends as LF, as pastes compare them.
std::string without_crs(std::string_view t) {
    std::string out;
    out.reserve(t.size());
    for (std::size_t i = 0; i < t.size(); ++i)
        if (!(t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n')) out += t[i];
    return out;
}

}  // namespace

bool is_paste(std::string_view id) {
    return id == "edit.paste" || id == "edit.pasteText" || id == "edit.pasteMerge" || id == "edit.pasteSpecial";
}

void put_result(const Services& board, const Json& result) {
    if (!result.is_object()) return;
    auto text = result.find("text");
    if (text == result.end() || !text->is_string() || text->get_ref<const std::string&>().empty()) return;
    auto html = result.find("html");
    if (html != result.end() && html->is_string() && !html->get_ref<const std::string&>().empty() &&
        board.set_clipboard_html && board.set_clipboard_html(html->get<std::string>(), text->get<std::string>()))
        return;
    // The plain text goes through the shell's pasteboard service, the platform layer's own owner of
    // the X11 clipboard: the toolkit's copy output goes through SDL, which would take the clipboard
    // from that owner and leave the two disagreeing about what was copied.
    if (board.set_clipboard_text) board.set_clipboard_text(text->get<std::string>());
}

std::optional<Json> fill(const Services& board, std::string_view id, Json& params,
                         const std::function<std::optional<Json>(const std::string&)>& picture_paste) {
    if (!is_paste(id) || !params.is_object()) return std::nullopt;
    // A text the caller gives is what it pastes: the pasteboard's other forms go with it only
    // when they are of that same text. Added beside another text, the pasteboard's HTML would be
    // pasted in its place (a paste given "hello world" after "ab" was copied put in "ab").
    if (const auto given = params.find("text"); given != params.end()) {
        const auto on_board = board.clipboard_text ? board.clipboard_text() : std::nullopt;
        if (!given->is_string() || !on_board ||
            without_crs(given->get_ref<const std::string&>()) != without_crs(*on_board))
            return std::nullopt;
    } else if (board.clipboard_text) {
        if (auto text = board.clipboard_text(); text && !text->empty()) {
            if (id == "edit.paste" && picture_paste)
                if (auto pasted = picture_paste(*text)) return pasted;
            params["text"] = *text;
        }
    }
    if (id == "edit.pasteText") return std::nullopt;
    if (params.contains("html") || params.contains("rtf") || params.contains("picture")) return std::nullopt;
    if (auto html = usable(board.clipboard_html)) params["html"] = *html;
    if (auto rtf = usable(board.clipboard_rtf)) params["rtf"] = *rtf;
    if (id == "edit.pasteSpecial") {
        // The PNG as the pasteboard offers it first: decoded to pixels and encoded again it would
        // lose its colour profile and resolution. Else the pasteboard's picture as PNG bytes.
        std::optional<std::string> png = board.clipboard_png ? board.clipboard_png() : std::nullopt;
        if (!png || png->empty()) png = paste_picture::clipboard_png(board);
        if (png && !png->empty()) {
            std::string b64 = xml::base64::encode(*png);
            if (b64.size() <= kMaxPictureBase64) params["picture"] = std::move(b64);
        }
    }
    return std::nullopt;
}

std::string nothing_to_paste(const Services& board) {
    if (!board.clipboard_formats) return "the clipboard is empty";
    static constexpr std::string_view kInternal[] = {"INCR",     "DELETE",    "TARGETS",
                                                     "MULTIPLE", "TIMESTAMP", "SAVE_TARGETS"};
    std::vector<std::string> names;
    for (const auto& raw : board.clipboard_formats()) {
        std::string_view name = base::trim_white_space(raw);
        if (name.empty() || std::find(std::begin(kInternal), std::end(kInternal), name) != std::end(kInternal) ||
            name.starts_with("chromium/") || name.starts_with("application/x-qt-"))
            continue;
        std::string shown = first_chars(name, 60);
        if (std::find(names.begin(), names.end(), shown) == names.end()) names.push_back(std::move(shown));
    }
    if (names.empty()) return "the clipboard is empty";
    std::string list;
    for (size_t i = 0; i < names.size() && i < 6; ++i) list += (i ? ", " : "") + names[i];
    if (names.size() > 6) list += " and " + std::to_string(names.size() - 6) + " more";
    return "nothing on the clipboard can be pasted here (it holds " + list + ")";
}

std::expected<Json, UiError> explain(const Services& board, std::string_view id, std::expected<Json, UiError> outcome,
                                     const std::function<void(const std::string&)>& status) {
    if (outcome || !is_paste(id) || outcome.error().message() != "the clipboard is empty") return outcome;
    std::string message = nothing_to_paste(board);
    if (status) status(message);
    return std::unexpected(UiError(std::move(message)));
}

}  // namespace quirewell::interface::system_clipboard
