// The bridge's method table: each call of the reference manager, its arguments and its reply.
#include <cmath>
#include <cstdint>
#include <exception>
#include <limits>

#include <fmt/format.h>

#include "base/ascii.hpp"
#include "base/white_space.hpp"
#include "engine/session.hpp"
#include "zotero/bridge.hpp"
#include "zotero/rich.hpp"

namespace quirewell::zotero::bridge {
namespace {

constexpr std::size_t kMaxConvert = 100000;

// Positions count from 0 in the code and from 1 in the message: at 1 is reported as argument 2.
std::string missing(const wire::Call& call, std::size_t at) {
    return fmt::format("{}: missing argument {}", call.method, at + 1);
}

// The decimal digits after an optional sign ("-" only when `allow_minus`) of a text trimmed of
// white space, as an unsigned value with its sign; nothing when they do not fit 64 bits.
std::optional<std::pair<bool, std::uint64_t>> signed_digits(std::string_view text, bool allow_minus) {
    text = base::trim_white_space(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || (allow_minus && text.front() == '-'))) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // A lone sign or blank text has no digits and is no number, rather than zero.
    if (text.empty()) return std::nullopt;
    std::uint64_t v = 0;
    for (char c : text) {
        if (!base::is_ascii_digit(c)) return std::nullopt;
        const auto d = static_cast<std::uint64_t>(c - '0');
        // Tests before multiplying, since unsigned overflow would wrap unnoticed. With v at
        // 1844674407370955161 a final digit 5 still fits the 64-bit maximum, while 6 is refused.
        if (v > (std::numeric_limits<std::uint64_t>::max() - d) / 10) return std::nullopt;
        v = v * 10 + d;
    }
    return std::pair{negative, v};
}

// A decimal integer with an optional sign that fits a signed 64-bit value, or nothing.
std::optional<std::int64_t> decimal_i64(std::string_view text) {
    const auto digits = signed_digits(text, true);
    if (!digits) return std::nullopt;
    const auto [negative, v] = *digits;
    // The negative range reaches one further than the positive: "-9223372036854775808" is
    // accepted, the same digits without the sign are not.
    const std::uint64_t limit = negative ? std::uint64_t(INT64_MAX) + 1 : std::uint64_t(INT64_MAX);
    if (v > limit) return std::nullopt;
    // Negating in unsigned arithmetic keeps the smallest value representable on the way; negating
    // it as a signed value would overflow.
    return negative ? static_cast<std::int64_t>(0 - v) : static_cast<std::int64_t>(v);
}

std::int64_t clamp_float(double d) {
    if (std::isnan(d)) return 0;
    return static_cast<std::int64_t>(std::trunc(std::clamp(d, -1e12, 1e12)));
}

// Positions in parts of another kind, or in a part the document does not hold, give false.
bool in_note_or_body(const doc::Document& d, const doc::Pos& at) {
    if (at.story.is_body()) return true;
    auto it = d.parts.find(at.story.id);
    return it != d.parts.end() &&
           (it->second.kind == doc::PartKind::footnote || it->second.kind == doc::PartKind::endnote);
}

// An integer argument that is not required: the default when missing or unreadable.
std::int64_t optional_i64(const wire::Call& call, std::size_t at, std::int64_t fallback) {
    auto v = arg_i64(call, at);
    return v ? *v : fallback;
}

// The methods that change the document; refused while the document is protected against edits.
bool changes_document(std::string_view method) {
    // A new method that edits the document must be added here, or dispatch will run it on a
    // protected document. Field_select and Document_complete are absent because they only touch
    // the selection and the bridge's own state.
    for (std::string_view m : {"Document_convert", "Document_convertPlaceholdersToFields", "Document_insertField",
                               "Document_insertText", "Document_setBibliographyStyle", "Document_setDocumentData",
                               "Field_convert", "Field_delete", "Field_removeCode", "Field_setCode", "Field_setText"})
        if (method == m) return true;
    return false;
}

}  // namespace

// Reads an integer leniently: true is 1, a float is truncated, and a string such as " -42 " is
// parsed. Null, arrays, objects and text such as "3.5" are errors.
std::expected<std::int64_t, std::string> arg_i64(const wire::Call& call, std::size_t at) {
    if (at >= call.args.size()) return std::unexpected(missing(call, at));
    const Json& v = call.args[at];
    if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
    // The unsigned test must come before the integer test, because the JSON library's
    // is_number_integer also holds for unsigned values. Values above the signed range go through
    // clamp_float and come out as 1e12.
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        if (u > std::uint64_t(INT64_MAX)) return clamp_float(static_cast<double>(u));
        return static_cast<std::int64_t>(u);
    }
    if (v.is_number_integer()) return v.get<std::int64_t>();
    if (v.is_number_float()) return clamp_float(v.get<double>());
    if (v.is_string())
        if (auto n = decimal_i64(v.get_ref<const std::string&>())) return *n;
    return std::unexpected(fmt::format("{}: argument {} is not a number", call.method, at + 1));
}

