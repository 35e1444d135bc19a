/*
 * Keeps a document's template reference and its link flag in the settings, and opens the file such
 * a reference names. A reference passes through local_path, which decodes it and refuses what
 * isn't local, then load_other checks the extension and reads either the given bytes or the file.
 * The commands store the trimmed reference as text without resolving it; that happens when styles
 * are loaded. attach can go on to update the styles in the same call, and the four handlers answer
 * with the resulting state.
 */
#include "engine/cmd/templates/references.hpp"

#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include "base/ascii.hpp"
#include "base/try.hpp"
#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "doc/model/document.hpp"
#include "engine/cmd/insert/base64.hpp"
#include "engine/cmd/templates/styles.hpp"
#include "engine/io/io.hpp"
#include "engine/p.hpp"
#include "engine/session.hpp"

namespace quirewell::engine::cmd::templates {

namespace {

// In bytes; attach applies it before storing a reference and load_other before resolving one.
constexpr std::size_t kMaxReference = 32768;

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Decodes in one pass: "%20" gives 2 * 16 + 0 = 32, a space, while "%2541" becomes "%41" and is
// not decoded again. A "%" without two hex digits after it, as in "%zz" or at the end, stays as
// written. The decoded bytes need not form valid UTF-8, hence the sanitizing at the end.
std::string percent_decoded(std::string_view t) {
    std::string bytes;
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (t[i] == '%') {
            const int hi = i + 1 < t.size() ? hex_digit(t[i + 1]) : -1;
            const int lo = i + 2 < t.size() ? hex_digit(t[i + 2]) : -1;
            if (hi >= 0 && lo >= 0) {
                bytes += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        bytes += t[i];
    }
    return base::utf8::sanitize(bytes);
}

// True for "C:" alone and for "C:name" as well, since no slash is required after the colon.
bool drive_letter(std::string_view p) { return p.size() >= 2 && base::is_ascii_letter(p[0]) && p[1] == ':'; }

// The extension of the path's final name, lower-cased; "" when there is none.
std::string template_extension(const std::string& path) {
    // Both slashes separate names, so a dot in a folder is not mistaken for an extension:
    // "a.b/file" has none. Neither has a name whose only dot comes first, such as ".profile", or
    // one that ends in a dot.
    const std::size_t slash = path.find_last_of("/\\");
    const std::string_view name =
        slash == std::string::npos ? std::string_view(path) : std::string_view(path).substr(slash + 1);
    if (name == "..") return {};
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return {};
    return base::ascii_lower(name.substr(dot + 1));
}

}  // namespace

std::optional<std::filesystem::path> local_path(std::string_view reference, std::optional<std::string_view> base) {
    const std::string_view t = base::trim_white_space(reference);
    std::string path;
    if (t.size() >= 5 && base::ascii_iequal(t.substr(0, 5), "file:")) {
        const std::string u = percent_decoded(t.substr(5));
        if (u.empty()) return std::nullopt;
        if (u.starts_with("//")) {
            if (u == "//") return std::nullopt;
            if (u.size() > 2 && u[2] == '/')
                path = u.substr(2);
            else if (u.size() >= 12 && base::ascii_iequal(std::string_view(u).substr(2, 10), "localhost/"))
                path = u.substr(11);
            else
                return std::nullopt;
        } else {
            path = u;
        }
        if (path.size() >= 3 && path[0] == '/' && base::is_ascii_letter(path[1]) && path[2] == ':') path.erase(0, 1);
    } else {
        if (t.find("://") != std::string_view::npos || t.empty()) return std::nullopt;
        path = std::string(t);
    }
    const auto sep = [](char c) { return c == '/' || c == '\\'; };
    if (path.size() >= 2 && sep(path[0]) && sep(path[1])) return std::nullopt;
    // A drive-letter path counts as absolute, as a rooted one does: it is never joined to the base.
    if (path.starts_with('/') || drive_letter(path)) return std::filesystem::path(path);
    // `base` is a file, so its parent folder is joined. Without a base, or with one that has no
    // folder, the path stays relative.
    if (base) {
        const std::filesystem::path folder = std::filesystem::path(*base).parent_path();
        if (!folder.empty()) return folder / path;
    }
    return std::filesystem::path(path);
}

std::expected<doc::Document, CmdError> load_other(std::string_view reference, std::optional<std::string_view> data,
                                                  std::optional<std::string_view> base) {
    if (reference.size() > kMaxReference) return std::unexpected(CmdError::bad_params("`path` is too long"));
    const auto path = local_path(reference, base);
    if (!path) return std::unexpected(CmdError::plain("`" + std::string(reference) + "` is not a local file"));
    const std::string ext = template_extension(path->string());
    // Checked before the data is decoded, so bytes given under a plain-text name or one with no
    // extension are refused too.
    if (ext.empty() || ext == "txt" || ext == "text")
        return std::unexpected(
            CmdError::bad_params("`" + std::string(reference) + "` is not a document or template with styles"));
    if (data) {
        const auto bytes = insert::base64_decode(*data);
        if (!bytes) return std::unexpected(CmdError::bad_params("bad base64"));
        auto opened = io::open_bytes(path->string(),
                                     std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
        if (!opened) return std::unexpected(CmdError::plain(opened.error().message()));
        return std::move(*opened);
    }
    // A pipe or a device the document names would block the window or feed it without end: only
    // a regular file is opened.
    struct stat st {};
    // stat follows symbolic links, so a link to a pipe is refused like the pipe itself, and so is
    // a folder. When stat fails, open_path below is left to report the error.
    if (::stat(path->c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        return std::unexpected(CmdError::plain(path->string() + ": not a file"));
    auto opened = io::open_path(*path);
    if (!opened) return std::unexpected(CmdError::plain(opened.error().message()));
    return std::move(*opened);
}

Json state(const Session& s) {
    const auto& t = s.doc.settings.attachedTemplate;
    return Json{{"template", t ? Json(*t) : Json(nullptr)}, {"linkStyles", s.doc.settings.linkStyles}};
}

CmdResult templates_state(Session& s, const Json&) { return state(s); }

CmdResult attach(Session& s, const Json& args) {
    const auto given = p::str(args, "path");
    if (!given) return std::unexpected(CmdError::bad_params("`path` (string) is required"));
    const std::string trimmed(base::trim_white_space(*given));
    if (trimmed.empty()) return std::unexpected(CmdError::bad_params("`path` is empty"));
    if (trimmed.size() > kMaxReference) return std::unexpected(CmdError::bad_params("`path` is too long"));
    s.doc.settings.attachedTemplate = trimmed;
    if (args.contains("linkStyles") && args["linkStyles"].is_boolean())
        s.doc.settings.linkStyles = args["linkStyles"].get<bool>();
    Json out = state(s);
    // Only a literal true starts the update. The call carries the trimmed reference and the
    // optional bytes, and its result is nested under "updated".
    if (args.contains("update") && args["update"] == true) {
        Json call{{"path", trimmed}};
        if (const auto d = p::str(args, "data")) call["data"] = *d;
        auto updated = QW_TRY(update_styles(s, call));
        out["updated"] = std::move(updated);
    }
    return out;
}

CmdResult detach(Session& s, const Json&) {
    s.doc.settings.attachedTemplate.reset();
    // The link flag is cleared along with the template it refers to.
    s.doc.settings.linkStyles = false;
    return state(s);
}

CmdResult link_styles(Session& s, const Json& args) {
    // A "value" that is missing or not a bool toggles the flag instead of failing.
    const bool given = args.is_object() && args.contains("value") && args["value"].is_boolean();
    s.doc.settings.linkStyles = given ? args["value"].get<bool>() : !s.doc.settings.linkStyles;
    return state(s);
}

}  // namespace quirewell::engine::cmd::templates
