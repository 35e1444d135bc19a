/*
 * Judges files by their paths: which command a dropped file runs, and whether AutoSave is blocked
 * for a document and with what message. autosave_block asks keeps_everything about the format and
 * then same_path about the path the user last saved to; the block it returns words its own
 * explanation through reason(). Paths are compared as written, so a link and its target count as
 * different files.
 */
#include "interface/arrivals.hpp"

#include <filesystem>

#include "base/ascii.hpp"
#include "base/utf8.hpp"
#include "engine/cmd/file/handlers.hpp"
#include "engine/cmd/mailings/recipients.hpp"
#include "fonts/user.hpp"
#include "interface/chrome/i18n.hpp"

namespace quirewell::interface::arrivals {

bool same_path(const std::string& a, const std::string& b) {
    if (a == b) return true;
    // A doubled separator or a current-folder component names the same file; a parent-folder
    // component is kept, since "x/.." is not the folder itself where x is a link.
    auto components = [](const std::string& p) {
        std::vector<std::string> out;
        // A trailing separator gives an empty last component, so "docs/a/" equals "docs/a". The
        // root is a component of its own, which keeps "/docs/a" and "docs/a" apart.
        for (const auto& c : std::filesystem::path(p))
            if (!c.empty() && c != ".") out.push_back(c.string());
        return out;
    };
    return components(a) == components(b);
}

bool is_picture_name(std::string_view name) {
    const std::string l = base::ascii_lower(name);
    // Only the ending counts, so a full path works too, and a bare ".png" is a picture although
    // keeps_everything finds no extension in such a name.
    for (std::string_view e : {".png", ".jpg", ".gif", ".bmp", ".wmf", ".emf"})
        if (l.size() >= 4 && l.ends_with(e)) return true;
    for (std::string_view e : {".jpeg", ".webp"})
        if (l.size() >= 5 && l.ends_with(e)) return true;
    return false;
}

bool keeps_everything(std::string_view path) {
    // The extension of the file's own name: a folder's dot, or a name that is all extension
    // (".docx"), gives none.
    const std::filesystem::path leaf = std::filesystem::path(path).filename();
    // A path that ends in a separator has an empty leaf, so "x.docx/" gives false.
    if (leaf.empty() || leaf == "..") return false;
    const std::string name = base::utf8::sanitize(leaf.native());
    // The last dot decides: "report.final.DOCX" gives "docx", and "report.docx.txt" gives "txt".
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return false;
    const std::string ext = base::ascii_lower(std::string_view(name).substr(dot + 1));
    // The formats a save keeps whole, as the save itself decides whether the document is saved.
    return engine::cmd::file::keeps_whole_document(ext);
}

Command dropped_file(const std::string& path) {
    // The first test that matches wins, and a name that none of them knows still goes to
    // file.open, so no drop is refused here.
    if (is_picture_name(path)) return {"insert.picture", {{"path", path}}};
    if (engine::cmd::mailings::is_spreadsheet_name(path)) return {"mailings.recipients", {{"path", path}}};
    if (fonts::user::is_font_file_name(path)) return {"font.add", {{"path", path}}};
    return {"file.open", {{"path", path}}};
}

}  // namespace quirewell::interface::arrivals

namespace quirewell::interface {

std::string AutoSaveBlock::reason() const {
    switch (kind) {
    case Kind::browser:
        return i18n::t("AutoSave isn't available in the browser: it can't write to your files. Save downloads a copy.");
    case Kind::never_saved:
        return i18n::t("Save the document to turn on AutoSave");
    case Kind::format:
        // The sentence is translated before the name goes in, so a translation has to keep the
        // {name} placeholder.
        return i18n::fmt(i18n::t("AutoSave only keeps .docx files; {name} can't keep all formatting. "
                                 "Save as .docx to turn on AutoSave."),
                         {{"name", name}});
    default:
        return i18n::t(
            "Save the document to turn on AutoSave (a file you have only opened isn't rewritten until you "
            "save it)");
    }
}

}  // namespace quirewell::interface

namespace quirewell::interface::arrivals {

std::optional<AutoSaveBlock> autosave_block(const std::optional<std::string>& path,
                                            const std::optional<std::string>& user_saved_path, bool download) {
    // The order picks the message when several reasons hold. The missing path has to be ruled out
    // before the path is read below, and the format comes before opened_only so that a file in
    // another format is told to change format, not merely to save.
    if (download) return AutoSaveBlock{AutoSaveBlock::Kind::browser, {}};
    if (!path) return AutoSaveBlock{AutoSaveBlock::Kind::never_saved, {}};
    if (!keeps_everything(*path)) {
        std::filesystem::path p(*path);
        std::string name = p.has_filename() && p.filename() != ".." && p.filename() != "."
                               ? base::utf8::sanitize(p.filename().native())
                               : "";
        return AutoSaveBlock{AutoSaveBlock::Kind::format, name};
    }
    // After saving a.docx and then opening b.docx, the two paths differ and b.docx stays blocked
    // until the user saves to it.
    if (user_saved_path && same_path(*user_saved_path, *path)) return std::nullopt;
    return AutoSaveBlock{AutoSaveBlock::Kind::opened_only, {}};
}

}  // namespace quirewell::interface::arrivals
