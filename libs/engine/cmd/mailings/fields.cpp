/*
 * Reads mail-merge instructions, plain text such as MERGEFIELD City or IF { MERGEFIELD City } =
 * "Bath" "yes" "no", and works out what they show for one record of s.merge. placeholder tells
 * whether an instruction belongs to the mail merge and what it shows without a preview; act
 * resolves it against a record through value, condition, address_block and greeting. insert_field
 * puts a field into the document and then calls refresh, which walks the body, headers and footers
 * and rewrites the shown results from the preview flag and the current record. Record indexes are
 * zero-based, and one past the end of the list reads as empty cells.
 */
#include "engine/cmd/mailings/fields.hpp"

#include <charconv>
#include <cmath>

#include <nlohmann/json.hpp>

#include "base/ascii.hpp"
#include "base/try.hpp"
#include "base/white_space.hpp"
#include "doc/model/document.hpp"
#include "doc/model/inline_object.hpp"
#include "doc/model/paragraph.hpp"
#include "engine/cmd/mailings/fields_internal.hpp"
#include "engine/cmd/mailings/merge_tables.hpp"
#include "engine/cmd/mailings/value_format.hpp"
#include "engine/cmd/target.hpp"
#include "engine/cmd/text_edit.hpp"
#include "engine/session.hpp"

namespace quirewell::engine::cmd::mailings {

namespace {

std::string upper_ascii(std::string_view t) {
    std::string out(t);
    for (char& c : out) c = static_cast<char>(base::ascii_upper(c));
    return out;
}

// The result is a view into the text passed in, so that text must outlive it. Blank text gives an
// empty word.
std::string_view first_word(std::string_view t) {
    t = base::trim_white_space(t);
    std::size_t n = 0;
    while (n < t.size() && !base::is_white_space(static_cast<unsigned char>(t[n]))) ++n;
    return t.substr(0, n);
}

// Gives a number when the whole trimmed text is one: " +5 " gives 5, while "", "12 km" and "1,000"
// give none, and condition then compares as text.
std::optional<double> number_of(std::string_view t) {
    t = base::trim_white_space(t);
    // from_chars accepts a minus sign but no leading plus, so the plus comes off first.
    if (t.starts_with('+')) t.remove_prefix(1);
    if (t.empty()) return std::nullopt;
    double d = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), d);
    if (ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
    return d;
}

// The map must be one built by address_map, which writes null for a key without a column.
// operator[] on a const Json cannot add a missing key, so asking for a key outside that set is
// undefined behaviour.
std::optional<std::string> mapped(const Json& map, const char* key) {
    const auto& v = map[key];
    if (v.is_string()) return v.get<std::string>();
    return std::nullopt;
}

// Empty parts are passed over together with their separator: "", "Ann" and "Lee" joined by a space
// give "Ann Lee", and nothing but empty parts gives "".
std::string join_nonempty(const std::vector<std::string>& parts, std::string_view sep) {
    std::string out;
    for (const auto& p : parts) {
        if (p.empty()) continue;
        if (!out.empty()) out += sep;
        out += p;
    }
    return out;
}

std::string part_value(const Session& s, const Json& map, const char* key, std::size_t record) {
    auto f = mapped(map, key);
    return f ? value(s, record, *f) : std::string();
}

}  // namespace

// The name may be quoted or bare: MERGEFIELD "First Name" \b x gives First Name, and MERGEFIELD
// City \b x gives City. This keyword has to be in capitals, whereas the other instruction words
// are matched in either case.
std::optional<std::string> mergefield_name(std::string_view instruction) {
    std::string_view t = base::trim_white_space(instruction);
    if (!t.starts_with("MERGEFIELD")) return std::nullopt;
    // Ten is the length of MERGEFIELD.
    t = base::trim_white_space(t.substr(10));
    if (t.starts_with('"')) {
        t.remove_prefix(1);
        // Without a closing quote, find gives npos and the rest of the instruction is taken as the
        // name.
        return std::string(t.substr(0, t.find('"')));
    }
    return std::string(first_word(t));
}

