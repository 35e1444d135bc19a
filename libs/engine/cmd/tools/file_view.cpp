/*
 * Carries out commands that treat the document as a whole or change how it is shown, with the
 * session holding all the state: the open document, the saved versions, the view flags and the
 * requests to the user interface. The two commands that put another document in place guard the
 * old one first, restoring a version by a checkpoint and opening a template by asking
 * may_replace_document. The view commands set or flip flags and report the new value, and some
 * commands hand over to others through Session::run.
 */
#include "engine/cmd/tools/file_view.hpp"

#include <nlohmann/json.hpp>

#include "base/try.hpp"
#include "doc/model/block.hpp"
#include "engine/cmd/clock.hpp"
#include "engine/cmd/target.hpp"
#include "engine/cmd/tools/listings.hpp"
#include "engine/cmd/unsaved.hpp"
#include "engine/io/io.hpp"
#include "engine/io/save.hpp"
#include "engine/p_internal.hpp"
#include "engine/session.hpp"
#include "engine/session/password.hpp"
#include "engine/session/view_state.hpp"

namespace quirewell::engine::cmd::tools {

namespace {
constexpr std::size_t kMaxVersions = 50;
}

CmdResult protect_document(Session& s, const Json& args) {
    const std::string mode(p::str(args, "mode").value_or("readOnly"));
    return s.run("review.restrict", Json{{"mode", mode}});
}

// Saving comes before restoring, so the index counts in the list as the save leaves it: with 50
// versions stored, one more drops the oldest and moves the others down by one. The answer lists
// the versions whether or not anything was done.
CmdResult versions(Session& s, const Json& args) {
    if (auto label = p::str(args, "save")) {
        s.version_list.push_back(SavedVersion{std::string(*label), now_iso(), s.doc});
        if (s.version_list.size() > kMaxVersions) s.version_list.erase(s.version_list.begin());
    }
    if (auto index = p::u64(args, "restore")) {
        if (*index >= s.version_list.size()) return std::unexpected(CmdError::bad_params("no such version"));
        // Taken before the document is replaced, so that the state being left is the one recorded.
        // The selection still belongs to that state and is clamped at the end, as the restored
        // document may be shorter.
        s.checkpoint("Restore Version");
        // Copied and not moved, so the version stays in the list and can be restored again.
        s.doc = s.version_list[static_cast<std::size_t>(*index)].document;
        ++s.edit_generation;
        s.dirty = true;
        s.clamp_selection();
    }
    std::vector<versions::Entry> entries;
    entries.reserve(s.version_list.size());
    for (const auto& v : s.version_list) entries.push_back({v.label, v.date});
    return versions::listing(entries);
}

namespace {

// The carried record line of a package-level relationship of this type, as the reader writes it:
// origin, type and target separated by tabs.
bool is_thumbnail_root(std::string_view line) {
    const std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos || line.substr(0, tab) != "P") return false;
    // The type runs to the next tab, or to the end of the line if there is none. Only its ending
    // is compared, so what stands before "/relationships" may differ.
    const std::string_view rest = line.substr(tab + 1);
    return rest.substr(0, rest.find('\t')).ends_with("/relationships/metadata/thumbnail");
}

// A document made from a template is a new document: its own author, creation time and revision
// count come with its first save, and the template's page picture is not its picture. What the
// template says of its contents (title, subject, keywords, description, category) stays. Taken
// whole, the template's author, dates and picture would be saved as the new document's own.
void make_new(doc::Document& d, const std::string& author) {
    // Built up from an empty record, so a property not carried over by name here is dropped.
    doc::CoreProps core;
    core.title = std::move(d.core.title);
    core.subject = std::move(d.core.subject);
    core.keywords = std::move(d.core.keywords);
    core.description = std::move(d.core.description);
    core.category = std::move(d.core.category);
    core.creator = author;
    d.core = std::move(core);
    constexpr std::string_view kRoots = "quirewell:unmodelled.roots";
    const auto it = d.passthrough.find(std::string(kRoots));
    if (it == d.passthrough.end()) return;
    // A copy, since the entry is overwritten or erased at the end; the line views point into it.
    const std::string text(reinterpret_cast<const char*>(it->second->data()), it->second->size());
    std::string kept;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + start, end - start);
        if (line.ends_with('\r')) line.remove_suffix(1);
        // Kept lines are copied from the text with their own line ending, including a carriage
        // return cut off for the test. The minimum covers a last line without a newline: from 6 to
        // the end of a 10-byte text, 4 bytes are taken and not 5.
        if (!is_thumbnail_root(line)) kept.append(text, start, std::min(end + 1, text.size()) - start);
        start = end + 1;
    }
    if (kept.empty())
        d.passthrough.erase(it);
    else
        it->second = doc::Bytes(std::vector<std::uint8_t>(kept.begin(), kept.end()));
}

}  // namespace

