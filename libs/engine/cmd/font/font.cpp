/*
 * Adds, lists and removes the user's own fonts in the font database that the whole process shares,
 * and describes them as JSON. Adding turns base64 text or a file on disk into bytes and hands
 * these to the database; removing asks the database by family name. Both change the database first
 * and drop the session's layouts only once that has succeeded, then leave a message on the
 * session. Listing only reads. All three describe a font through font_json, so the results have
 * one shape.
 */
#include "engine/cmd/font/font.hpp"

#include <nlohmann/json.hpp>

#include "base/try.hpp"
#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "engine/cmd/format/results.hpp"
#include "engine/cmd/insert/base64.hpp"
#include "engine/io/io.hpp"
#include "engine/p.hpp"
#include "engine/session.hpp"
#include "engine/session/layout_entry.hpp"
#include "fonts/fontdb.hpp"
#include "fonts/user.hpp"
#include "layout/page/cache.hpp"

namespace quirewell::engine::cmd::font {
namespace {

// 50 MB, as 50 × 1,048,576 bytes. The text limit below follows from base64 using 4 characters for
// every 3 bytes: a file of the full size makes 17,476,267 groups, or 69,905,068 characters, which
// is just within the limit.
constexpr std::uint64_t kMaxFileBytes = 52'428'800;
constexpr std::size_t kMaxDataText = 69'905'071;

// A file name need not be valid UTF-8 on every platform, and the JSON library throws by default
// when it writes out a string that isn't, so paths are cleaned before they go into a result.
std::string path_text(const std::filesystem::path& p) { return base::utf8::sanitize(p.string()); }

// The faces a layout chose may be others now. The layout running behind the window uses the same
// cache, so it is ended before the cache is emptied.
void drop_layouts(Session& s) { s.relayout(); }

// The separator goes before every name but the first, so {"A", "B"} gives "A, B" and an empty list
// gives an empty text.
std::string joined(const std::vector<std::string>& names) {
    std::string out;
    for (const auto& n : names) out += (out.empty() ? "" : ", ") + n;
    return out;
}

}  // namespace

Json font_json(const fonts::UserFont& f) {
    Json out = Json::object();
    out["faces"] = face_entries(f.faces);
    out["families"] = f.families();
    out["file"] = f.file;
    // The key is present even without a path, with null as its value, so clients can read it
    // without testing for it.
    out["path"] = f.path ? Json(path_text(*f.path)) : Json(nullptr);
    return out;
}

// The sources are tried in a fixed order: a "url" is refused even when other members are given,
// "data" wins over "path", and with none of them the interface is asked to open its font dialog.
CmdResult add(Session& s, const Json& a) {
    if (p::str(a, "url"))
        return std::unexpected(CmdError::plain(
            "adding a font from a link isn't available yet: download the font file and add it with {\"path\"} or {\"data\"}"));
    std::string name;
    std::vector<std::uint8_t> bytes;
    if (auto data = p::str(a, "data")) {
        // The length of the text is tested before decoding, so an oversized font costs no decoding
        // and no second buffer. The message works out its figure from the byte limit: 52,428,800 /
        // 1,048,576 = 50.
        if (data->size() > kMaxDataText)
            return std::unexpected(
                CmdError::plain("the font file is larger than " + std::to_string(kMaxFileBytes / 1'048'576) + " MB"));
        auto decoded = insert::base64_decode(*data);
        if (!decoded) return std::unexpected(CmdError::bad_params("bad base64 data"));
        bytes = std::move(*decoded);
        // The bytes carry no file name of their own, so the client's "name" is used, or "font"
        // when there is none.
        name = std::string(p::str(a, "name").value_or("font"));
    } else if (auto path = p::str(a, "path")) {
        const std::string text = QW_TRY(io::read_file_capped(std::string(*path), kMaxFileBytes, "font file"));
        bytes.assign(text.begin(), text.end());
        name = std::string(*path);
    } else {
        // Nothing has been installed at this point: the result holds only "pending", without the
        // faces and families a finished add returns.
        s.ui_requests.push_back(Json{{"open", "addFont"}});
        return Json{{"pending", true}};
    }
    auto installed = fonts::FontDb::global().install_font(name, bytes);
    if (!installed) return std::unexpected(CmdError::plain(installed.error().message()));
    // These names refer into `installed`, which therefore has to stay alive until the result is
    // built. A note is no failure: the font is in place, and the note goes both into the message
    // and into "warning".
    const auto& [font, note] = *installed;
    drop_layouts(s);
    s.message = "Added " + joined(font.families()) + (note ? " (" + *note + ")" : "");
    Json out = font_json(font);
    if (note) out["warning"] = *note;
    return out;
}

CmdResult list(Session&, const Json& a) {
    auto& db = fonts::FontDb::global();
    Json fonts = Json::array();
    for (const auto& f : db.user_fonts()) fonts.push_back(font_json(f));
    Json out = Json::object();
    out["fonts"] = std::move(fonts);
    auto dir = db.user_font_dir();
    out["folder"] = dir ? Json(path_text(*dir)) : Json(nullptr);
    // Only an explicit true adds the families of the whole database; a missing "all" compares
    // unequal to true and leaves the key out.
    if (p::bool_(a, "all") == true) out["families"] = db.families();
    return out;
}

CmdResult remove(Session& s, const Json& a) {
    std::string family;
    if (auto f = p::str(a, "family")) family = std::string(base::trim_white_space(*f));
    // A missing family and one made only of white space both end here, before the database is
    // asked.
    if (family.empty()) return std::unexpected(CmdError::bad_params("family is required"));
    auto removed = fonts::FontDb::global().remove_user_font(family);
    if (!removed) return std::unexpected(CmdError::plain(removed.error().message()));
    drop_layouts(s);
    s.message = "Removed " + family;
    // One family name can take out several fonts, so the result is a list, built from what the
    // database returned and not from a new lookup, which would no longer find them.
    Json list = Json::array();
    for (const auto& f : *removed) list.push_back(font_json(f));
    return Json{{"removed", std::move(list)}};
}

}  // namespace quirewell::engine::cmd::font