// Must accept the same instructions as act, because refresh asks here first and calls act for what
// passes. An empty string is a real answer, a merge field that shows nothing, so callers test the
// optional and not the text.
std::optional<std::string> placeholder(std::string_view instruction) {
    if (auto name = mergefield_name(instruction)) return "\u00AB" + *name + "\u00BB";
    const std::string word = upper_ascii(first_word(instruction));
    if (word == "IF") {
        // An IF that mentions no MERGEFIELD does not depend on the record, so it is not claimed
        // and keeps the result it has.
        if (instruction.find("MERGEFIELD") != std::string_view::npos) return std::string();
        return std::nullopt;
    }
    if (word == "NEXT" || word == "NEXTIF" || word == "SKIPIF" || word == "MERGEREC") return std::string();
    if (word == "ADDRESSBLOCK") return std::string("\u00ABAddressBlock\u00BB");
    if (word == "GREETINGLINE") return std::string("\u00ABGreetingLine\u00BB");
    return std::nullopt;
}

// Unquoted, a name such as First Name would be read back by mergefield_name as First.
std::string quote(std::string_view name) {
    if (name.find(' ') != std::string_view::npos) return "\"" + std::string(name) + "\"";
    return std::string(name);
}

Json address_map(const std::vector<std::string>& fields) {
    static const std::vector<std::pair<const char*, std::vector<std::string_view>>> kKeys = {
        {"firstName", {"FirstName", "First", "GivenName"}},
        {"lastName", {"LastName", "Last", "Surname", "FamilyName"}},
        {"company", {"Company", "Organization", "CompanyName"}},
        {"address", {"Address", "AddressLine1", "Address1", "Street"}},
        {"city", {"City", "Town"}},
        {"state", {"State", "Province", "Region"}},
        {"postal", {"PostalCode", "ZIP", "ZipCode", "Postcode"}},
        {"country", {"Country"}},
        {"title", {"Title", "CourtesyTitle"}},
    };
    Json out = Json::object();
    for (const auto& [key, synonyms] : kKeys) {
        auto f = match_column(fields, synonyms);
        // A key without a column is written as null rather than left out, since mapped reads the
        // keys without looking whether they exist.
        out[key] = f ? Json(*f) : Json(nullptr);
    }
    return out;
}

// The first column whose name matches wins, so a later column of the same name is not read. A
// record past the list, an unknown field and a row shorter than the field list all give ""; the
// merge relies on the first of these to blank fields that have run out of records.
std::string value(const Session& s, std::size_t record, std::string_view field) {
    const auto& m = s.merge;
    if (record >= m.records.size()) return {};
    const std::vector<std::string>& row = m.records[record];
    for (std::size_t i = 0; i < m.fields.size(); ++i)
        if (base::ascii_iequal(m.fields[i], field)) return i < row.size() ? row[i] : std::string();
    return {};
}

// Built from the inside out so that gaps close up: city Bath, no state and postal code BA1 give
// the line "Bath, BA1", and without the city the line is "BA1". A line with nothing in it is
// dropped instead of leaving a blank one.
std::string address_block(const Session& s, std::size_t record) {
    const Json map = address_map(s.merge.fields);
    auto v = [&](const char* key) { return part_value(s, map, key, record); };
    const std::string name = join_nonempty({v("title"), v("firstName"), v("lastName")}, " ");
    const std::string region = join_nonempty({v("state"), v("postal")}, " ");
    const std::string city = join_nonempty({v("city"), region}, ", ");
    return join_nonempty({name, v("company"), v("address"), city, v("country")}, "\n");
}

std::string greeting(const Session& s, std::size_t record) {
    const Json map = address_map(s.merge.fields);
    const std::string name =
        join_nonempty({part_value(s, map, "firstName", record), part_value(s, map, "lastName", record)}, " ");
    return name.empty() ? std::string("Dear Sir or Madam,") : "Dear " + name + ",";
}