CmdResult new_from_template(Session& s, const Json& args) {
    const std::string path(QW_TRY(p::req_str(args, "path")));
    // Put in place of a document with unsaved changes, the new one would lose them unasked.
    QW_TRY(may_replace_document(s, args));
    // The file is opened before the session is touched, so one that cannot be read leaves the
    // present document in place.
    auto opened = io::open_path(path);
    if (!opened) return std::unexpected(CmdError::plain(opened.error().message()));
    make_new(*opened, s.author);
    s.set_document(std::move(*opened));
    // Without a path the new document is untitled, and a save cannot go over the template. It
    // counts as changed, because it is not stored anywhere yet.
    s.path.reset();
    s.dirty = true;
    return sel_result(s);
}

// Writes a copy and leaves the session's own path and unsaved state alone. The path is given back
// because it may have gained the ending.
CmdResult save_template(Session& s, const Json& args) {
    std::string path(QW_TRY(p::req_str(args, "path")));
    if (!path.ends_with(".dotx")) path += ".dotx";
    // A template of a document with a password is encrypted with it, as a Save As to .dotx is:
    // the copy must not be readable by anyone who could not open the document.
    std::optional<std::string_view> password;
    if (s.password) password = s.password->view();
    if (auto r = io::save_path_with(path, s.doc, password, SaveOptions{}); !r)
        return std::unexpected(CmdError::plain(r.error().message()));
    return Json{{"path", path}};
}

// Sets AutoSave to the given value, or flips it when there is none.
CmdResult autosave(Session& s, const Json& args) {
    s.autosave = p::bool_(args, "value").value_or(!s.autosave);
    return Json{{"value", s.autosave}};
}

// Looks through the body's paragraphs and stops at the first opaque object: the message is the
// same for all of them, so it is given once at most.
CmdResult compatibility(Session& s, const Json&) {
    Json issues = Json::array();
    for (const doc::Path& path : s.doc.para_paths(doc::StoryRef::Body())) {
        const doc::para::Paragraph* p = s.doc.para(doc::StoryRef::Body(), path);
        if (!p) continue;
        bool opaque = false;
        for (const auto& o : p->objects) opaque |= o.kind() == doc::para::ObjectKind::opaque;
        if (opaque) {
            issues.push_back("Some embedded objects from the original file are shown as text only.");
            break;
        }
    }
    return Json{{"issues", std::move(issues)}};
}

// Shares nothing itself: it queues a request to open the Save As view and returns a hint.
CmdResult share(Session& s, const Json&) {
    s.ui_requests.emplace_back(Json{{"open", "saveAs"}});
    return Json{{"hint", "Save or export a copy (PDF, Dore document) to share it."}};
}

CmdResult show_markup(Session& s, const Json& args) {
    s.view.showMarkup = p::bool_(args, "value").value_or(!s.view.showMarkup);
    s.relayout();
    return Json{{"value", s.view.showMarkup}};
}

CmdResult editor(Session& s, const Json& args) { return s.run("review.spelling", args); }

// Tests from the largest extent down. A selection that covers a whole paragraph or reaches into
// another grows to the whole story, one that is exactly a sentence to the paragraph, anything
// smaller to the sentence. In a paragraph of 40 bytes whose first sentence is 0 to 18, selecting 4
// to 7 leads to 0 to 18, then 0 to 40, then the story.
CmdResult extend_selection(Session& s, const Json&) {
    const auto [start, end] = s.selection.ordered();
    if (start == end) return s.run("select.zuva", Json::object());
    const doc::para::Paragraph* p = s.doc.para(start.story, start.path);
    if (start.story != end.story || start.path != end.path || (start.off == 0 && p && end.off >= p->text.size()))
        return s.run("select.all", Json{{"whole", true}});
    if (!p) return s.run("select.sentence", Json::object());
    const doc::para::ByteRange sentence = p->sentence_at(static_cast<std::size_t>(start.off));
    if (start.off == sentence.start && end.off == sentence.end) return s.run("select.paragraph", Json::object());
    return s.run("select.sentence", Json::object());
}

// The effect is kept in brackets behind the theme's name. An earlier one is cut off first, so
// "Office (Subtle)" with "Intense" becomes "Office (Intense)" and the brackets do not pile up.
CmdResult theme_effects(Session& s, const Json& args) {
    std::string& theme = s.doc.settings.themeName;
    const std::size_t cut = theme.find(" (");
    const std::string base = cut == std::string::npos ? theme : theme.substr(0, cut);
    const std::string effect(p::str(args, "name").value_or("Subtle"));
    theme = base + " (" + effect + ")";
    return sel_result(s);
}

CmdResult immersive(Session& s, const Json&) {
    s.view.readMode = !s.view.readMode;
    return Json{{"value", s.view.readMode}};
}

// Resets both settings that page_movement_side makes.
CmdResult page_movement_vertical(Session& s, const Json&) {
    s.view.multiPage = false;
    s.view.fit.clear();
    return Json{{"pageMovement", "vertical"}};
}

CmdResult page_movement_side(Session& s, const Json&) {
    s.view.multiPage = true;
    s.view.fit = "multiplePages";
    return Json{{"pageMovement", "sideToSide"}};
}

}  // namespace quirewell::engine::cmd::tools