// Field calls carry the field id as their second argument, after the document id. It is read as a
// signed number first, so a negative id is refused instead of wrapping to a huge one.
std::expected<std::uint64_t, std::string> arg_id(const wire::Call& call) {
    auto v = arg_i64(call, 1);
    if (!v) return std::unexpected(v.error());
    if (*v < 0) return std::unexpected(fmt::format("{}: bad field id", call.method));
    return static_cast<std::uint64_t>(*v);
}

// Null reads as empty text, and a value that is neither null nor a string is given as its JSON
// text, so the number 12 becomes "12". Only an absent argument is an error.
std::expected<std::string, std::string> arg_str(const wire::Call& call, std::size_t at) {
    if (at >= call.args.size()) return std::unexpected(missing(call, at));
    const Json& v = call.args[at];
    if (v.is_null()) return std::string();
    if (v.is_string()) return v.get<std::string>();
    return v.dump();
}

// Reads the fixed position 3, the rich-text flag of Field_setText. Of strings only exactly "1" and
// "true" count as true; null, arrays and objects are false.
std::expected<bool, std::string> arg_bool(const wire::Call& call) {
    if (call.args.size() <= 3) return std::unexpected(missing(call, 3));
    const Json& v = call.args[3];
    if (v.is_boolean()) return v.get<bool>();
    if (v.is_number()) return v.get<double>() != 0;
    if (v.is_string()) return v == "1" || v == "true";
    return false;
}

// Turns an exception from any method into an error reply, so the conversation can go on.
Reply Bridge::handle(Session& s, Host& host, const wire::Call& call) {
    try {
        return dispatch(s, host, call);
    } catch (const std::exception&) {
        // The exception may have cut an edit short, leaving the selection at a position the
        // document no longer has.
        s.clamp_selection();
        return std::unexpected(call.method + ": internal error");
    }
}