// Takes the field name from between the first braces, the operator from right after the closing
// brace, and the rest from the quoted texts. The returned texts start after the compared value, so
// for an IF index 0 is the text when it holds and index 1 the text when it does not.
std::pair<bool, std::vector<std::string>> condition(const Session& s, std::string_view instruction,
                                                    std::size_t record) {
    std::string field;
    if (const std::size_t open = instruction.find('{'); open != std::string_view::npos) {
        std::string_view inner = instruction.substr(open + 1);
        inner = inner.substr(0, inner.find('}'));
        field = mergefield_name(inner).value_or(std::string());
    }
    std::string_view rest;
    if (const std::size_t close = instruction.find('}'); close != std::string_view::npos)
        rest = base::trim_white_space_start(instruction.substr(close + 1));
    std::size_t n = 0;
    while (n < rest.size() && (rest[n] == '<' || rest[n] == '=' || rest[n] == '>')) ++n;
    const std::string_view op = rest.substr(0, n);
    std::vector<std::string_view> pieces;
    // Splitting at the quote characters puts quoted texts at odd indexes. For = "5" "yes" "no" the
    // pieces are [= ], [5], [ ], [yes], [ ], [no] and an empty tail, so piece 1 is the compared
    // value and pieces 3 and 5 are the texts.
    for (std::size_t from = 0;;) {
        const std::size_t q = rest.find('"', from);
        pieces.push_back(rest.substr(from, q == std::string_view::npos ? std::string_view::npos : q - from));
        if (q == std::string_view::npos) break;
        from = q + 1;
    }
    const std::string compare = pieces.size() > 1 ? std::string(pieces[1]) : std::string();
    std::vector<std::string> texts;
    for (std::size_t i = 3; i < pieces.size(); i += 2) texts.emplace_back(pieces[i]);

    const std::string cell_text = field.empty() ? std::string() : value(s, record, field);
    int order = 0;
    bool unordered = false;
    const auto a = number_of(cell_text), b = number_of(compare);
    // Numbers are compared as numbers when both sides parse, so 10 is greater than 9, which the
    // text order would turn round.
    if (a && b) {
        // from_chars also reads "nan", which has no order against any number; then <> holds and
        // the other operators do not.
        if (std::isnan(*a) || std::isnan(*b))
            unordered = true;
        else
            order = *a < *b ? -1 : *a > *b ? 1 : 0;
    } else {
        // The text comparison goes by bytes, so Bath and bath differ.
        const int c = cell_text.compare(compare);
        order = c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    // An operator that is none of the five named below, "=" among them, is treated as a test for
    // equality.
    bool holds = false;
    if (op == ">")
        holds = !unordered && order > 0;
    else if (op == "<")
        holds = !unordered && order < 0;
    else if (op == "<>")
        holds = unordered || order != 0;
    else if (op == "<=")
        holds = !unordered && order <= 0;
    else if (op == ">=")
        holds = !unordered && order >= 0;
    else
        holds = !unordered && order == 0;
    return {holds, std::move(texts)};
}

// No value means the instruction is not a mail-merge one and the field is to be left alone. An
// empty MergeText means the opposite: the field is handled and shows nothing, as for a NEXTIF or
// SKIPIF that does not hold.
MergeAction act(const Session& s, std::string_view instruction, std::size_t record) {
    const std::string_view t = base::trim_white_space(instruction);
    // The field's own \@, \#, \*, \b and \f switches are what the file asks the value to show as;
    // shown bare, a merged date or amount would be the wrong text.
    if (auto name = mergefield_name(t)) return MergeText{formatted_value(t, value(s, record, *name))};
    const std::string_view w = first_word(t);
    // The words known below run from IF, with 2 letters, to ADDRESSBLOCK and GREETINGLINE, with
    // 12, so other lengths need no copy in capitals.
    if (w.size() < 2 || w.size() > 12) return std::nullopt;
    const std::string word = upper_ascii(w);
    if (word == "IF") {
        if (t.find("MERGEFIELD") == std::string_view::npos) return std::nullopt;
        auto [holds, texts] = condition(s, t, record);
        const std::size_t i = holds ? 0 : 1;
        // A missing text counts as empty, so an IF written without its last text shows nothing
        // when the comparison fails.
        return MergeText{i < texts.size() ? texts[i] : std::string()};
    }
    if (word == "NEXT") return MergeNext{};
    if (word == "NEXTIF") {
        if (condition(s, t, record).first) return MergeNext{};
        return MergeText{};
    }
    if (word == "SKIPIF") {
        if (condition(s, t, record).first) return MergeSkip{};
        return MergeText{};
    }
    // Users count records from one, so index 0 shows as 1.
    if (word == "MERGEREC") return MergeText{std::to_string(record + 1)};
    if (word == "ADDRESSBLOCK") return MergeText{address_block(s, record)};
    if (word == "GREETINGLINE") return MergeText{greeting(s, record)};
    return std::nullopt;
}

// The caret lands after the new field, and the closing refresh replaces the given text at once
// when a preview is on.
CmdResult insert_field(Session& s, const std::string& instruction, const std::string& shown) {
    // Read before the selection is deleted, so the field takes the formatting that typing would
    // have had there.
    doc::props::CharProps props = s.typing_props_at();
    const doc::Pos at = QW_TRY(delete_selection(s));
    // The typing properties may carry an insertion mark from the text around; it is cleared so
    // that the field bears a revision of its own or none.
    props.ins.reset();
    // While changes are tracked the field is a tracked insertion like typed text: put in plain,
    // rejecting the changes would keep it.
    if (s.doc.settings.trackChanges) props.ins = new_revision(s, doc::RevisionKind::insert);
    doc::para::obj::Field field;
    field.instr = instruction;
    field.result = shown;
    auto after = s.doc.insert_object(at, std::move(field), props);
    if (!after) return std::unexpected(CmdError::from(after.error()));
    s.selection = Selection::caret(*after);
    refresh(s);
    return sel_result(s);
}

std::vector<std::uint32_t> header_footer_ids(const doc::Document& d) {
    std::vector<std::uint32_t> out;
    for (const auto& [id, part] : d.parts)
        if (part.kind == doc::PartKind::header || part.kind == doc::PartKind::footer) out.push_back(id);
    return out;
}

// Without a preview the fields go back to their placeholders. With one, they show the current
// record, and a NEXT moves on to the following record for the fields after it.
void refresh(Session& s) {
    const bool preview = s.merge.preview && !s.merge.records.empty();
    const std::size_t count = s.merge.records.size();
    std::vector<doc::StoryRef> stories{doc::StoryRef::Body()};
    for (const std::uint32_t id : header_footer_ids(s.doc)) stories.push_back(doc::StoryRef::Part(id));
    for (const auto story : stories) {
        // Starts again for the body and for each header and footer, so a NEXT in one of them does
        // not shift the records shown in the others.
        std::size_t cursor = s.merge.current;
        for (const auto& path : s.doc.para_paths(story)) {
            const auto* p = s.doc.para(story, path);
            if (!p) continue;
            // Results are gathered from the read-only paragraph first, so that a paragraph without
            // merge fields is not opened for editing. The object indexes stay valid because
            // nothing is added or removed in between.
            std::vector<std::pair<std::size_t, std::string>> results;
            for (std::size_t i = 0; i < p->objects.size(); ++i) {
                const auto* f = p->objects[i].as<doc::para::obj::Field>();
                if (!f) continue;
                auto shown = placeholder(f->instr);
                if (!shown) continue;
                if (preview) {
                    const MergeAction a = act(s, f->instr, cursor);
                    // Clears the placeholder, so a NEXT, or a SKIPIF that holds, shows as empty in
                    // the preview.
                    shown = std::string();
                    if (a && std::holds_alternative<MergeText>(*a)) {
                        shown = std::get<MergeText>(*a).text;
                    } else if (a && std::holds_alternative<MergeNext>(*a)) {
                        // Stops at the record count, which is no record: fields after a NEXT on
                        // the last record show empty cells and do not repeat that record.
                        cursor = std::min(cursor + 1, count);
                    }
                }
                results.emplace_back(i, std::move(*shown));
            }
            if (results.empty()) continue;
            auto edit = s.doc.para_mut(story, path);
            if (!edit) continue;
            for (auto& [i, text] : results)
                if (auto* f = (*edit)->objects[i].as<doc::para::obj::Field>()) f->result = std::move(text);
            (*edit)->touch();
        }
    }
    ++s.edit_generation;
    s.dirty = true;
}

}  // namespace quirewell::engine::cmd::mailings
