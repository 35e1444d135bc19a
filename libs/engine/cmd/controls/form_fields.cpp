/*
 * Finds the legacy form field a command acts on and changes its stored data or its result text,
 * leaving the object itself where it stands. A lookup yields a Place, by name, by position or from
 * the selection, and the edits take that Place, check its kind and fetch the live field through
 * field_mut before they write. Typing is handled apart: it does its own lookup from the selection
 * and hands anything it doesn't take back to the caller.
 */
#include "engine/cmd/controls/form_fields.hpp"

#include <nlohmann/json.hpp>

#include "base/utf8.hpp"
#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "engine/cmd/position_json.hpp"
#include "engine/cmd/target.hpp"
#include "engine/session.hpp"

namespace quirewell::engine::cmd::controls {
namespace {

using doc::form::FormKind;
using doc::form::Place;

constexpr std::uint64_t kMark = 3;  // the bytes of an object's U+FFFC

bool filling_in_forms(const Session& s) { return s.doc.settings.protection && *s.doc.settings.protection == "forms"; }

// The number of objects before the offset is the index of the object at it. Null when the
// paragraph or the object isn't there, so callers test the result before they write. Call it only
// once an edit is certain, since it stamps the paragraph.
doc::para::obj::Field* field_mut(Session& s, const doc::Pos& at) {
    auto p = s.doc.para_mut(at.story, at.path);
    if (!p) return nullptr;
    doc::para::Paragraph& para = **p;
    const std::size_t k = para.objects_before(static_cast<std::size_t>(at.off));
    if (k >= para.objects.size()) return nullptr;
    // The paragraph changes with its field: a new stamp, so that it is laid out again.
    para.touch();
    return para.objects[k].as<doc::para::obj::Field>();
}

// The field the selection covers, or the one just behind or ahead of the caret.
std::optional<Place> at_selection(const Session& s) {
    // A selection counts only when it spans exactly the three bytes of one object in one
    // paragraph; a wider one names no field.
    const auto [a, b] = s.selection.ordered();
    if (a != b) {
        if (a.story != b.story || a.path != b.path || b.off != a.off + kMark) return std::nullopt;
        return doc::form::fillable_at(s.doc, a);
    }
    // The field ahead of the caret is tried first, so between two adjoining fields the later one
    // is taken.
    if (auto f = doc::form::fillable_at(s.doc, a)) return f;
    if (a.off >= kMark) return doc::form::fillable_at(s.doc, doc::Pos{a.story, a.path, a.off - kMark});
    return std::nullopt;
}

// The text with at most `limit` characters (0: no limit).
std::string limited(std::string text, std::uint32_t limit) {
    if (limit == 0) return text;
    return std::string(base::utf8::first_chars(text, limit));
}

CmdResult after_field(Session& s, const Place& field) {
    s.selection = Selection::caret(doc::Pos{field.at.story, field.at.path, field.at.off + kMark});
    s.clamp_selection();
    return sel_result(s);
}

}  // namespace

std::optional<Place> form_field_target(const Session& s, const Json& args) {
    if (args.is_object()) {
        if (auto it = args.find("control"); it != args.end() && it->is_string()) {
            const auto& name = it->get_ref<const std::string&>();
            // The first field of that name wins and an empty name matches none. A name that isn't
            // found ends the search here, without falling back to "at" or the selection.
            for (auto& f : doc::form::fillable(s.doc))
                if (!name.empty() && f.data.name == name) return std::move(f);
            return std::nullopt;
        }
        if (auto it = args.find("at"); it != args.end())
            if (auto p = parse_pos(*it)) {
                // A position that parses is final too, field or no field; one that doesn't parse
                // leaves the choice to the selection.
                if (auto f = doc::form::fillable_at(s.doc, *p)) return f;
                if (p->off >= kMark) return doc::form::fillable_at(s.doc, doc::Pos{p->story, p->path, p->off - kMark});
                return std::nullopt;
            }
    }
    return at_selection(s);
}

CmdResult set_form_checked(Session& s, const Place& field, bool on) {
    if (field.data.kind != FormKind::checkBox)
        return std::unexpected(CmdError::not_available("the selection isn't in a check box"));
    doc::para::obj::Field* f = field_mut(s, field.at);
    if (!f) return std::unexpected(CmdError::plain("the form field is gone"));
    f->form = doc::form::with_checked(f->form, on);
    return Json{{"checked", on}};
}

CmdResult set_form_choice(Session& s, const Place& field, std::size_t index) {
    if (field.data.kind != FormKind::dropDown)
        return std::unexpected(CmdError::not_available("the selection isn't in a combo box or drop-down list"));
    // The index is checked before field_mut, so a refused choice leaves the paragraph's stamp
    // alone.
    if (index >= field.data.entries.size()) return std::unexpected(CmdError::bad_params("no such entry"));
    doc::para::obj::Field* f = field_mut(s, field.at);
    if (!f) return std::unexpected(CmdError::plain("the form field is gone"));
    f->form = doc::form::with_choice(f->form, index);
    const std::string& shown = field.data.entries[index];
    return Json{{"display", shown}, {"value", shown}};
}

std::optional<CmdResult> type_into_form_field(Session& s, std::string_view typed) {
    if (!filling_in_forms(s) || typed.empty() || typed.find_first_of("\r\n\t") != std::string_view::npos)
        return std::nullopt;
    const auto field = at_selection(s);
    if (!field || field->data.kind != FormKind::text) return std::nullopt;
    doc::para::obj::Field* f = field_mut(s, field->at);
    if (!f) return std::nullopt;
    // With a result of "abc" and a maxLength of 5, typing "def" beside the field gives "abcde",
    // and typing it over the selected field gives "def".
    const bool replaces = !s.selection.is_caret();
    f->result = limited(replaces ? std::string(typed) : f->result + std::string(typed), field->data.maxLength);
    return after_field(s, *field);
}

}  // namespace quirewell::engine::cmd::controls