// Compares the method name with each supported one in turn. Argument errors and failed edits come
// back as error replies; methods with nothing to report answer null.
Reply Bridge::dispatch(Session& s, Host& host, const wire::Call& call) {
    const std::string& m = call.method;
    using R = Reply;
    auto fail = [](std::string text) -> R { return std::unexpected(std::move(text)); };

    // The manager reaches the document without any password: a protected document keeps its
    // protection against it as against every command.
    if (changes_document(m) && s.doc.settings.protection)
        return fail(m + ": the document is protected; stop the protection to change its citations");

    if (m == "Application_getActiveDocument") {
        // A missing version, one that is no integer, or one too large for a signed value counts as
        // 3. The reply is limited to 1 to 3, so a request for 5 answers 3 and one for 0 answers 1.
        std::int64_t version = 3;
        if (!call.args.empty() && call.args[0].is_number_integer() &&
            !(call.args[0].is_number_unsigned() && call.args[0].get<std::uint64_t>() > std::uint64_t(INT64_MAX)))
            version = call.args[0].get<std::int64_t>();
        // This call opens a command: the state left by the previous one is cleared, so the next
        // change takes a fresh undo step, and the user's selection is kept for Document_complete.
        ++document_id;
        undo_taken = false;
        inserted_field.reset();
        selection_moved = false;
        saved_selection = s.selection;
        return Json::array({std::clamp<std::int64_t>(version, 1, 3), document_id});
    }
    if (m == "Document_activate") {
        host.activate();
        return nullptr;
    }
    // Tests the earlier end of the selection, whichever way it was dragged.
    if (m == "Document_canInsertField") return in_note_or_body(s.doc, s.selection.ordered().first);
    if (m == "Document_complete") {
        // The saved state is taken out first, so it cannot leak into a later command whatever
        // happens below.
        auto saved = std::move(saved_selection);
        saved_selection.reset();
        auto inserted = inserted_field;
        inserted_field.reset();
        bool placed = false;
        // The caret goes behind the field this command inserted. The field is looked up again by
        // id because later calls may have moved it; if it is gone, the code falls through to
        // restoring the selection.
        if (inserted)
            if (auto f = field(s, *inserted)) {
                s.selection = engine::Selection::caret(f->second.after());
                placed = true;
            }
        // The old selection returns only if Field_select moved it. Otherwise the current one
        // stays, such as the caret Document_insertText left behind its text.
        if (!placed && selection_moved) {
            selection_moved = false;
            if (saved) s.selection = *saved;
        }
        // The restored selection dates from before the command's edits and may point past text
        // that was since removed.
        s.clamp_selection();
        return nullptr;
    }
    if (m == "Document_convert") {
        if (call.args.size() < 2) return fail(missing(call, 1));
        if (!call.args[1].is_array()) return fail("field ids must be an array");
        const Json& ids = call.args[1];
        // The note types may be one number for all fields or an array matched by position. With
        // ids [4, 7] and types [1], field 4 gets type 1 and field 7 gets 0.
        const Json* types = call.args.size() > 3 ? &call.args[3] : nullptr;
        for (std::size_t k = 0; k < ids.size() && k < kMaxConvert; ++k) {
            const Json& e = ids[k];
            // An id may come as a non-negative integer or as decimal text; a minus sign is refused
            // in both forms.
            std::optional<std::uint64_t> id;
            if (e.is_number_unsigned())
                id = e.get<std::uint64_t>();
            else if (e.is_number_integer() && e.get<std::int64_t>() >= 0)
                id = static_cast<std::uint64_t>(e.get<std::int64_t>());
            else if (e.is_string())
                if (auto n = signed_digits(e.get_ref<const std::string&>(), false)) id = n->second;
            if (!id) return fail("bad field id");
            std::int64_t type = 0;
            auto as_type = [](const Json& t) -> std::int64_t {
                if (t.is_number_unsigned())
                    return t.get<std::uint64_t>() > std::uint64_t(INT64_MAX) ? 0 : t.get<std::int64_t>();
                return t.is_number_integer() ? t.get<std::int64_t>() : 0;
            };
            if (types && types->is_number())
                type = as_type(*types);
            else if (types && types->is_array() && k < types->size())
                type = as_type((*types)[k]);
            // The first failure ends the loop, and the fields converted before it stay converted.
            if (auto r = convert_field(s, *id, type); !r) return fail(r.error());
        }
        return nullptr;
    }
    if (m == "Document_convertPlaceholdersToFields") {
        if (call.args.size() < 2) return fail(missing(call, 1));
        if (!call.args[1].is_array()) return fail("placeholder ids must be an array");
        std::vector<Json> ids(call.args[1].begin(), call.args[1].end());
        auto r = convert_placeholders(s, ids, optional_i64(call, 2, 0));
        if (!r) return fail(r.error());
        return *r;
    }
    if (m == "Document_cursorInField") {
        // A caret is first moved by past_field_ends; a range is judged by its earlier end.
        const doc::Pos at =
            s.selection.is_caret() ? s.doc.past_field_ends(s.selection.focus) : s.selection.ordered().first;
        const auto list = fields(s);
        // Searched from the back: in the order of fields::list a nested body field comes after the
        // one around it, so the inner field answers. The id is read at the same index as the
        // field, so field_ids must line up with the list fetched just before.
        for (std::size_t i = list.size(); i-- > 0;)
            if (list[i].contains(at)) return Json::array({field_ids[i], list[i].code, list[i].note});
        return nullptr;
    }
    if (m == "Document_displayAlert") {
        auto text = arg_str(call, 1);
        if (!text) return fail(text.error());
        return host.alert(*text, optional_i64(call, 2, 0), optional_i64(call, 3, 0));
    }
    if (m == "Document_importDocument" || m == "Document_exportDocument")
        return fail(
            "Velmarrow Dore doesn't support Zotero's document transfer; the citations are already stored the way Dore "
            "keeps them");
    if (m == "Document_getDocumentData") return fields::get_prefs(s.doc);
    if (m == "Document_getFields") {
        const auto list = fields(s);
        // Three parallel arrays: entry i of each describes the same field.
        Json ids = Json::array(), codes = Json::array(), notes = Json::array();
        for (std::size_t i = 0; i < list.size(); ++i) {
            ids.push_back(field_ids[i]);
            codes.push_back(list[i].code);
            notes.push_back(list[i].note);
        }
        return Json::array({ids, codes, notes});
    }
    if (m == "Document_insertField") {
        auto r = insert_field(s, optional_i64(call, 2, 0), nullptr);
        if (!r) return fail(r.error());
        // Remembered so that Document_complete can put the caret behind the new field.
        inserted_field = r->first;
        return Json::array({r->first, r->second.code, r->second.note});
    }
    if (m == "Document_insertText") {
        auto text = arg_str(call, 1);
        if (!text) return fail(text.error());
        take_undo(s);
        auto at = delete_selection(s);
        if (!at) return fail(at.error());
        // The new text takes the character formatting found where the selection was deleted, or
        // the defaults if no paragraph is found there.
        doc::props::CharProps base;
        if (const auto* p = s.doc.para(at->story, at->path)) base = p->props_at(at->off);
        auto end = s.doc.insert_fragment(*at, rich::fragment(*text, true, base));
        if (!end) return fail(end.error().message());
        s.selection = engine::Selection::caret(*end);
        end_edit(s);
        return nullptr;
    }
    if (m == "Document_setBibliographyStyle") {
        take_undo(s);
        std::int64_t v[4];
        for (std::size_t i = 0; i < 4; ++i) {
            auto a = arg_i64(call, i + 1);
            if (!a) return fail(a.error());
            v[i] = *a;
        }
        if (auto r = set_bibliography_style(s, v[0], v[1], v[2], v[3], call); !r) return fail(r.error());
        end_edit(s);
        return nullptr;
    }
    if (m == "Document_setDocumentData") {
        auto text = arg_str(call, 1);
        if (!text) return fail(text.error());
        // Compared in the manager's form, which get_prefs restores. Unchanged data thus costs no
        // undo step and does not count as an edit.
        if (*text == fields::get_prefs(s.doc)) return nullptr;
        take_undo(s);
        fields::set_prefs(s.doc, *text);
        end_edit(s);
        return nullptr;
    }
    if (!m.starts_with("Field_") ||
        !(m == "Field_convert" || m == "Field_delete" || m == "Field_getText" || m == "Field_removeCode" ||
          m == "Field_select" || m == "Field_setCode" || m == "Field_setText"))
        return fail("Velmarrow Dore doesn't support " + m);

    auto id = arg_id(call);
    if (!id) return fail(id.error());
    // Conversion and text setting get only the id; the methods below need the field's range, so it
    // is looked up after them.
    if (m == "Field_convert") {
        if (auto r = convert_field(s, *id, optional_i64(call, 3, 0)); !r) return fail(r.error());
        return nullptr;
    }
    if (m == "Field_setText") {
        auto text = arg_str(call, 2);
        if (!text) return fail(text.error());
        auto flag = arg_bool(call);
        // A missing flag counts as false, so the text is then taken as plain rather than rich.
        if (auto r = set_text(s, *id, *text, flag && *flag); !r) return fail(r.error());
        return nullptr;
    }
    auto found = field(s, *id);
    if (!found) return fail(found.error());
    // Copies of the index and the field, so the positions remain usable while the document is
    // edited below.
    const auto [i, f] = *found;
    if (m == "Field_delete") {
        take_undo(s);
        // Runs from the start mark to behind the end mark, so the marks go together with the
        // content.
        if (auto r = s.doc.delete_range(f.start, f.after()); !r) return fail(r.error().message());
        // The id leaves at the field's own index, which keeps the later ids paired with their
        // fields.
        if (i < field_ids.size()) field_ids.erase(field_ids.begin() + static_cast<std::ptrdiff_t>(i));
        (void)remove_empty_note(s, f.start.story);
        end_edit(s);
        return nullptr;
    }
    if (m == "Field_getText") return s.doc.copy_range(f.content_start(), f.end).plain_text();
    if (m == "Field_removeCode") {
        take_undo(s);
        // The end mark goes first. With marks at 10 and 30 in one paragraph, removing 30 to 33
        // leaves 10 valid, while removing the start first would shift the end mark to 27.
        if (auto r = s.doc.delete_range(f.end, f.after()); !r) return fail(r.error().message());
        if (auto r = s.doc.delete_range(f.start, f.content_start()); !r) return fail(r.error().message());
        if (i < field_ids.size()) field_ids.erase(field_ids.begin() + static_cast<std::ptrdiff_t>(i));
        end_edit(s);
        return nullptr;
    }
    if (m == "Field_select") {
        s.selection = engine::Selection{f.start, f.after()};
        s.clamp_selection();
        // Tells Document_complete that the selection is no longer the user's own.
        selection_moved = true;
        return nullptr;
    }
    // Field_setCode
    auto code = arg_str(call, 2);
    if (!code) return fail(code.error());
    take_undo(s);
    // The code lives in the start mark of the field, so only that object changes; the content
    // between the marks stays as it is.
    auto p = s.doc.para_mut(f.start.story, f.start.path);
    if (!p) return fail(p.error().message());
    auto* start = (*p)->object_at_mut(f.start.off);
    auto* mark = start ? start->as<doc::para::obj::FieldStart>() : nullptr;
    if (!mark) return fail("the field's start was not found");
    // Stored with the prefix: "ITEM x" becomes "ADDIN ZOTERO_ITEM x", which zotero_code strips
    // again when fields are listed.
    mark->instr = fields::stored_code(*code);
    (*p)->touch();
    end_edit(s);
    return nullptr;
}

}  // namespace quirewell::zotero::bridge
