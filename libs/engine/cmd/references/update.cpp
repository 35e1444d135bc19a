#include "engine/cmd/references/update.hpp"

#include <algorithm>
#include <array>
#include <map>

#include <nlohmann/json.hpp>

#include "base/ascii.hpp"
#include "base/try.hpp"
#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "doc/edit/fragment.hpp"
#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "doc/model/inline_object.hpp"
#include "doc/model/paragraph.hpp"
#include "doc/text/unicode.hpp"
#include "engine/cmd/citations/update.hpp"
#include "engine/cmd/fields/fields.hpp"
#include "engine/cmd/insert/date_format.hpp"
#include "engine/cmd/insert/date_format_internal.hpp"
#include "engine/cmd/para/para.hpp"
#include "engine/cmd/references/field_code.hpp"
#include "engine/cmd/references/numbers.hpp"
#include "engine/cmd/references/toc.hpp"
#include "engine/cmd/table/data.hpp"
#include "engine/cmd/target.hpp"
#include "engine/services.hpp"
#include "engine/session.hpp"
#include "layout/fields.hpp"
#include "layout/page/records.hpp"
#include "layout/styleref.hpp"

namespace quirewell::engine::cmd::references {

namespace obj = doc::para::obj;

namespace {

// (object index, new result). A result equal to the stored one is left out, so that a paragraph
// whose fields show what they showed keeps its change stamp and its laid-out lines: writing
// every result anew made Update Field on a 315-page document with 600 fields and its table of
// contents take 30.7 ms instead of 23.2 ms (+32 %, bench FieldUpdate300Pages), the window's next
// layout included.
using Results = std::vector<std::pair<std::size_t, std::string>>;

std::uint32_t saturating_next(std::uint32_t v) { return v == UINT32_MAX ? v : v + 1; }

// Writes the new results into the paragraph's fields and gives it a new change stamp.
std::expected<void, CmdError> write_results(Session& s, const doc::Path& path, const Results& results) {
    if (results.empty()) return {};
    doc::para::Paragraph* p = QW_TRY(doc_ok(s.doc.para_mut(doc::StoryRef::Body(), path)));
    for (const auto& [k, result] : results)
        if (k < p->objects.size())
            if (auto* f = p->objects[k].as<obj::Field>()) f->result = result;
    p->touch();
    return {};
}

// The numeric value of a switch, when it has one that reads as a number up to `max`.
std::optional<std::uint64_t> switch_number(const FieldCode& code, char32_t letter, std::uint64_t max) {
    const auto* sw = first_switch(code, letter);
    if (!sw || !sw->second) return std::nullopt;
    return read_unsigned(*sw->second, max);
}

// The second word of the instruction, words being parted by white space.
std::string_view second_word(std::string_view instr) {
    std::string_view rest = instr;
    for (int word = 0; word < 2; ++word) {
        rest = base::trim_start_if(rest, base::is_white_space);
        std::size_t n = 0;
        while (n < rest.size()) {
            const auto d = base::utf8::decode(rest, n);
            if (base::is_white_space(d.cp)) break;
            n += d.len;
        }
        if (word == 1) return rest.substr(0, n);
        rest.remove_prefix(n);
    }
    return {};
}

// Reads `n` decimal digits at `at`.
std::optional<int32_t> digits(std::string_view text, std::size_t& at, std::size_t n) {
    if (at + n > text.size()) return std::nullopt;
    int32_t v = 0;
    for (std::size_t k = 0; k < n; ++k) {
        const char c = text[at + k];
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
    }
    at += n;
    return v;
}

// The picture filled in from a date the document's properties record, a W3C date and time as
// files carry them ("2010-06-16", "2010-06-16T08:53:00Z", a fraction of a second and a zone of
// "Z" or "+hh:mm" / "-hh:mm" allowed): one with a zone in the local time zone, as every date in
// the text; one without as it stands. None when the text is no such date.
std::optional<std::string> property_date(std::string_view picture, std::string_view text) {
    text = base::trim_white_space(text);
    std::size_t at = 0;
    const auto year = digits(text, at, 4);
    if (!year || at >= text.size() || text[at++] != '-') return std::nullopt;
    const auto month = digits(text, at, 2);
    if (!month || at >= text.size() || text[at++] != '-') return std::nullopt;
    const auto day = digits(text, at, 2);
    if (!day || *month < 1 || *month > 12 || *day < 1 || *day > 31) return std::nullopt;
    int32_t hour = 0, minute = 0, second = 0;
    if (at < text.size()) {
        if (text[at] != 'T' && text[at] != 't' && text[at] != ' ') return std::nullopt;
        ++at;
        const auto h = digits(text, at, 2);
        if (!h || at >= text.size() || text[at++] != ':') return std::nullopt;
        const auto m = digits(text, at, 2);
        if (!m) return std::nullopt;
        hour = *h, minute = *m;
        if (at < text.size() && text[at] == ':') {
            ++at;
            const auto sec = digits(text, at, 2);
            if (!sec) return std::nullopt;
            second = *sec;
            if (at < text.size() && text[at] == '.') {
                ++at;
                const std::size_t from = at;
                while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
                if (at == from) return std::nullopt;
            }
        }
        if (hour > 23 || minute > 59 || second > 60) return std::nullopt;
    }
    const int64_t days = insert::detail::days_from_civil(*year, *month, *day);
    if (at == text.size())
        return insert::format_date_parts(picture, *year, *month, *day, hour, minute, std::min(second, 59), days);
    int64_t offset = 0;
    if (text[at] == 'Z' || text[at] == 'z') {
        ++at;
    } else if (text[at] == '+' || text[at] == '-') {
        const int64_t sign = text[at++] == '-' ? -1 : 1;
        const auto oh = digits(text, at, 2);
        if (!oh || at >= text.size() || text[at++] != ':') return std::nullopt;
        const auto om = digits(text, at, 2);
        if (!om || *oh > 23 || *om > 59) return std::nullopt;
        offset = sign * (int64_t{*oh} * 3600 + int64_t{*om} * 60);
    }
    if (at != text.size()) return std::nullopt;
    return insert::format_date_at(picture, days * 86400 + hour * 3600 + minute * 60 + second - offset);
}

// The text with the case its instruction asks for: the first `\*` switch naming Upper, Lower,
// FirstCap (the first letter upper-cased) or Caps (the first letter of every word), in any case
// of its letters; the text as it is without one.
std::string with_case_switch(std::string_view instr, std::string text) {
    for (const auto& [letter, value] : FieldCode::parse(instr).switches) {
        if (letter != U'*' || !value) continue;
        const std::string name = base::ascii_lower(*value);
        if (name == "upper") return doc::unicode::to_upper(text);
        if (name == "lower") return doc::unicode::to_lower(text);
        if (name != "firstcap" && name != "caps") continue;
        std::string out;
        bool word_start = true, first = true;
        for (std::size_t i = 0; i < text.size();) {
            const auto d = base::utf8::decode(text, i);
            const bool letter_here = doc::unicode::is_alphabetic(d.cp);
            if (letter_here && word_start && (first || name == "caps")) {
                doc::unicode::append_upper(out, d.cp);
                first = false;
            } else {
                out.append(text, i, d.len);
            }
            if (letter_here) first = false;
            word_start = base::is_white_space(d.cp);
            i += d.len;
        }
        return out;
    }
    return text;
}

}  // namespace

std::string seq_format(std::string_view name) {
    if (name == "roman" || name == "lowerRoman") return "roman";
    if (name == "ROMAN" || name == "upperRoman") return "ROMAN";
    if (name == "alphabetic" || name == "lowerLetter") return "alphabetic";
    if (name == "ALPHABETIC" || name == "upperLetter") return "ALPHABETIC";
    return "ARABIC";
}

std::optional<std::string> date_picture(std::string_view instr) {
    const std::size_t at = instr.find("\\@");
    if (at == std::string_view::npos) return std::nullopt;
    std::string_view rest = base::trim_start_if(instr.substr(at + 2), base::is_white_space);
    std::string_view picture;
    if (rest.starts_with('"')) {
        rest.remove_prefix(1);
        picture = rest.substr(0, rest.find('"'));
    } else {
        std::size_t n = 0;
        while (n < rest.size()) {
            const auto d = base::utf8::decode(rest, n);
            if (base::is_white_space(d.cp)) break;
            n += d.len;
        }
        picture = rest.substr(0, n);
    }
    if (picture.empty()) return std::nullopt;
    return std::string(picture);
}

namespace {

// The text of the bookmark whose start mark is at `start`.
std::optional<std::string> bookmark_text_from(const doc::Document& d, std::string_view name, const doc::Pos& start) {
    const doc::para::Paragraph* p = d.para(start.story, start.path);
    if (!p) return std::nullopt;
    std::size_t end = p->text.size();
    for (const auto& placed : doc::para::placed_objects(*p))
        if (const auto* e = placed.object->as<obj::BookmarkEnd>(); e && e->name == name && placed.offset > start.off) {
            end = placed.offset;
            break;
        }
    const doc::Document part = d.copy_range(start, doc::Pos{start.story, start.path, end}).to_document();
    return std::string(base::trim_white_space(part.story_text(doc::StoryRef::Body(), false)));
}

}  // namespace

std::optional<std::string> bookmark_text(const doc::Document& d, std::string_view name) {
    for (const auto& [bookmark, start] : d.bookmarks(d.body))
        if (bookmark == name) return bookmark_text_from(d, name, start);
    return std::nullopt;
}

std::expected<void, CmdError> update_seq(Session& s) {
    std::map<std::string, std::pair<std::uint32_t, std::uint32_t>> sequences;  // identifier → (count, heading mark)
    std::array<std::uint32_t, 9> headings{};
    std::optional<layout::StyleIndex> index;
    for (const doc::Path& path : s.doc.para_paths(doc::StoryRef::Body())) {
        const doc::para::Paragraph* p = s.doc.para(doc::StoryRef::Body(), path);
        if (!p) continue;
        if (auto level = heading_style_level(*p->props)) headings[*level - 1] = saturating_next(headings[*level - 1]);
        Results results;
        for (std::size_t k = 0; k < p->objects.size(); ++k) {
            const auto* f = p->objects[k].as<obj::Field>();
            if (!f || f->locked) continue;
            const FieldCode code = FieldCode::parse(f->instr);
            if (code.name == "STYLEREF") {
                if (!index) index = layout::StyleIndex::build(s.doc);
                if (auto it = index->by_path.find(path); it != index->by_path.end()) {
                    std::string result = with_case_switch(
                        f->instr, index->eval(f->instr, layout::StylePos{.kind = layout::StylePos::Kind::At,
                                                                         .index = it->second}));
                    if (result != f->result) results.emplace_back(k, std::move(result));
                }
                continue;
            }
            if (code.name != "SEQ" || code.args.empty()) continue;
            auto& [count, mark] = sequences[code.args[0]];
            if (auto level = switch_number(code, U's', UINT64_MAX); level && *level >= 1 && *level <= 9)
                if (mark != headings[*level - 1]) {
                    count = 0;
                    mark = headings[*level - 1];
                }
            if (auto restart = switch_number(code, U'r', UINT32_MAX))
                count = static_cast<std::uint32_t>(*restart);
            else if (!has_switch(code, U'c'))
                count = saturating_next(count);
            const doc::NumFormat format = layout::format_switch(f->instr).value_or(doc::NumFormat::decimal);
            std::string result = has_switch(code, U'h') ? std::string() : format.format(count);
            if (result != f->result) results.emplace_back(k, std::move(result));
        }
        QW_TRY(write_results(s, path, results));
    }
    return {};
}

std::expected<void, CmdError> update_fields(Session& s) {
    QW_TRY(update_seq(s));
    // The pages below are those of the numbers just written.
    ++s.edit_generation;
    s.dirty = true;
    // The first start mark of each bookmark name, read once for all REF fields.
    std::optional<std::map<std::string, doc::Pos, std::less<>>> starts;
    auto ref_text = [&](std::string_view name) -> std::optional<std::string> {
        if (!starts) {
            starts.emplace();
            for (auto& [bookmark, at] : s.doc.bookmarks(s.doc.body)) starts->try_emplace(std::move(bookmark), at);
        }
        const auto it = starts->find(name);
        return it == starts->end() ? std::nullopt : bookmark_text_from(s.doc, name, it->second);
    };
    // The pages of the bookmarks, before any result below changes the text; the layout is
    // taken only when some field asks for a page.
    std::map<std::string, std::uint32_t> pages;
    const std::vector<doc::Path> paths = s.doc.para_paths(doc::StoryRef::Body());
    const bool asks_pages = std::any_of(paths.begin(), paths.end(), [&](const doc::Path& path) {
        const doc::para::Paragraph* p = s.doc.para(doc::StoryRef::Body(), path);
        return p && std::any_of(p->objects.begin(), p->objects.end(), [](const doc::para::InlineObject& o) {
                   const auto* f = o.as<obj::Field>();
                   return f && !f->locked && layout::field_name(f->instr) == "PAGEREF";
               });
    });
    if (asks_pages) {
        const auto laid = s.layout();
        std::size_t hint = 0;
        for (const auto& [name, at] : s.doc.bookmarks(s.doc.body))
            if (!pages.contains(name))
                pages.emplace(name, laid_page_number(s, laid.get(), shown_from(s.doc, at), hint));
    }
    std::optional<std::size_t> words;
    for (const doc::Path& path : paths) {
        const doc::para::Paragraph* p = s.doc.para(doc::StoryRef::Body(), path);
        if (!p) continue;
        Results results;
        for (std::size_t k = 0; k < p->objects.size(); ++k) {
            const auto* f = p->objects[k].as<obj::Field>();
            if (!f || f->locked) continue;
            const std::string name = layout::field_name(f->instr);
            std::optional<std::string> result;
            if (name == "REF") {
                result = ref_text(second_word(f->instr));
            } else if (name == "PAGEREF") {
                if (auto it = pages.find(std::string(second_word(f->instr))); it != pages.end())
                    result = std::to_string(it->second);
            } else if (name == "DATE" || name == "TIME" || name == "SAVEDATE" || name == "PRINTDATE" ||
                       name == "CREATEDATE") {
                const std::string picture = date_picture(f->instr).value_or(name == "TIME" ? "h:mm am/pm" : "M/d/yyyy");
                // CREATEDATE, SAVEDATE and PRINTDATE show when the document was made, last saved
                // and last printed: the current moment in their place would overwrite those dates
                // with today's, and a save would keep the wrong one. The dates the properties
                // record are shown (the current moment while there is none, as for a document
                // not saved yet); the date of the last printing is recorded nowhere but in the
                // field itself, which keeps it.
                if (name == "PRINTDATE") continue;
                const std::string& recorded = name == "CREATEDATE" ? s.doc.core.created
                                              : name == "SAVEDATE" ? s.doc.core.modified
                                                                   : std::string();
                std::optional<std::string> shown;
                if (!recorded.empty()) shown = property_date(picture, recorded);
                result = shown ? std::move(*shown) : insert::format_date(picture);
            } else if (name == "TITLE") {
                result = s.doc.core.title;
            } else if (name == "AUTHOR") {
                result = s.doc.core.creator;
            } else if (name == "NUMWORDS") {
                if (!words) words = s.doc.story_zuva_count(doc::StoryRef::Body());
                result = std::to_string(*words);
            } else if (const auto cell = path.cell(); cell && table::plain_formula(base::ascii_upper(f->instr))) {
                // A formula of a table cell sums (or averages, …) its neighbours as they read now;
                // any other (a file's "=A1*2", "=SUM(BELOW)") keeps the result it has, which
                // working it out as a sum of the cells above would make wrong.
                if (auto shown = table::formula_result(s, doc::StoryRef::Body(), *cell, path, f->instr))
                    result = std::move(*shown);
            }
            // The case switches of the instruction (`\* Upper` and the like) shape the new text too:
            // left out, an update would turn an author or title that a file shows in capitals
            // into the mixed case of the property.
            if (result) result = with_case_switch(f->instr, std::move(*result));
            if (result && *result != f->result) results.emplace_back(k, std::move(*result));
        }
        QW_TRY(write_results(s, path, results));
    }
    QW_TRY(citations::refresh_citations(s));
    QW_TRY(citations::update_generated(s));
    return regenerate_toc(s, kKeepLeader);
}

CmdResult add_text(Session& s, const Json& args) {
    std::uint64_t level = 0;
    if (args.is_object())
        if (auto it = args.find("level"); it != args.end())
            if (auto n = json_count(*it)) level = std::min<std::uint64_t>(*n, 9);
    const auto outline = static_cast<std::uint8_t>(level == 0 ? 9 : level - 1);
    return para::fmt(s, [&](doc::props::ParaProps& p) { p.outlineLevel = outline; });
}

CmdResult update_fields_command(Session& s, const Json&) {
    QW_TRY(update_fields(s));
    QW_TRY(fields::show_results(s));
    return sel_result(s);
}

}  // namespace quirewell::engine::cmd::references
