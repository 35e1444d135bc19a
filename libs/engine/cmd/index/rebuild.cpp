#include "engine/cmd/index/rebuild.hpp"

#include <algorithm>
#include <charconv>
#include <map>

#include "base/try.hpp"
#include "base/white_space.hpp"
#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "doc/text/collate.hpp"
#include "engine/cmd/citations/body_objects.hpp"
#include "engine/cmd/citations/format.hpp"
#include "engine/cmd/insert/tracking.hpp"
#include "engine/cmd/languages.hpp"
#include "engine/cmd/references/citation_rules.hpp"
#include "engine/cmd/references/field_code.hpp"
#include "engine/cmd/references/toc.hpp"
#include "engine/session.hpp"

namespace quirewell::engine::cmd::index {

namespace {

using doc::collate::SortKey;
using references::FieldCode;
namespace obj = doc::para::obj;

constexpr std::string_view kEntryStyle = "ListEntry";

enum class Headings : std::uint8_t { none, blank, letters };

struct Settings {
    std::uint32_t columns = 1;
    std::string separator = ", ";
    Headings headings = Headings::none;
    bool run_in = false;
};

struct Line {
    std::size_t level = 0;
    std::vector<Piece> pieces;
};

// The first simple field of the paragraph whose instruction is named `name`.
const obj::Field* named_field(const doc::para::Paragraph& p, std::string_view name) {
    for (const auto& o : p.objects)
        if (const auto* f = o.as<obj::Field>(); f && FieldCode::parse(f->instr).name == name) return f;
    return nullptr;
}

bool is_entry_para(const doc::Blocks& body, std::size_t k) {
    if (k >= body.size()) return false;
    const auto* p = body[k]->para();
    return p && p->props->style && *p->props->style == kEntryStyle;
}

std::uint32_t column_count(const FieldCode& code) {
    const auto* sw = first_switch(code, U'c');
    if (!sw || !sw->second) return 1;
    std::string_view v = base::trim_white_space(*sw->second);
    if (v.starts_with('+')) v.remove_prefix(1);
    std::uint32_t n = 0;
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
    if (v.empty() || ec != std::errc{} || end != v.data() + v.size()) return 1;
    return std::clamp<std::uint32_t>(n, 1, 4);
}

Settings settings_of(const FieldCode& code) {
    Settings out;
    out.columns = column_count(code);
    if (const auto* e = first_switch(code, U'e'); e && e->second) out.separator = *e->second;
    if (const auto* h = first_switch(code, U'h'))
        out.headings = h->second && !h->second->empty() ? Headings::letters : Headings::blank;
    out.run_in = has_switch(code, U'r');
    return out;
}

// An entry field of the main text as generation reads it.
struct Entry {
    doc::Pos at;
    std::vector<std::string> levels;
    std::optional<std::string> see;
    std::optional<std::string> bookmark;
    bool bold = false;
    bool italic = false;
};

bool any_switch(const FieldCode& code, char32_t letter) {
    return std::any_of(code.switches.begin(), code.switches.end(), [&](const auto& sw) { return sw.first == letter; });
}

std::vector<Entry> collect(const doc::Document& d) {
    std::vector<Entry> out;
    citations::for_each_body_object(d, [&](const doc::Pos& at, const doc::para::InlineObject& o) {
        const auto* f = o.as<obj::Field>();
        if (!f) return true;
        const FieldCode code = FieldCode::parse(f->instr);
        if (code.name != "XE") return true;
        Entry e;
        e.at = at;
        e.levels = entry_levels(code.args.empty() ? std::string_view{} : std::string_view(code.args.front()));
        if (const auto* t = first_switch(code, U't'); t && t->second) e.see = *t->second;
        if (const auto* r = first_switch(code, U'r'); r && r->second) e.bookmark = *r->second;
        e.bold = any_switch(code, U'b');
        e.italic = any_switch(code, U'i');
        out.push_back(std::move(e));
        return true;
    });
    return out;
}

std::optional<doc::Pos> bookmark_end(const doc::Document& d, std::string_view name) {
    std::optional<doc::Pos> found;
    citations::for_each_body_object(d, [&](const doc::Pos& at, const doc::para::InlineObject& o) {
        const auto* b = o.as<obj::BookmarkEnd>();
        if (b && b->name == name) found = at;
        return !found;
    });
    return found;
}

using Tree = std::map<std::vector<SortKey>, Node>;

// The index tree of the entries, with page numbers from the session's layout.
Tree build_tree(Session& s, const std::vector<Entry>& entries, const std::optional<std::string>& lang) {
    Tree tree;
    const auto marks = s.doc.bookmarks(s.doc.body);
    for (const Entry& e : entries) {
        if (e.levels.empty()) continue;
        std::vector<SortKey> key;
        key.reserve(e.levels.size());
        Node* node = nullptr;
        for (std::size_t k = 0; k < e.levels.size(); ++k) {
            key.push_back(doc::collate::sort_key(e.levels[k], lang));
            auto [it, added] = tree.try_emplace(key);
            if (added)
                it->second.levels.assign(e.levels.begin(), e.levels.begin() + static_cast<std::ptrdiff_t>(k + 1));
            node = &it->second;
        }
        if (e.see) {
            if (std::find(node->see.begin(), node->see.end(), *e.see) == node->see.end()) node->see.push_back(*e.see);
            continue;
        }
        std::string text;
        auto mark =
            e.bookmark ? std::find_if(marks.begin(), marks.end(), [&](const auto& m) { return m.first == *e.bookmark; })
                       : marks.end();
        if (mark != marks.end()) {
            const std::uint32_t start = citations::page_of(s, mark->second);
            text = std::to_string(start);
            if (auto end = bookmark_end(s.doc, *e.bookmark)) {
                const std::uint32_t last = citations::page_of(s, *end);
                if (last > start) text += "–" + std::to_string(last);
            }
        } else {
            text = std::to_string(citations::page_of(s, e.at));
        }
        auto same =
            std::find_if(node->pages.begin(), node->pages.end(), [&](const PageRef& r) { return r.text == text; });
        if (same != node->pages.end()) {
            same->bold = same->bold || e.bold;
            same->italic = same->italic || e.italic;
        } else {
            node->pages.push_back({std::move(text), e.bold, e.italic});
        }
    }
    return tree;
}

std::vector<Line> lines_of(const Tree& tree, const Settings& set, const std::optional<std::string>& lang) {
    std::vector<Line> out;
    std::optional<std::string> prev;
    for (auto it = tree.begin(); it != tree.end(); ++it) {
        const Node& node = it->second;
        if (set.run_in && it->first.size() > 1) continue;
        if (set.headings != Headings::none) {
            const auto letter = doc::collate::heading_letter(node.levels.front(), lang);
            const bool letters = set.headings == Headings::letters;
            const bool emit = (!letter && prev) || (letter && !prev && letters) || (letter && prev && *letter != *prev);
            if (emit) out.push_back({0, {{letter && letters ? *letter : std::string{}, {}}}});
            prev = letter;
        }
        if (!set.run_in) {
            Line line{node.levels.size() - 1, {{node.levels.back(), {}}}};
            refs(line.pieces, node, set.separator);
            out.push_back(std::move(line));
            continue;
        }
        Line line{0, {{node.levels.front(), {}}}};
        refs(line.pieces, node, set.separator);
        bool first = true;
        for (auto sub = std::next(it);
             sub != tree.end() && sub->first.size() > 1 && sub->first.front() == it->first.front(); ++sub) {
            line.pieces.push_back({first ? ": " : "; ", {}});
            first = false;
            std::string joined;
            for (std::size_t k = 1; k < sub->second.levels.size(); ++k) {
                if (k > 1) joined += ", ";
                joined += sub->second.levels[k];
            }
            line.pieces.push_back({std::move(joined), {}});
            refs(line.pieces, sub->second, ", ");
        }
        out.push_back(std::move(line));
    }
    return out;
}

doc::para::Paragraph line_para(const Line& line, float tab_pos, doc::props::TabLeader leader) {
    doc::para::Paragraph p;
    auto& props = p.props.mut();
    props.style = std::string(kEntryStyle);
    props.indentLeft = static_cast<float>(line.level + 1) * 18.0f;
    props.indentFirst = -18.0f;
    for (const auto& [text, chr] : line.pieces) (void)p.insert_text(p.text.size(), text, chr);
    if (p.text.find('\t') != std::string::npos)
        props.tabs = std::vector<doc::props::TabStop>{{tab_pos, doc::props::TabAlign::right, leader}};
    return p;
}

void raise_edits(Session& s) {
    ++s.edit_generation;
    s.dirty = true;
}

// Whether an entry, or the end of a bookmark it names, lies after block `i`: its page then
// depends on the lines just made.
bool after_index(const doc::Document& d, const std::vector<Entry>& entries, std::size_t i) {
    const auto beyond = [&](const doc::Pos& p) { return !p.path.empty() && p.path.ix.front() > i; };
    const auto marks = d.bookmarks(d.body);
    for (const Entry& e : entries) {
        if (beyond(e.at)) return true;
        if (!e.bookmark) continue;
        for (const auto& [name, at] : marks)
            if (name == *e.bookmark && beyond(at)) return true;
        if (auto end = bookmark_end(d, *e.bookmark); end && beyond(*end)) return true;
    }
    return false;
}

}  // namespace

void refs(std::vector<Piece>& pieces, const Node& node, std::string_view separator) {
    for (std::size_t k = 0; k < node.pages.size(); ++k) {
        pieces.push_back({std::string(k ? ", " : separator), {}});
        doc::props::CharProps chr;
        if (node.pages[k].bold) chr.bold = true;
        if (node.pages[k].italic) chr.italic = true;
        pieces.push_back({node.pages[k].text, std::move(chr)});
    }
    for (std::size_t k = 0; k < node.see.size(); ++k) {
        pieces.push_back({!node.pages.empty() || k ? "; " : ". ", {}});
        doc::props::CharProps chr;
        chr.italic = true;
        pieces.push_back({node.see[k], std::move(chr)});
    }
}

std::optional<std::pair<std::size_t, std::string>> index_field(const doc::Blocks& body) {
    for (std::size_t k = 0; k < body.size(); ++k) {
        const auto* p = body[k]->para();
        if (!p || p->objects.empty()) continue;
        if (const obj::Field* f = named_field(*p, "INDEX")) return std::pair{k, f->instr};
    }
    return std::nullopt;
}

std::expected<void, CmdError> rebuild(Session& s, std::size_t i, std::optional<doc::props::TabLeader> leader) {
    const doc::StoryRef body = doc::StoryRef::Body();
    if (i >= s.doc.body.size()) return {};
    const doc::para::Paragraph* holder = s.doc.body[i]->para();
    const obj::Field* field = holder ? named_field(*holder, "INDEX") : nullptr;
    if (!field) return {};
    const Settings set = settings_of(FieldCode::parse(field->instr));
    const std::optional<std::string> lang = [&] {
        auto l = para_lang(s.doc, *holder);
        return l ? l : default_lang(s);
    }();

    // The old lines go; their tab leader and column section carry over to the new ones.
    std::optional<doc::props::TabLeader> old_leader;
    std::optional<doc::section::SectionProps> old_section;
    const std::size_t size_before = s.doc.body.size();
    std::size_t last = i;
    while (is_entry_para(s.doc.body, i + 1)) {
        ++last;
        auto removed = s.doc.remove_block(body, doc::Path::top(static_cast<std::uint32_t>(i + 1)));
        if (!removed) return std::unexpected(CmdError::from(removed.error()));
        const auto* p = removed->para();
        if (!old_leader && p->props->tabs && !p->props->tabs->empty()) old_leader = p->props->tabs->back().leader;
        if (p->section) old_section = *p->section;
    }
    const doc::props::TabLeader tab_leader = leader.value_or(old_leader.value_or(doc::props::TabLeader::dot));

    // The pages come from a layout of the document without the old lines.
    raise_edits(s);
    std::vector<Entry> entries = collect(s.doc);
    std::vector<Line> lines = lines_of(build_tree(s, entries, lang), set, lang);

    const auto sections = s.doc.sections();
    const std::size_t sect_ix = i + 1 < s.doc.body.size() ? s.doc.section_index_of(i + 1) : 0;
    const doc::section::SectionProps& sect = *sections[sect_ix].second;
    const float spacing = old_section ? old_section->columns.space : sect.columns.space;
    const float width = std::max(sect.pageW - sect.marginLeft - sect.marginRight - sect.gutter, 18.0f);
    const float cols = static_cast<float>(set.columns);
    const float tab_pos = std::max((width - spacing * (cols - 1)) / cols - 0.5f, 18.0f);

    const doc::para::Paragraph holding = *s.doc.body[i]->para();
    for (std::size_t k = 0; k < lines.size(); ++k) {
        doc::para::Paragraph line = line_para(lines[k], tab_pos, tab_leader);
        insert::as_part_of(holding, line);
        auto r = s.doc.insert_block(body, doc::Path::top(static_cast<std::uint32_t>(i + 1 + k)), std::move(line));
        if (!r) return std::unexpected(CmdError::from(r.error()));
    }
    QW_TRY(columns(s, i, lines.size(), set.columns, old_section));
    references::follow_blocks(s, last, size_before);

    // Entries after the index moved with the new lines: their pages are looked up again in a
    // layout of the document as it now stands. The lines stay as many; only their numbers change.
    if (!lines.empty() && after_index(s.doc, entries, i)) {
        raise_edits(s);
        entries = collect(s.doc);
        lines = lines_of(build_tree(s, entries, lang), set, lang);
        for (std::size_t k = 0; k < lines.size(); ++k) {
            auto p = s.doc.para_mut(body, doc::Path::top(static_cast<std::uint32_t>(i + 1 + k)));
            if (!p) return std::unexpected(CmdError::from(p.error()));
            doc::para::Paragraph fresh = line_para(lines[k], tab_pos, tab_leader);
            fresh.section = std::move((*p)->section);
            insert::as_part_of(holding, fresh);
            **p = std::move(fresh);
        }
    }
    raise_edits(s);
    return {};
}

std::expected<void, CmdError> columns(Session& s, std::size_t a, std::size_t n, std::uint32_t c,
                                      const std::optional<doc::section::SectionProps>& old) {
    const doc::StoryRef body = doc::StoryRef::Body();
    auto para_at = [&](std::size_t k) -> std::expected<doc::para::Paragraph*, CmdError> {
        auto p = s.doc.para_mut(body, doc::Path::top(static_cast<std::uint32_t>(k)));
        if (!p) return std::unexpected(CmdError::from(p.error()));
        return *p;
    };
    if (c >= 2 && n > 0) {
        const std::size_t h = a + n + 1;
        if (h >= s.doc.body.size()) {
            auto r = s.doc.insert_block(body, doc::Path::top(static_cast<std::uint32_t>(h)), doc::para::Paragraph{});
            if (!r) return std::unexpected(CmdError::from(r.error()));
        }
        doc::section::SectionProps after;
        for (const auto& [end, props] : s.doc.sections())
            if (end >= h) {
                after = *props;
                break;
            }
        doc::para::Paragraph* holder = QW_TRY(para_at(a));
        const bool had_break = holder->section.has_value();
        if (!had_break) {
            holder->section = after;
            holder->touch();
        }
        doc::section::SectionProps own = old ? *old : after;
        own.columns.count = c;
        own.columns.widths.clear();
        own.start = doc::section::SectionStart::continuous;
        own.pageNumStart.reset();
        doc::para::Paragraph* last = QW_TRY(para_at(a + n));
        last->section = std::move(own);
        last->touch();
        if (!had_break) {
            doc::section::SectionProps& next = s.doc.section_mut(h);
            next.start = doc::section::SectionStart::continuous;
            next.pageNumStart.reset();
        }
        return {};
    }
    if (!old) return {};
    doc::para::Paragraph* holder = QW_TRY(para_at(a));
    if (!holder->section) return {};
    const doc::section::SectionProps removed = *holder->section;
    holder->section = nullptr;
    holder->touch();
    doc::section::SectionProps& now = s.doc.section_mut(a);
    now.start = removed.start;
    now.pageNumStart = removed.pageNumStart;
    return {};
}

}  // namespace quirewell::engine::cmd::index
