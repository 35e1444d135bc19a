#include "engine/cmd/index/entries.hpp"

#include <nlohmann/json.hpp>

#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "doc/model/document.hpp"
#include "doc/text/chars.hpp"
#include "engine/p.hpp"
#include "engine/session.hpp"

namespace quirewell::engine::cmd::index {

namespace {

namespace obj = doc::para::obj;

// Whether the character just before `at` (or from `at` on) is a letter or number.
bool alnum_before(std::string_view text, std::size_t at) {
    if (at == 0) return false;
    const std::size_t start = base::utf8::prev_boundary(text, at);
    return doc::chars::is_alphanumeric(base::utf8::decode(text, start).cp);
}
bool alnum_at(std::string_view text, std::size_t at) {
    return at < text.size() && doc::chars::is_alphanumeric(base::utf8::decode(text, at).cp);
}

// The offset just after the first whole-word occurrence of `needle`.
std::optional<std::size_t> first_word_match(std::string_view text, std::string_view needle) {
    std::size_t from = 0;
    while (from <= text.size()) {
        const std::size_t at = text.find(needle, from);
        if (at == std::string_view::npos) return std::nullopt;
        const std::size_t end = at + needle.size();
        if (!alnum_before(text, at) && !alnum_at(text, end)) return end;
        from = end;
    }
    return std::nullopt;
}

bool holds_instr(const doc::para::Paragraph& p, std::string_view instr) {
    for (const auto& o : p.objects)
        if (const auto* f = o.as<obj::Field>(); f && f->instr == instr) return true;
    return false;
}

bool generated_style(const doc::para::Paragraph& p) {
    if (!p.props->style) return false;
    const std::string& id = *p.props->style;
    return id.starts_with("TOC") || id == "ListEntry";
}

doc::para::InlineObject entry_object(std::string instr) {
    obj::Field f;
    f.instr = std::move(instr);
    return f;
}

}  // namespace

std::string clean(std::string_view text) {
    std::string kept;
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size() && count < 200;) {
        const auto d = base::utf8::decode(text, i);
        const std::size_t len = d.len ? d.len : 1;
        const char32_t c = d.cp;
        const bool drop = c == U'"' || c <= 0x1F || (c >= 0x7F && c <= 0x9F);
        if (!drop) {
            kept.append(text.substr(i, len));
            ++count;
        }
        i += len;
    }
    return std::string(base::trim_white_space(kept));
}

CmdResult mark_entry(Session& s, const Json& args) {
    const std::string entry = clean(std::string(p::str(args, "entry").value_or(s.selected_text())));
    if (entry.empty()) return std::unexpected(CmdError::bad_params("select a word or give `entry`"));
    std::string instr = "XE \"" + entry;
    if (auto sub = p::str(args, "subentry")) {
        const std::string cleaned = clean(*sub);
        if (!cleaned.empty()) instr += ":" + cleaned;
    }
    instr += '"';
    std::string see;
    if (auto x = p::str(args, "crossReference")) see = clean(*x);
    if (!see.empty()) {
        instr += " \\t \"" + see + "\"";
    } else if (auto mark = p::str(args, "bookmark"); mark && !base::is_blank(*mark)) {
        const auto marks = s.doc.bookmarks(s.doc.body);
        const bool known = std::any_of(marks.begin(), marks.end(), [&](const auto& m) { return m.first == *mark; });
        if (!known) return std::unexpected(CmdError::bad_params("no bookmark `" + std::string(*mark) + "`"));
        instr += " \\r " + std::string(base::trim_white_space(*mark));
    }
    if (p::bool_(args, "bold").value_or(false)) instr += " \\b";
    if (p::bool_(args, "italic").value_or(false)) instr += " \\i";

    if (!p::bool_(args, "all").value_or(false)) {
        const doc::Pos at = s.selection.ordered().second;
        auto r = s.doc.insert_object(at, entry_object(instr), doc::props::CharProps{});
        if (!r) return std::unexpected(CmdError::from(r.error()));
        return Json{{"entry", entry}, {"marked", 1}};
    }

    std::string needle;
    if (auto text = p::str(args, "text")) {
        if (text->empty()) return std::unexpected(CmdError::bad_params("nothing to look for"));
        needle = *text;
    } else {
        needle = base::trim_white_space(s.selected_text());
        if (needle.empty()) needle = entry;
    }
    std::size_t marked = 0;
    for (const doc::Path& path : s.doc.para_paths(doc::StoryRef::Body())) {
        const doc::para::Paragraph* p = s.doc.para(doc::StoryRef::Body(), path);
        if (!p || generated_style(*p) || holds_instr(*p, instr)) continue;
        const auto end = first_word_match(p->text, needle);
        if (!end) continue;
        // The selection follows the new entry: left at its offsets, a selection behind the entry in
        // that paragraph would slip three bytes back in the text, onto other words or into the
        // entry's own placeholder, and the next typing would go there.
        auto r =
            s.insert_mark(doc::Pos{doc::StoryRef::Body(), path, *end}, entry_object(instr), doc::props::CharProps{});
        if (!r) return std::unexpected(CmdError::from(r.error()));
        ++marked;
    }
    s.clamp_selection();
    return Json{{"entry", entry}, {"marked", marked}};
}

}  // namespace quirewell::engine::cmd::index
