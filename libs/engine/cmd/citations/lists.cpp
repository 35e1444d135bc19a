#include "engine/cmd/citations/lists.hpp"

#include <algorithm>
#include <map>

#include "base/try.hpp"
#include "base/white_space.hpp"
#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "doc/text/collate.hpp"
#include "engine/cmd/citations/body_objects.hpp"
#include "engine/cmd/citations/citations_internal.hpp"
#include "engine/cmd/citations/format.hpp"
#include "engine/cmd/citations/update.hpp"
#include "engine/cmd/index/rebuild.hpp"
#include "engine/cmd/insert/tracking.hpp"
#include "engine/cmd/languages.hpp"
#include "engine/cmd/references/citation_rules.hpp"
#include "engine/cmd/references/toc.hpp"
#include "engine/cmd/text_edit.hpp"
#include "engine/cmd_error_internal.hpp"
#include "engine/session.hpp"

namespace quirewell::engine::cmd::citations {

namespace {

namespace obj = doc::para::obj;

constexpr std::string_view kEntryStyle = "ListEntry";

enum class ListKind : std::uint8_t { bibliography, index, authorities, figures };

std::optional<ListKind> kind_of(std::string_view instr) {
    instr = base::trim_white_space_start(instr);
    if (instr.starts_with("BIBLIOGRAPHY")) return ListKind::bibliography;
    if (instr.starts_with("INDEX")) return ListKind::index;
    if (instr.starts_with("TOA")) return ListKind::authorities;
    if (instr.starts_with("TOC \\c")) return ListKind::figures;
    return std::nullopt;
}

// The first field of the paragraph that is a generated list, with its kind.
std::optional<std::pair<ListKind, std::string>> list_field(const doc::para::Paragraph& p) {
    for (const auto& o : p.objects)
        if (const auto* f = o.as<obj::Field>())
            if (auto kind = kind_of(f->instr)) return std::pair{*kind, f->instr};
    return std::nullopt;
}

void ensure_entry_style(doc::Document& d) {
    if (d.styles.get(kEntryStyle)) return;
    doc::styles::Style st;
    st.id = std::string(kEntryStyle);
    st.name = "List Entry";
    st.kind = doc::styles::StyleKind::paragraph;
    st.basedOn = "Normal";
    st.para.spaceAfter = 4.0f;
    st.hidden = true;
    d.styles.upsert(std::move(st));
}

// The text between the first double quote and the next (to the end without a second one).
std::optional<std::string_view> between_quotes(std::string_view instr) {
    const std::size_t open = instr.find('"');
    if (open == std::string_view::npos) return std::nullopt;
    std::string_view rest = instr.substr(open + 1);
    return rest.substr(0, rest.find('"'));
}

// The lines of a list and whether one of the places they show the page of lies after block
// `i`, so that the lines change the pages they show.
struct Lines {
    std::vector<ListLine> lines;
    bool after = false;
};

bool beyond(const doc::Pos& at, std::size_t i) { return !at.path.empty() && at.path.ix.front() > i; }

Lines bibliography_lines(Session& s) {
    const CiteStyle& style = style_or_first(s.citation_style);
    Lines out;
    const auto order = bib_order(s.doc, style.order, default_lang(s));
    for (std::size_t k = 0; k < order.size(); ++k)
        out.lines.push_back(
            {entry(s.doc.sources[order[k]], style.display_name, k + 1), style.in_text.kind != InText::Numbered});
    return out;
}

Lines figure_lines(Session& s, std::string_view instr, std::size_t i) {
    const std::string label(between_quotes(instr).value_or("Figure"));
    Lines out;
    for (const doc::Path& path : s.doc.para_paths(doc::StoryRef::Body())) {
        const doc::para::Paragraph* p = s.doc.para(doc::StoryRef::Body(), path);
        if (!p || !p->props->style || *p->props->style != "Caption") continue;
        // A page or column break in the caption (typed before it to start a new page) is no part
        // of its text: left in, it would hide the caption from the list and break the list's page.
        std::string text = p->plain_text();
        std::erase_if(text, [](char c) { return c == '\f' || c == '\x0E'; });
        if (!text.starts_with(label)) continue;
        // The caption's page is that of its text, after any breaks it begins with.
        const std::size_t first = p->text.find_first_not_of("\f\x0E");
        const doc::Pos at{doc::StoryRef::Body(), path, first == std::string::npos ? 0 : first};
        out.after = out.after || beyond(at, i);
        text += '\t';
        text += std::to_string(page_of(s, at));
        out.lines.push_back({std::move(text), false});
    }
    return out;
}

Lines authority_lines(Session& s, std::size_t i) {
    const auto lang = default_lang(s);
    std::map<std::pair<doc::collate::SortKey, std::string>, std::vector<std::uint32_t>> groups;
    Lines out;
    for_each_body_object(s.doc, [&](const doc::Pos& at, const doc::para::InlineObject& o) {
        const auto* f = o.as<obj::Field>();
        if (!f || !base::trim_white_space_start(f->instr).starts_with("TA")) return true;
        const std::string text(between_quotes(f->instr).value_or(std::string_view{}));
        out.after = out.after || beyond(at, i);
        auto& pages = groups[{doc::collate::sort_key(text, lang), text}];
        const std::uint32_t page = page_of(s, at);
        if (std::find(pages.begin(), pages.end(), page) == pages.end()) pages.push_back(page);
        return true;
    });
    for (const auto& [key, pages] : groups) out.lines.push_back({key.second + '\t' + page_list(pages), false});
    return out;
}

doc::para::Paragraph line_para(const ListLine& line, float tab_pos) {
    doc::para::Paragraph p = doc::para::Paragraph::with_text(line.text, doc::props::CharProps{});
    auto& props = p.props.mut();
    props.style = std::string(kEntryStyle);
    if (line.hanging) {
        props.indentLeft = 36.0f;
        props.indentFirst = -36.0f;
    }
    if (line.text.find('\t') != std::string::npos)
        props.tabs =
            std::vector<doc::props::TabStop>{{tab_pos, doc::props::TabAlign::right, doc::props::TabLeader::dot}};
    return p;
}

void raise_edits(Session& s) {
    ++s.edit_generation;
    s.dirty = true;
}

Lines lines_of(Session& s, ListKind kind, std::string_view instr, std::size_t i) {
    switch (kind) {
    case ListKind::bibliography:
        return bibliography_lines(s);
    case ListKind::figures:
        return figure_lines(s, instr, i);
    case ListKind::authorities:
        return authority_lines(s, i);
    case ListKind::index:
        break;
    }
    return {};
}

// Writes the lines of the list whose field is in block `i` anew.
std::expected<void, CmdError> rewrite(Session& s, std::size_t i, ListKind kind, const std::string& instr) {
    const doc::StoryRef body = doc::StoryRef::Body();
    const std::size_t size_before = s.doc.body.size();
    std::size_t last = i;
    while (i + 1 < s.doc.body.size()) {
        const auto* next = s.doc.body[i + 1]->para();
        if (!next || !next->props->style || *next->props->style != kEntryStyle) break;
        auto r = s.doc.remove_block(body, doc::Path::top(static_cast<std::uint32_t>(i + 1)));
        if (!r) return std::unexpected(CmdError::from(r.error()));
        ++last;
    }
    // Page numbers come from a layout of the document without the old lines, and once more
    // from one with the new lines when what they point at follows the list: looked up in the
    // layout from before the update, the shifted positions would show other paragraphs' pages.
    const bool paged = kind != ListKind::bibliography;
    if (paged) raise_edits(s);
    Lines made = lines_of(s, kind, instr, i);
    // The page-number tab of the list's own section, not of the caret's: see `right_tab`.
    const float tab_pos = references::right_tab(s, i);
    const doc::para::Paragraph holder = *s.doc.body[i]->para();
    for (std::size_t k = 0; k < made.lines.size(); ++k) {
        doc::para::Paragraph line = line_para(made.lines[k], tab_pos);
        // Unmarked, the lines of a tracked new list would stay behind when it is rejected.
        insert::as_part_of(holder, line);
        auto r = s.doc.insert_block(body, doc::Path::top(static_cast<std::uint32_t>(i + 1 + k)), std::move(line));
        if (!r) return std::unexpected(CmdError::from(r.error()));
    }
    // Left at its index, a selection after the list would stand on other text once it grew or shrank.
    references::follow_blocks(s, last, size_before);
    if (!paged || !made.after || made.lines.empty()) return {};
    raise_edits(s);
    const Lines again = lines_of(s, kind, instr, i);
    for (std::size_t k = 0; k < again.lines.size() && k < made.lines.size(); ++k) {
        auto p = s.doc.para_mut(body, doc::Path::top(static_cast<std::uint32_t>(i + 1 + k)));
        if (!p) return std::unexpected(CmdError::from(p.error()));
        **p = line_para(again.lines[k], tab_pos);
        insert::as_part_of(holder, **p);
    }
    return {};
}

}  // namespace

std::expected<void, CmdError> update_generated(Session& s) {
    for (std::size_t i = 0; i < s.doc.body.size(); ++i) {
        const auto* p = s.doc.body[i]->para();
        if (!p || p->objects.empty()) continue;
        auto found = list_field(*p);
        if (!found) continue;
        ensure_entry_style(s.doc);
        if (found->first == ListKind::index) {
            QW_TRY(index::rebuild(s, i, std::nullopt));
            continue;
        }
        QW_TRY(rewrite(s, i, found->first, found->second));
    }
    raise_edits(s);
    return {};
}

std::expected<void, CmdError> generated_list(Session& s, std::string_view instr, std::string_view heading) {
    const doc::Pos at = QW_TRY(delete_selection(s));
    if (!at.story.is_body() || at.path.size() > 3) return fail("lists go in the main text");
    doc::para::Paragraph list;
    if (!heading.empty()) {
        list = doc::para::Paragraph::with_text(heading, doc::props::CharProps{});
        list.props.mut().style = "Heading1";
    }
    obj::Field field;
    field.instr = std::string(instr);
    if (auto r = list.insert_object(list.text.size(), field, doc::props::CharProps{}); !r)
        return std::unexpected(CmdError::from(r.error()));
    // While changes are tracked the list is an insertion; unmarked, rejecting would keep it.
    insert::track_para(s, list);
    const doc::para::Paragraph* here = s.doc.para(doc::StoryRef::Body(), at.path);
    std::uint32_t block = at.path.ix.empty() ? 0 : at.path.ix.front();
    if (!here || !here->text.empty()) {
        const auto old_mark = here ? here->mark->ins : std::nullopt;
        auto second = s.doc.split_paragraph(at);
        if (!second) return std::unexpected(CmdError::from(second.error()));
        block = second->path.ix.empty() ? 0 : second->path.ix.front();
        if (s.doc.settings.trackChanges) {
            // The break is part of the insertion: the first half's mark is new (else rejecting
            // the list would leave the paragraph split in two).
            auto first = s.doc.para_mut(at.story, at.path);
            auto rest = s.doc.para_mut(at.story, second->path);
            if (!first || !rest) return std::unexpected(CmdError::from(first ? rest.error() : first.error()));
            (*first)->mark.mut().ins = list.mark->ins;
            (*rest)->mark.mut().ins = old_mark;
        }
    }
    if (auto r = s.doc.insert_block(doc::StoryRef::Body(), doc::Path::top(block), std::move(list)); !r)
        return std::unexpected(CmdError::from(r.error()));
    return update_generated(s);
}

}  // namespace quirewell::engine::cmd::citations
