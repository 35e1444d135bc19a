/*
 * Carries out the mail-merge commands on the session's merge state, s.merge, and on the fields of
 * the document. The insert commands compose an instruction text and hand it to insert_field; the
 * texts must keep the form that mergefield_name and condition read back. The commands that switch
 * the preview or move to another record change s.merge first and then have the fields redrawn by
 * refresh, directly or through step. Record numbers in the replies count from one, while
 * s.merge.current counts from zero.
 */
#include "engine/cmd/mailings/handlers.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "base/ascii.hpp"
#include "base/try.hpp"
#include "base/white_space.hpp"
#include "doc/model/document.hpp"
#include "doc/model/inline_object.hpp"
#include "doc/model/paragraph.hpp"
#include "engine/cmd/mailings/fields.hpp"
#include "engine/cmd/mailings/fields_internal.hpp"
#include "engine/cmd/mailings/merge.hpp"
#include "engine/cmd/mailings/merge_tables.hpp"
#include "engine/cmd/mailings/recipients.hpp"
#include "engine/p.hpp"
#include "engine/session.hpp"
#include "engine/text/unicode.hpp"

namespace quirewell::engine::cmd::mailings {

namespace {

// Stands in an empty object for arguments that are not an object, so the caller can use find
// without a check. The object is static because a reference to it is returned.
const Json& merge_args(const Json& args) {
    static const Json empty = Json::object();
    return args.is_object() ? args : empty;
}

std::optional<std::string> merge_string(const Json& args, const char* key) {
    auto v = p::str(args, key);
    return v ? std::optional<std::string>(*v) : std::nullopt;
}

CmdError needs_string(const char* key) {
    return CmdError::bad_params(std::string("`") + key + "` (string) is required");
}

// Quotes even an empty text, unlike quote. condition finds the texts by counting quote characters,
// so an empty value left unquoted would make the following text the compared value.
std::string in_quotes(const std::string& t) { return "\"" + t + "\""; }

}  // namespace

// The kind is stored trimmed and in lower case, so later comparisons such as the one with
// "directory" can be exact. An unknown kind is refused before the state changes.
CmdResult start(Session& s, const Json& args) {
    // The trimmed view points into a temporary string that lives until the end of this statement,
    // by when kind holds its own copy.
    std::string kind = base::ascii_lower(base::trim_white_space(merge_string(args, "kind").value_or("letters")));
    static constexpr std::string_view kKinds[] = {"letters", "emails", "envelopes", "labels", "directory", "normal"};
    if (std::find(std::begin(kKinds), std::end(kKinds), kind) == std::end(kKinds))
        return std::unexpected(
            CmdError::bad_params("`kind` must be one of letters, emails, envelopes, labels, directory, normal"));
    s.merge.kind = kind;
    return Json{{"kind", kind}};
}

// Works two ways: with a rows array it replaces the list, and without one it reports the list and
// changes nothing itself.
CmdResult edit_recipients(Session& s, const Json& args) {
    const Json& a = merge_args(args);
    if (auto rows = a.find("rows"); rows != a.end() && rows->is_array()) {
        // Copied out and put back around the call to recipients, so that the filter rules and sort
        // order survive a change of the rows whatever that call does to them.
        const auto rules = s.merge.rules;
        const auto sort = s.merge.sort;
        // Passes on the rows and fields alone, so other arguments of this command do not reach
        // recipients.
        Json call{{"rows", *rows}};
        if (auto f = a.find("fields"); f != a.end()) call["fields"] = *f;
        QW_TRY(recipients(s, call));
        s.merge.rules = rules;
        s.merge.sort = sort;
        // Has to follow the restore, since it works from the rules and sort in s.merge. In the
        // reply, "records" counts the records in use and "of" the whole list.
        apply_filter(s);
        return Json{{"fields", s.merge.fields}, {"records", s.merge.records.size()}, {"of", s.merge.all.size()}};
    }
    const Json filter = filter_result(s);
    Json rows = Json::array();
    // Sends the whole list, not the filtered records, so that filtered-out rows can be edited too.
    for (const auto& r : s.merge.all) rows.push_back(r);
    return Json{{"headers", s.merge.fields},
                {"rows", std::move(rows)},
                {"records", s.merge.records.size()},
                {"rules", filter["rules"]},
                {"sort", filter["sort"]}};
}

CmdResult insert_merge_field(Session& s, const Json& args) {
    const auto field = merge_string(args, "field");
    if (!field) return std::unexpected(needs_string("field"));
    // Quotes go into the instruction but not into the shown text: First Name gives MERGEFIELD
    // "First Name" and shows «First Name», the same text placeholder makes from the instruction.
    return insert_field(s, "MERGEFIELD " + quote(*field), "\u00AB" + *field + "\u00BB");
}

CmdResult insert_address_block(Session& s, const Json&) {
    return insert_field(s, "ADDRESSBLOCK", "\u00ABAddressBlock\u00BB");
}

CmdResult insert_greeting_line(Session& s, const Json&) {
    return insert_field(s, "GREETINGLINE", "\u00ABGreetingLine\u00BB");
}

// Builds the rule in the form condition parses: rule IF, field City, value Bath, then Yes, else No
// gives IF { MERGEFIELD City } = "Bath" "Yes" "No". The comparison written is an equality. A rule
// that is not recognised is inserted as NEXT.
CmdResult insert_rule(Session& s, const Json& args) {
    const std::string rule = base::ascii_upper(merge_string(args, "rule").value_or("NEXT"));
    const std::string field = merge_string(args, "field").value_or("Field");
    const std::string value = merge_string(args, "value").value_or("");
    std::string instruction = "NEXT";
    if (rule == "SKIPIF" || rule == "NEXTIF") {
        instruction = rule + " { MERGEFIELD " + quote(field) + " } = " + in_quotes(value);
    } else if (rule == "IF") {
        instruction = "IF { MERGEFIELD " + quote(field) + " } = " + in_quotes(value) + " " +
                      in_quotes(merge_string(args, "then").value_or("")) + " " +
                      in_quotes(merge_string(args, "else").value_or(""));
    } else if (rule == "MERGEREC") {
        instruction = "MERGEREC";
    }
    // The shown text is empty, as placeholder has it for these rules.
    return insert_field(s, instruction, "");
}

CmdResult match_fields(Session& s, const Json&) {
    return Json{{"fields", s.merge.fields}, {"address", address_map(s.merge.fields)}};
}

CmdResult highlight_fields(Session& s, const Json& args) {
    // Without a value the flag is toggled. No field result depends on it, so no refresh is needed.
    s.merge.highlight = p::bool_(args, "value").value_or(!s.merge.highlight);
    return Json{{"value", s.merge.highlight}};
}

CmdResult preview(Session& s, const Json& args) {
    s.merge.preview = p::bool_(args, "value").value_or(!s.merge.preview);
    refresh(s);
    return Json{{"preview", s.merge.preview}, {"record", s.merge.current + 1}};
}

CmdResult next_record(Session& s, const Json&) { return step(s, +1); }
CmdResult previous_record(Session& s, const Json&) { return step(s, -1); }

// Searches the filtered records from the first one, not from the current one, for a cell that
// contains the text in any letter case. Empty text matches the first record that has a cell.
// Without a match the current record and the preview stay as they were.
CmdResult find_recipient(Session& s, const Json& args) {
    const auto text = merge_string(args, "text");
    if (!text) return std::unexpected(needs_string("text"));
    const std::string needle = unicode::to_lower(*text);
    for (std::size_t i = 0; i < s.merge.records.size(); ++i) {
        const auto& row = s.merge.records[i];
        for (const auto& c : row)
            if (unicode::to_lower(c).find(needle) != std::string::npos) {
                s.merge.current = i;
                s.merge.preview = true;
                refresh(s);
                return Json{{"record", i + 1}};
            }
    }
    return std::unexpected(CmdError::plain("no matching recipient"));
}

// Collects the MERGEFIELD names of the body, headers and footers, then reports those without a
// column in the list. The document and the merge state are only read.
CmdResult check_errors(Session& s, const Json&) {
    std::vector<std::string> names;
    std::vector<doc::StoryRef> stories{doc::StoryRef::Body()};
    for (const std::uint32_t id : header_footer_ids(s.doc)) stories.push_back(doc::StoryRef::Part(id));
    for (const auto story : stories)
        for (const auto& path : s.doc.para_paths(story))
            if (const auto* p = s.doc.para(story, path))
                for (const auto& o : p->objects)
                    if (const auto* f = o.as<doc::para::obj::Field>())
                        if (auto name = mergefield_name(f->instr);
                            name && std::find(names.begin(), names.end(), *name) == names.end())
                            names.push_back(*name);
    Json unknown = Json::array();
    // Column names are compared with ASCII case aside, as value does, so a name that would find
    // its cell is not reported.
    for (const auto& n : names)
        if (std::none_of(s.merge.fields.begin(), s.merge.fields.end(),
                         [&](const std::string& f) { return base::ascii_iequal(f, n); }))
            unknown.push_back(n);
    return Json{{"ok", unknown.empty()}, {"unknownFields", unknown}, {"records", s.merge.records.size()}};
}

}  // namespace quirewell::engine::cmd::mailings
