/*
 * Sets alternative text on the first selected object or on the table around the focus. The
 * commands check their arguments first, then look for the target, and only then edit. An object is
 * changed through `edit_obj`, whose result becomes the answer; a table is changed in place and its
 * cells are touched afterwards.
 */
#include "engine/cmd/alt_text.hpp"

#include <nlohmann/json.hpp>

#include "base/try.hpp"
#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "doc/model/paragraph.hpp"
#include "docjson/value.hpp"
#include "engine/cmd/objects/handlers.hpp"
#include "engine/cmd/objects/selected.hpp"
#include "engine/cmd/table/shared.hpp"
#include "engine/cmd/table/shared_internal.hpp"
#include "engine/cmd/target.hpp"
#include "engine/p.hpp"
#include "engine/session.hpp"

namespace quirewell::engine::cmd {

namespace {

constexpr std::size_t kMaxChars = 10'000;

// The first `n` characters of a text.
std::string first_chars(std::string_view text, std::size_t n) {
    // `end` counts bytes and `count` characters: the first two characters of "éab" end at byte 3.
    // Each step advances at least one byte, so the loop ends whatever length `decode` reports.
    std::size_t end = 0;
    for (std::size_t count = 0; end < text.size() && count < n; ++count)
        end += std::max<std::size_t>(base::utf8::decode(text, end).len, 1);
    return std::string(text.substr(0, end));
}

}  // namespace

CmdResult objects::alt_text(Session& s, const Json& args) {
    const auto text = p::str(args, "text");
    const auto title = p::str(args, "title");
    const auto decorative = p::bool_(args, "decorative");
    if (!text && !title && !decorative)
        return std::unexpected(CmdError::bad_params("`text`, `title` or `decorative` is required"));
    const auto found = selected_all(s, 1);
    if (found.empty()) return std::unexpected(CmdError::not_available("no picture or shape selected"));
    const doc::para::InlineObject edited = QW_TRY(edit_obj(s, found[0].first, [&](doc::para::InlineObject& o) {
        if (text) o.set_alt_text(*text);
        // The title and the decorative flag live in the object's float record, so they are applied
        // only when it has one; the description is set either way.
        if (doc::para::Float* f = o.float_()) {
            if (title) f->alt.title = first_chars(*title, kMaxChars);
            if (decorative) f->alt.decorative = *decorative;
        }
    }));
    return Json{{"object", docjson::to_value(edited)}};
}

CmdResult objects::picture_alt_text(Session& s, const Json& args) {
    // `title` and `decorative` may still come along and take effect through `alt_text`.
    if (!p::str(args, "text")) return std::unexpected(CmdError::bad_params("`text` (string) is required"));
    return alt_text(s, args);
}

std::optional<doc::Path> table::focus_table(const Session& s) {
    const doc::Path& path = s.selection.focus.path;
    // A block in a cell lies three indices below its table: {5, 1, 2, 0} gives {5}, and the nested
    // {5, 1, 2, 0, 3, 1, 0} gives {5, 1, 2, 0}. The lookup below confirms that a table stands
    // there.
    if (path.size() < 4) return std::nullopt;
    doc::Path t = path;
    t.ix.resize(t.ix.size() - 3);
    if (!s.doc.table(s.selection.focus.story, t)) return std::nullopt;
    return t;
}

CmdResult table::alt_text(Session& s, const Json& args) {
    const auto title = p::str(args, "title");
    const auto text = p::str(args, "text");
    if (!title && !text) return std::unexpected(CmdError::bad_params("`text` or `title` (string) is required"));
    const auto at = s.selection.focus.path.cell();
    if (!at) return std::unexpected(not_in_table_error());
    auto table = s.doc.table_mut(s.selection.focus.story, at->table);
    if (!table) return std::unexpected(CmdError::from(table.error()));
    // Trimming serves only the blank test: "  " clears the field, while " a " is stored with its
    // spaces.
    auto set = [](std::optional<std::string>& field, std::string_view given) {
        if (base::trim_white_space(given).empty())
            field.reset();
        else
            field = first_chars(given, kMaxChars);
    };
    if (title) set((*table)->props.mut().caption, *title);
    if (text) set((*table)->props.mut().description, *text);
    QW_TRY(touch_cells(s, at->table));
    return sel_result(s);
}

}  // namespace quirewell::engine::cmd
