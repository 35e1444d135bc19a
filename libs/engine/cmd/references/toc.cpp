/*
 * Builds, refreshes and removes a table of contents, kept in the body as one holder paragraph with
 * a TOC field object, followed by entry paragraphs in TOC-numbered styles. Insert and update both
 * end in regenerate_toc, which first turns a table stored as a field range into that holder form,
 * then drops the old entries, collects new ones from headings and TC fields, and writes them twice
 * so that the page numbers allow for the table's own length. Block indexes shift with each removal
 * and insertion, so the selection is moved along by follow_blocks after such steps.
 */
#include "engine/cmd/references/toc.hpp"
#include "engine/cmd/page/page.hpp"
#include "engine/cmd_error_internal.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "base/ascii.hpp"
#include "base/try.hpp"
#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "doc/model/block.hpp"
#include "doc/model/block_list.hpp"
#include "doc/model/document.hpp"
#include "doc/model/fields.hpp"
#include "doc/model/inline_object.hpp"
#include "doc/model/paragraph.hpp"
#include "doc/model/placed_objects.hpp"
#include "doc/model/run_at.hpp"
#include "doc/styles/numbering.hpp"
#include "doc/styles/resolve.hpp"
#include "doc/styles/style_sheet.hpp"
#include "engine/cmd/references/field_code.hpp"
#include "engine/cmd/references/numbers.hpp"
#include "engine/cmd/target.hpp"
#include "engine/cmd/text_edit.hpp"
#include "engine/services.hpp"
#include "engine/session.hpp"
#include "layout/page/records.hpp"

namespace quirewell::engine::cmd::references {

namespace obj = doc::para::obj;
using doc::Pos;
using LevelRange = std::pair<std::uint8_t, std::uint8_t>;

// A TOC field with \c builds a list of captions, not a table of contents, so it is passed over and
// the search goes on to the next object.
std::optional<std::string> toc_field(const std::vector<doc::para::InlineObject>& objects) {
    for (const doc::para::InlineObject& o : objects) {
        const auto* f = o.as<obj::Field>();
        if (!f) continue;
        const FieldCode code = FieldCode::parse(f->instr);
        if (code.name == "TOC" && !has_switch(code, U'c')) return f->instr;
    }
    return std::nullopt;
}

// The range is inclusive and starts at the holder, whatever the holder's own style. With the field
// in block 2, TOC1 and TOC2 paragraphs in 3 to 5 and a Normal paragraph in 6, it is (2, 5); a
// holder without entries gives (2, 2).
std::optional<std::pair<std::size_t, std::size_t>> toc_range(const doc::Blocks& body) {
    for (std::size_t i = 0; i < body.size(); ++i) {
        const doc::para::Paragraph* holder = body[i]->para();
        if (!holder || !toc_field(holder->objects)) continue;
        std::size_t end = i;
        while (end + 1 < body.size()) {
            const doc::para::Paragraph* p = body[end + 1]->para();
            if (!p || !p->props->style) break;
            const std::string& style = *p->props->style;
            // TOCHeading is the title style of a table, so it ends this one instead of being
            // swallowed as an entry.
            if (!style.starts_with("TOC") || style == "TOCHeading") break;
            ++end;
        }
        return std::make_pair(i, end);
    }
    return std::nullopt;
}

namespace {

// Out-of-range levels are pulled in, not refused: 0 becomes 1 and 12 becomes 9.
std::uint8_t clamp_level(std::uint64_t v) { return static_cast<std::uint8_t>(std::clamp<std::uint64_t>(v, 1, 9)); }

// Numbers above 255 count as unreadable, so "12" gives 9 but "300" gives none.
std::optional<std::uint8_t> toc_level_of(std::string_view text) {
    auto v = read_unsigned(base::trim_white_space(text), 255);
    if (!v) return std::nullopt;
    return clamp_level(*v);
}

// Null means the switch is absent, while a pointer to an empty optional means it stands there
// without a value; callers treat the two differently. The pointer leads into the given list and
// lasts no longer than it.
const std::optional<std::string>* first_switch(const Switches& switches, char32_t letter) {
    for (const auto& [l, value] : switches)
        if (l == letter) return &value;
    return nullptr;
}

// The `\t` value written for "styleLevels": "name,level" pairs joined by commas.
std::string style_level_pairs(const Json& levels) {
    std::string out;
    if (!levels.is_object()) return out;
    // Counts members looked at, including skipped ones, so at most 64 are read.
    std::size_t taken = 0;
    for (auto it = levels.begin(); it != levels.end() && taken < 64; ++it, ++taken) {
        const bool integer = it->is_number_unsigned() || (it->is_number_integer() && it->get<std::int64_t>() >= 0);
        if (!integer) continue;
        std::string cleaned;
        std::size_t chars = 0;
        const std::string& key = it.key();
        for (std::size_t i = 0; i < key.size() && chars < 64;) {
            const auto d = base::utf8::decode(key, i);
            // Quotes, commas and backslashes would break the quoted, comma-separated switch value,
            // so they are dropped from the name. Testing the first byte is enough, since no
            // multi-byte UTF-8 character starts with an ASCII byte. {"My, Style": 12} comes out as
            // My Style,9.
            if (key[i] != '"' && key[i] != ',' && key[i] != '\\') {
                cleaned.append(key, i, d.len);
                ++chars;
            }
            i += d.len;
        }
        const std::string_view name = base::trim_white_space(cleaned);
        if (name.empty()) continue;
        const std::uint64_t level =
            it->is_number_unsigned() ? it->get<std::uint64_t>() : static_cast<std::uint64_t>(it->get<std::int64_t>());
        if (!out.empty()) out += ',';
        out.append(name).append(",").append(std::to_string(clamp_level(level)));
    }
    return out;
}

// The switches that decide which paragraphs become entries, already parsed and clamped. Both
// ranges are inclusive and count levels from 1; they start at 1 to 9 so that a switch with a
// missing or unreadable range admits every level.
struct TocSwitches {
    bool o = false;
    LevelRange o_range{1, 9};
    std::vector<std::pair<std::string, std::uint8_t>> styles;
    bool u = false;
    std::optional<std::string> tc_id;  // none: TC fields are not read; empty: every identifier
    LevelRange l_range{1, 9};
};

TocSwitches read_switches(const Switches& switches) {
    TocSwitches out;
    if (const auto* o = first_switch(switches, U'o')) {
        out.o = true;
        if (*o)
            if (auto r = level_range(**o)) out.o_range = *r;
    }
    // The value is cut at commas and semicolons alike and then read as name and level in turn.
    // "Title,1;Note,x" yields Title at level 1; the Note pair is dropped because its level is no
    // number, and a last name without a level is dropped too.
    if (const auto* t = first_switch(switches, U't'); t && *t) {
        std::vector<std::string_view> pieces;
        std::string_view rest = **t;
        while (true) {
            const std::size_t cut = rest.find_first_of(",;");
            pieces.push_back(base::trim_white_space(rest.substr(0, cut)));
            if (cut == std::string_view::npos) break;
            rest.remove_prefix(cut + 1);
        }
        for (std::size_t i = 0; i + 1 < pieces.size(); i += 2)
            if (auto level = read_unsigned(pieces[i + 1], 255)) out.styles.emplace_back(pieces[i], clamp_level(*level));
    }
    out.u = first_switch(switches, U'u') != nullptr;
    // Upper case here and in tc_entries makes the comparison of identifiers ignore case.
    if (const auto* f = first_switch(switches, U'f')) out.tc_id = *f ? base::ascii_upper(**f) : std::string();
    if (const auto* l = first_switch(switches, U'l'); l && *l)
        if (auto r = level_range(**l)) out.l_range = *r;
    return out;
}

bool in_range(std::uint8_t level, const LevelRange& r) { return level >= r.first && level <= r.second; }

// The level a top-level paragraph has as an entry, if any.
std::optional<std::uint8_t> entry_level(const doc::Document& d, const doc::para::Paragraph& p,
                                        const std::string& style_id, const TocSwitches& sw) {
    const doc::styles::Style* style = d.styles.get(style_id);
    // Styles named in \t win over outline levels and heading styles, and the level they give is
    // not held against the \o range. A name may match the style's id exactly or its display name
    // regardless of case.
    for (const auto& [name, level] : sw.styles)
        if (name == style_id || (style && base::ascii_iequal(name, style->name))) return level;
    // Outline levels in the properties count from 0, entry levels from 1: a direct level of 2
    // becomes 3. Here just the upper end of the \o range is tested; a level beyond it falls
    // through to the heading style test below.
    const std::optional<std::uint8_t> direct = p.props->outlineLevel;
    if (sw.u && direct && *direct < 9 && *direct + 1 <= sw.o_range.second)
        return static_cast<std::uint8_t>(*direct + 1);
    if (sw.u && direct && *direct == 9) return std::nullopt;
    if (!sw.o) return std::nullopt;
    std::optional<std::uint8_t> level = heading_style_level(*p.props);
    if (!level) {
        // Resolving with the style alone leaves out the paragraph's direct formatting, so this
        // finds an outline level that comes from the style or its ancestors, as with a custom
        // style based on a heading.
        doc::props::ParaProps chain;
        chain.style = p.props->style;
        const auto resolved = d.styles.resolve_para_in(chain);
        if (resolved.outlineLevel && *resolved.outlineLevel < 9)
            level = static_cast<std::uint8_t>(*resolved.outlineLevel + 1);
    }
    if (level && in_range(*level, sw.o_range)) return level;
    return std::nullopt;
}

// Tabs and breaks become spaces, since an entry is one line in which a tab may lead to the page
// number. Replacing single bytes is sound in UTF-8, where these values cannot occur inside a
// longer character.
std::string entry_text(const doc::para::Paragraph& p) {
    std::string text = p.plain_text();
    for (char& c : text)
        if (c == '\t' || c == '\n' || c == '\f') c = ' ';
    return std::string(base::trim_white_space(text));
}

// The TC fields of a paragraph that the table lists.
void tc_entries(const doc::para::Paragraph& p, const doc::Path& path, const TocSwitches& sw,
                std::vector<TocEntry>& out) {
    // The caller must have checked that tc_id is set, as it is dereferenced below.
    for (const auto& placed : doc::para::placed_objects(p)) {
        const auto* f = placed.object->as<obj::Field>();
        if (!f) continue;
        const FieldCode code = FieldCode::parse(f->instr);
        if (code.name != "TC") continue;
        // A TC field without \f belongs to identifier C, so a table asking for C lists it as well.
        std::string id = "C";
        if (const auto* fs = first_switch(code, U'f'); fs && fs->second) id = base::ascii_upper(*fs->second);
        if (!sw.tc_id->empty() && id != *sw.tc_id) continue;
        std::uint8_t level = 1;
        if (const auto* ls = first_switch(code, U'l'); ls && ls->second) level = toc_level_of(*ls->second).value_or(1);
        if (!in_range(level, sw.l_range)) continue;
        if (code.args.empty()) continue;
        const std::string_view text = base::trim_white_space(code.args[0]);
        if (text.empty()) continue;
        // The entry's offset is that of the field, so its page is the one the field falls on,
        // which in a long paragraph may differ from the page where the paragraph starts. Levels
        // are stored from 0.
        out.push_back({path, std::string(text), placed.offset, static_cast<std::uint8_t>(level - 1)});
    }
}

}  // namespace

// The position of the right-aligned tab for page numbers, measured in the section that holds the
// block.
float right_tab(const Session& s, std::size_t block) {
    const auto sections = s.doc.sections();
    doc::section::SectionProps props;
    if (!sections.empty()) {
        props = *sections.back().second;
        // The first section ending at or after the block is the one it lies in; the last section,
        // set above, serves a block beyond every end.
        for (const auto& [end, p] : sections)
            if (end >= block) {
                props = *p;
                break;
            }
    }
    float width = 0;
    for (const auto& [x, w] : props.column_boxes())
        if (std::isfinite(w)) width = std::max(width, w);
    // Columns narrower than 18, or with no finite width at all, give way to the page's text width.
    // The half unit taken off keeps the tab just inside the edge: columns of 200 and 260 give
    // 259.5.
    if (width < 18) width = page::text_width(props);
    return width - 0.5f;
}

namespace {

// regenerate_toc calls this ahead of both layout requests and again after its last change.
void bump(Session& s) {
    ++s.edit_generation;
    s.dirty = true;
}

// `heading_start`, and the offset just past the last break before it.
std::pair<std::size_t, std::size_t> leading_run(const doc::para::Paragraph& p) {
    std::size_t at = 0, after_break = 0;
    while (at < p.text.size()) {
        if (p.text[at] == '\f' || p.text[at] == '\x0E') {
            after_break = ++at;
            continue;
        }
        const doc::para::InlineObject* o = p.object_at(at);
        if (!o || !(o->is<obj::BookmarkStart>() || o->is<obj::BookmarkEnd>() || o->is<obj::CommentStart>() ||
                    o->is<obj::CommentEnd>() || o->is<obj::PermStart>() || o->is<obj::PermEnd>()))
            break;
        at += 3;
    }
    return {at, after_break};
}

}  // namespace

// Page numbers are looked up from here, because a heading that opens with a page break is seen on
// the page after the break, not on the one where its paragraph begins.
std::size_t heading_start(const doc::para::Paragraph& p) { return leading_run(p).first; }

// Lies behind the last leading break but before markers that follow it, so a link to a bookmark
// put here leads to the page showing the heading.
std::size_t hidden_bookmark_offset(const doc::para::Paragraph& p) { return leading_run(p).second; }

// Moves a position in front of the shown text up to it; later positions, and those whose paragraph
// does not exist, come back unchanged.
doc::Pos shown_from(const doc::Document& d, const doc::Pos& pos) {
    const doc::para::Paragraph* p = d.para(pos.story, pos.path);
    if (!p) return pos;
    const std::size_t start = heading_start(*p);
    return pos.off < start ? doc::Pos{pos.story, pos.path, start} : pos;
}

namespace {

// The first bookmark whose name begins with `prefix` starting at or before `start`, the offset
// `heading_start` gives.
std::optional<std::string> leading_bookmark(const doc::para::Paragraph& p, std::string_view prefix, std::size_t start) {
    for (std::size_t at = 0; at <= start && at < p.text.size();) {
        if (const doc::para::InlineObject* o = p.object_at(at)) {
            if (const auto* b = o->as<obj::BookmarkStart>(); b && b->name.starts_with(prefix)) return b->name;
            at += 3;
        } else {
            ++at;
        }
    }
    return std::nullopt;
}

}  // namespace

// Without a layout, a lookup service or a page found, the answer is 1. The hint holds the page
// index last found and is left alone on failure, so a caller going through positions in order can
// pass the same variable along. What is returned is the number the page carries, not its index.
std::uint32_t laid_page_number(const Session& s, const layout::DocLayout* laid, const Pos& pos, std::size_t& hint) {
    if (!laid || !s.services.layout.caret_page) return 1;
    const std::optional<std::size_t> page = s.services.layout.caret_page(*laid, pos, hint);
    if (!page || *page >= laid->pages.size()) return 1;
    hint = *page;
    return laid->pages[*page].number;
}

// To be called after an edit, with the last block it touched and the body size from before it. If
// blocks 3 to 5 of 20 were removed, last is 5 and the change is -3, so a caret in block 8 moves to
// 5. Ends at or before last stay where they are, and a caller that removed their block has to
// clamp the selection.
void follow_blocks(Session& s, std::size_t last, std::size_t size_before) {
    const auto delta = static_cast<std::int64_t>(s.doc.body.size()) - static_cast<std::int64_t>(size_before);
    if (delta == 0) return;
    for (Pos* end : {&s.selection.anchor, &s.selection.focus})
        if (end->story == doc::StoryRef::Body() && !end->path.empty() && end->path.ix.front() > last)
            end->path.ix.front() = static_cast<std::uint32_t>(std::int64_t{end->path.ix.front()} + delta);
}

// All runs and the paragraph mark share one revision, so the paragraph forms a single tracked
// change. Formatting has to be set beforehand, as replacing the properties later would lose the
// revision.
void track_insertion(Session& s, doc::para::Paragraph& p) {
    if (!s.doc.settings.trackChanges) return;
    const std::uint32_t rev = new_revision(s, doc::RevisionKind::insert);
    for (auto& run : p.runs) run.props.mut().ins = rev;
    p.mark.mut().ins = rev;
    p.touch();
}

namespace {

// Takes out the entry paragraphs (first, last]: outright, or while changes are tracked as
// tracked deletions that stay in place (an entry the author inserted while tracking still goes
// outright, one deleted already stays as it is). Gives how many stay.
std::expected<std::size_t, CmdError> remove_entries(Session& s, std::size_t first, std::size_t last) {
    // The index is checked against the revision list before use; a revision by another author does
    // not count as own.
    const auto own = [&](const doc::props::CharProps& c) {
        return c.ins && *c.ins < s.doc.revisions.size() && s.doc.revisions[*c.ins].author == s.author;
    };
    std::size_t stay = 0;
    std::optional<std::uint32_t> rev;
    // Going backwards keeps the indexes still to be visited valid. Those that stay close up behind
    // the holder, so with two kept they are blocks first + 1 and first + 2.
    for (std::size_t i = last; i > first; --i) {
        const doc::Path path = doc::Path::top(static_cast<std::uint32_t>(i));
        const doc::para::Paragraph* p = s.doc.para(doc::StoryRef::Body(), path);
        // Both flags need the mark and every run to agree. One run by someone else, or not tracked
        // at all, is enough to make the entry a tracked deletion instead of removing it.
        bool inserted = p && own(p->mark), deleted = p && p->mark->del;
        if (p)
            for (const auto& run : p->runs) {
                inserted = inserted && own(run.props);
                deleted = deleted && run.props->del;
            }
        if (!s.doc.settings.trackChanges || !p || inserted) {
            QW_TRY(doc_ok(s.doc.remove_block(doc::StoryRef::Body(), path)));
            continue;
        }
        ++stay;
        if (deleted) continue;
        // Made at the first entry that needs it and shared by the rest, so no empty revision
        // arises when all entries go outright.
        if (!rev) rev = new_revision(s, doc::RevisionKind::delete_);
        doc::para::Paragraph& q = *QW_TRY(doc_ok(s.doc.para_mut(doc::StoryRef::Body(), path)));
        // Runs deleted earlier keep their own revision, and with it its author.
        for (auto& run : q.runs)
            if (!run.props->del) run.props.mut().del = *rev;
        if (!q.mark->del) q.mark.mut().del = *rev;
        q.touch();
    }
    return stay;
}

}  // namespace

// A single number is a range of one level, and reversed ends are swapped: "4" gives 4 to 4, "3-1"
// gives 1 to 3, "0-12" gives 1 to 9. Anything after a second dash is ignored, while "2-" gives
// none because its upper end is empty.
std::optional<LevelRange> level_range(std::string_view text) {
    const std::size_t dash = text.find('-');
    std::string_view low = text.substr(0, dash);
    std::string_view high = low;
    if (dash != std::string_view::npos) {
        const std::string_view rest = text.substr(dash + 1);
        high = rest.substr(0, rest.find('-'));
    }
    const auto a = read_unsigned(base::trim_white_space(low), 255);
    const auto b = read_unsigned(base::trim_white_space(high), 255);
    if (!a || !b) return std::nullopt;
    const std::uint8_t x = clamp_level(*a), y = clamp_level(*b);
    return LevelRange{std::min(x, y), std::max(x, y)};
}

// Reads the level from the style id without consulting the style sheet. "Heading2" and "Heading 2"
// both give 2; "Heading10" gives none, since levels are refused here, not clamped.
std::optional<std::uint8_t> heading_style_level(const doc::props::ParaProps& props) {
    if (!props.style || props.style->size() < 7 || !props.style->starts_with("Heading")) return std::nullopt;
    const auto n = read_unsigned(base::trim_white_space(std::string_view(*props.style).substr(7)), 255);
    if (!n || *n < 1 || *n > 9) return std::nullopt;
    return static_cast<std::uint8_t>(*n);
}

// Any name not listed below gives dots.
std::uint8_t leader(std::string_view name) {
    using doc::props::TabLeader;
    TabLeader l = TabLeader::dot;
    if (name == "none") l = TabLeader::none;
    if (name == "hyphen") l = TabLeader::hyphen;
    if (name == "underscore") l = TabLeader::underscore;
    if (name == "middleDot") l = TabLeader::middleDot;
    return static_cast<std::uint8_t>(l);
}

std::string toc_instr(const Json& args) {
    std::uint64_t n = 3;
    if (args.is_object())
        if (auto it = args.find("levels"); it != args.end())
            if (auto count = json_count(*it)) n = *count;
    const std::string range = "1-" + std::to_string(clamp_level(n));
    std::string instr = "TOC";
    // An absent flag is an empty optional, which differs from false, so headings, hyperlinks and
    // outline levels are on unless switched off. TC fields, compared with true, must be asked for.
    if (json_flag(args, "headingStyles") != false) instr += " \\o \"" + range + "\"";
    if (json_flag(args, "hyperlinks") != false) instr += " \\h";
    instr += " \\z";
    if (json_flag(args, "outlineLevels") != false) instr += " \\u";
    // \f is written without a value, the form that read_switches takes as every identifier.
    if (json_flag(args, "tcFields") == true) instr += " \\f \\l \"" + range + "\"";
    // Leaving out page numbers wins over their alignment, which has no meaning without them. The
    // \p value is a single space in place of the tab.
    if (json_flag(args, "pageNumbers") == false)
        instr += " \\n \"" + range + "\"";
    else if (json_flag(args, "rightAlign") == false)
        instr += " \\p \" \"";
    if (args.is_object())
        if (auto it = args.find("styleLevels"); it != args.end())
            if (std::string pairs = style_level_pairs(*it); !pairs.empty()) instr += " \\t \"" + pairs + "\"";
    return instr;
}

// Walks the body in document order and gives entries in that order, with levels counted from 0 and
// paths that hold until blocks are next inserted or removed.
std::vector<TocEntry> toc_entries(const Session& s, const Switches& switches) {
    const TocSwitches sw = read_switches(switches);
    const doc::Document& d = s.doc;
    doc::numbering::Counters counters;
    std::vector<TocEntry> out;
    for (const doc::Path& path : d.para_paths(doc::StoryRef::Body())) {
        const doc::para::Paragraph* p = d.para(doc::StoryRef::Body(), path);
        if (!p) continue;
        std::string label;
        const auto resolved = d.styles.resolve_para_in(*p->props);
        // Labels are drawn before any paragraph is skipped, since the counters have to advance for
        // those in table cells and for those that are no entries as well; otherwise later headings
        // would show too low a number. Bullets count but give no label.
        if (resolved.numbering && resolved.numbering->num != 0)
            if (auto l = counters.next_label(d.numbering, resolved.numbering->num, resolved.numbering->level);
                l && !l->text.empty() && l->level.format != doc::NumFormat::bullet &&
                l->level.format != doc::NumFormat::none) {
                label = l->text;
                if (l->level.suffix == doc::numbering::LevelSuffix::tab) label += '\t';
                if (l->level.suffix == doc::numbering::LevelSuffix::space) label += ' ';
            }
        // Nested paragraphs, such as those in table cells, are not listed.
        if (path.ix.size() != 1) continue;
        const std::string style_id = p->props->style.value_or("Normal");
        // Keeps the table's title and old entries, including those staying as tracked deletions,
        // from being listed in the new one.
        if (style_id.starts_with("TOC")) continue;
        if (auto level = entry_level(d, *p, style_id, sw))
            if (std::string text = entry_text(*p); !text.empty())
                out.push_back({path, label + text, heading_start(*p), static_cast<std::uint8_t>(*level - 1)});
        // Independent of the heading test, so a plain paragraph can contribute TC entries, and a
        // heading's own entry comes before those of its fields.
        if (sw.tc_id) tc_entries(*p, path, sw, out);
    }
    return out;
}

namespace {

// The number the next new `_Toc` bookmark of the body takes.
std::uint64_t next_toc_number(const doc::Document& d) {
    std::vector<std::string> names;
    for (auto& [name, at] : d.bookmarks(d.body)) names.push_back(std::move(name));
    return next_hidden_number(names, "_Toc");
}

// `toc_bookmark` with the next number known: a rebuild reads the body's bookmarks once, not
// once per heading. `next` is read when a bookmark is made and then counts on.
std::expected<std::string, CmdError> toc_bookmark_numbered(Session& s, std::uint32_t block, std::size_t offset,
                                                           std::optional<std::uint64_t>& next) {
    const doc::para::Paragraph* p = s.doc.para(doc::StoryRef::Body(), doc::Path::top(block));
    if (!p) return fail("heading is gone");
    // Reusing a bookmark keeps older links to the heading working and stops each rebuild from
    // adding another one. The search reaches to the start of the shown text, as the bookmark may
    // stand behind other markers.
    if (auto kept = leading_bookmark(*p, "_Toc", std::max(offset, heading_start(*p)))) return *kept;
    if (!next) next = next_toc_number(s.doc);
    const std::string name = hidden_name("_Toc", *next);
    if (*next != UINT64_MAX) ++*next;
    doc::para::Paragraph* edit = QW_TRY(doc_ok(s.doc.para_mut(doc::StoryRef::Body(), doc::Path::top(block))));
    const std::size_t old_len = edit->text.size();
    // The end goes in first, at the old text length, because inserting the start first would shift
    // that place by three bytes.
    QW_TRY(doc_ok(edit->insert_object(old_len, obj::BookmarkEnd{name}, {})));
    QW_TRY(doc_ok(edit->insert_object(offset, obj::BookmarkStart{name}, {})));
    // Keeps the selection on the same characters. With offset 0 and the text "Intro", a caret at 2
    // moves to 5 behind the new start marker, while one at 0 stays at the front of the paragraph.
    for (Pos* end : {&s.selection.anchor, &s.selection.focus}) {
        if (end->story != doc::StoryRef::Body() || end->path != doc::Path::top(block)) continue;
        if (end->off > old_len)
            end->off += 6;
        else if (end->off >= offset && end->off != 0)
            end->off += 3;
    }
    return name;
}

}  // namespace

std::expected<std::string, CmdError> toc_bookmark(Session& s, std::uint32_t block, std::size_t offset) {
    std::optional<std::uint64_t> next;
    return toc_bookmark_numbered(s, block, offset, next);
}

// Turns a table that spans text between field marks into the holder form the other functions
// expect. It does nothing when a holder exists already or no suitable range is found.
std::expected<void, CmdError> range_toc_to_field(Session& s) {
    if (toc_range(s.doc.body)) return {};
    std::vector<doc::fields::FieldRange> ranges = s.doc.field_ranges(doc::StoryRef::Body());
    // Sorted by position so that the first match is the first table in the body.
    std::stable_sort(ranges.begin(), ranges.end(), [](const auto& a, const auto& b) { return a.start < b.start; });
    const doc::fields::FieldRange* found = nullptr;
    for (const auto& r : ranges) {
        // Locked fields, fields inside others and fields with an end in a nested block are left as
        // they are.
        if (r.depth != 0 || r.locked || r.start.path.ix.size() != 1 || r.end.path.ix.size() != 1) continue;
        const FieldCode code = FieldCode::parse(r.instr);
        if (code.name == "TOC" && !has_switch(code, U'c')) {
            found = &r;
            break;
        }
    }
    if (!found) return {};
    const Pos start = found->start;
    // The formatting at the field's start is read before the deletion takes that text away; the
    // paragraph mark's serves when no run reaches past the start.
    doc::props::CharProps props;
    if (const doc::para::Paragraph* p = s.doc.para(start.story, start.path)) {
        props = *p->mark;
        std::size_t end = 0;
        for (const auto& run : p->runs) {
            end += run.len;
            if (end > start.off) {
                props = *run.props;
                break;
            }
        }
    }
    // What follows the field's end in its paragraph (the text after the table, a content control's
    // end) is no entry: it keeps that paragraph's formatting, so that a rebuild leaves it alone.
    // The paragraph holding the end stays whole even when nothing follows the end in it: joined to
    // the holder, its mark would take away an empty line after the table or, worse, the section
    // break the contents end with, so that the entries written after the holder fell into the
    // next section with its page setup.
    std::optional<std::pair<doc::Cow<doc::props::ParaProps>, doc::Cow<doc::props::CharProps>>> after;
    if (found->end.path != start.path)
        if (const doc::para::Paragraph* e = s.doc.para(found->end.story, found->end.path))
            after.emplace(e->props, e->mark);
    // Both values have to be taken before the deletion, as follow_blocks needs the old index and
    // size.
    const std::size_t size_before = s.doc.body.size(), last = found->end.path.ix.front();
    // The end mark fills three bytes, so + 3 takes it out together with the contents.
    QW_TRY(doc_ok(s.doc.delete_range(start, Pos{found->end.story, found->end.path, found->end.off + 3})));
    obj::Field field;
    field.instr = std::string(base::trim_white_space(found->instr));
    QW_TRY(doc_ok(s.doc.insert_object(start, std::move(field), props)));
    const doc::para::Paragraph* holder = s.doc.para(start.story, start.path);
    // Text behind the new field object must leave the holder, or it would become part of the title
    // line. The split is also made when the field ended in another paragraph, to bring that
    // paragraph back.
    if (holder && (start.off + 3 < holder->text.size() || after)) {
        const Pos tail = QW_TRY(doc_ok(s.doc.split_paragraph(Pos{start.story, start.path, start.off + 3})));
        if (after) {
            doc::para::Paragraph& rest = *QW_TRY(doc_ok(s.doc.para_mut(tail.story, tail.path)));
            rest.props = after->first;
            rest.mark = after->second;
            // An old entry's style would make it an entry, and a rebuild would remove it with the
            // section break it carries.
            if (rest.section && rest.props->style && rest.props->style->starts_with("TOC") &&
                *rest.props->style != "TOCHeading")
                rest.props.mut().style.reset();
            rest.touch();
        }
    }
    follow_blocks(s, last, size_before);
    s.clamp_selection();
    return {};
}

// Rebuilds the entries from the switches in the holder's field, keeping the holder itself and with
// it the title. Without a table it succeeds and changes nothing.
std::expected<void, CmdError> regenerate_toc(Session& s, std::uint8_t leader_value) {
    QW_TRY(range_toc_to_field(s));
    const auto range = toc_range(s.doc.body);
    if (!range) return {};
    const auto [start, end] = *range;
    const FieldCode code = FieldCode::parse(*toc_field(s.doc.body[start]->para()->objects));

    auto tab_leader = static_cast<doc::props::TabLeader>(leader_value);
    // The leader is read from the first old entry, so this has to come before the entries are
    // removed.
    if (leader_value == kKeepLeader) {
        tab_leader = doc::props::TabLeader::dot;
        if (end > start)
            if (const auto* first = s.doc.body[start + 1]->para();
                first && first->props->tabs && !first->props->tabs->empty())
                tab_leader = first->props->tabs->back().leader;
    }
    // The new entries follow those that stay as tracked deletions.
    const std::size_t size_before = s.doc.body.size();
    const std::size_t kept_end = start + QW_TRY(remove_entries(s, start, end));
    // Two separate shifts follow the selection, one for the removal and one for the insertion.
    // With the holder in block 2, three old and four new entries and no tracking, a caret in block
    // 9 goes to 6 here and to 10 at the end.
    follow_blocks(s, end, size_before);
    const std::size_t size_kept = s.doc.body.size();
    const float tab_pos = right_tab(s, start);
    // Collected while no new entry is in the body, so the paths count blocks without them; the
    // second pass corrects for that.
    const std::vector<TocEntry> entries = toc_entries(s, code.switches);

    std::vector<std::optional<std::string>> links(entries.size());
    std::optional<std::uint64_t> next_number;
    // Bookmarks go into the headings before the first layout. Entries from the same paragraph
    // share one, as the second request finds the first one's bookmark.
    if (has_switch(code, U'h'))
        for (std::size_t m = 0; m < entries.size(); ++m) {
            const std::uint32_t block = entries[m].path.last();
            const doc::para::Paragraph* p = s.doc.para(doc::StoryRef::Body(), doc::Path::top(block));
            const std::size_t ff = p ? hidden_bookmark_offset(*p) : 0;
            links[m] = "#" + QW_TRY(toc_bookmark_numbered(s, block, ff, next_number));
        }

    std::optional<LevelRange> no_numbers;
    if (const auto* n = first_switch(code, U'n')) {
        // \n without a value, or with an unreadable one, hides the numbers of all levels.
        no_numbers = LevelRange{1, 9};
        if (n->second)
            if (auto r = level_range(*n->second)) no_numbers = *r;
    }
    std::string separator = "\t";
    if (const auto* p = first_switch(code, U'p'); p && p->second) separator = *p->second;
    const bool tab_separator = separator.find('\t') != std::string::npos;

    // The first pass numbers pages from a layout without the entries, mainly to give the table its
    // length. The second lays the document out with them in place and writes them again, with
    // numbers that take into account how far the table pushes the headings down.
    for (int pass = 1; pass <= 2; ++pass) {
        bump(s);
        const std::shared_ptr<const layout::DocLayout> laid = s.layout();
        if (pass == 2)
            for (std::size_t m = 0; m < entries.size(); ++m)
                QW_TRY(doc_ok(s.doc.remove_block(doc::StoryRef::Body(),
                                                 doc::Path::top(static_cast<std::uint32_t>(kept_end + 1)))));
        std::size_t hint = 0;
        for (std::size_t m = 0; m < entries.size(); ++m) {
            const TocEntry& e = entries[m];
            const std::uint8_t level = static_cast<std::uint8_t>(e.level + 1);
            std::uint32_t block = e.path.last();
            // The layout of this pass was made with the entries in the body, so a heading below
            // the table is looked up that many blocks further down: with four entries, block 10
            // becomes 14.
            if (pass == 2 && block > start) block += static_cast<std::uint32_t>(entries.size());
            const bool shows = !(no_numbers && in_range(level, *no_numbers));
            std::string text = e.text;
            if (shows)
                text += separator + std::to_string(laid_page_number(s, laid.get(), Pos::body(block, e.offset), hint));
            doc::props::CharProps props;
            props.link = links[m];
            doc::para::Paragraph p = doc::para::Paragraph::with_text(text, props);
            p.props.mut().style = "TOC" + std::to_string(level);
            // Leaves the link to the text alone. It must precede track_insertion, which records
            // its revision on this mark.
            p.mark = doc::props::CharProps{};
            // A separator without a tab needs no tab stop, and neither does an entry without a
            // number.
            if (shows && tab_separator)
                p.props.mut().tabs = std::vector{doc::props::TabStop{tab_pos, doc::props::TabAlign::right, tab_leader}};
            track_insertion(s, p);
            QW_TRY(doc_ok(s.doc.insert_block(doc::StoryRef::Body(),
                                             doc::Path::top(static_cast<std::uint32_t>(kept_end + 1 + m)),
                                             doc::Block(std::move(p)))));
        }
    }
    // The two passes together add each entry once, so one shift is enough.
    follow_blocks(s, kept_end, size_kept);
    bump(s);
    return {};
}

// An existing table is replaced when options are given and just rebuilt when there are none.
// Without a table, the selection is deleted and a new one goes in at the caret.
CmdResult insert_toc(Session& s, const Json& args) {
    QW_TRY(range_toc_to_field(s));
    const auto range = toc_range(s.doc.body);
    const bool given = args.is_object() && !args.empty();
    bool replaced = false;
    if (range && given) {
        // Runs from the last block down to the holder, both included, without the unsigned index
        // passing below zero.
        for (std::size_t i = range->second + 1; i-- > range->first;)
            QW_TRY(doc_ok(s.doc.remove_block(doc::StoryRef::Body(), doc::Path::top(static_cast<std::uint32_t>(i)))));
        const auto at = doc::Path::top(static_cast<std::uint32_t>(range->first));
        // An empty paragraph holds the place of the old table so the caret has somewhere to stand;
        // it is removed again before the new holder goes in.
        QW_TRY(doc_ok(s.doc.insert_block(doc::StoryRef::Body(), at, doc::Block(doc::para::Paragraph()))));
        s.selection = Selection::caret(Pos{doc::StoryRef::Body(), at, 0});
        replaced = true;
    } else if (range) {
        QW_TRY(regenerate_toc(s, kKeepLeader));
        return sel_result(s);
    } else {
        QW_TRY(delete_selection(s));
    }
    const Pos caret = s.selection.focus;
    if (caret.story != doc::StoryRef::Body() || caret.path.ix.size() != 1)
        return fail("a table of contents goes in the main text");

    std::string title = "Contents";
    if (args.is_object())
        if (auto it = args.find("title"); it != args.end() && it->is_string()) title = it->get<std::string>();
    doc::para::Paragraph holder = doc::para::Paragraph::with_text(title, {});
    holder.props.mut().style = "TOCHeading";
    obj::Field field;
    field.instr = toc_instr(args);
    // The field object follows the title in the same paragraph, and toc_range recognises the
    // holder by it.
    QW_TRY(doc_ok(holder.insert_object(holder.text.size(), std::move(field), {})));
    std::uint32_t index = caret.path.last();
    const doc::para::Paragraph* here = s.doc.para(caret.story, caret.path);
    // In a paragraph with text the table goes between its two halves. An empty one is not split:
    // the table goes in front of it, and it stays as the line after the table.
    if (!here || !here->text.empty()) {
        const auto old_mark = here ? here->mark->ins : std::nullopt;
        index = QW_TRY(doc_ok(s.doc.split_paragraph(caret))).path.last();
        if (s.doc.settings.trackChanges) {
            // The break is part of the insertion: the first half's mark is new.
            const std::uint32_t rev = new_revision(s, doc::RevisionKind::insert);
            QW_TRY(doc_ok(s.doc.para_mut(caret.story, caret.path)))->mark.mut().ins = rev;
            // The second half ends with the original paragraph mark, so it gets back the insertion
            // state that mark had before the split.
            QW_TRY(doc_ok(s.doc.para_mut(caret.story, caret.path.with_last(index))))->mark.mut().ins = old_mark;
        }
    } else if (replaced) {
        QW_TRY(doc_ok(s.doc.remove_block(caret.story, caret.path)));
    }
    track_insertion(s, holder);
    QW_TRY(doc_ok(s.doc.insert_block(doc::StoryRef::Body(), doc::Path::top(index), doc::Block(std::move(holder)))));
    std::string leader_name = "dot";
    if (args.is_object())
        if (auto it = args.find("tabLeader"); it != args.end() && it->is_string()) leader_name = it->get<std::string>();
    // The leader is passed explicitly, as a new holder has no entries to read it from.
    QW_TRY(regenerate_toc(s, leader(leader_name)));
    s.clamp_selection();
    return sel_result(s);
}

// Takes the switches from the field and the leader from the old entries, so the arguments are not
// looked at.
CmdResult update_toc(Session& s, const Json&) {
    QW_TRY(regenerate_toc(s, kKeepLeader));
    return sel_result(s);
}

CmdResult remove_toc(Session& s, const Json&) {
    if (const auto range = toc_range(s.doc.body)) {
        const std::size_t size_before = s.doc.body.size();
        // The title goes too, as it shares the holder paragraph with the field. Removing from the
        // end keeps the remaining indexes valid.
        for (std::size_t i = range->second + 1; i-- > range->first;)
            QW_TRY(doc_ok(s.doc.remove_block(doc::StoryRef::Body(), doc::Path::top(static_cast<std::uint32_t>(i)))));
        follow_blocks(s, range->second, size_before);
        // Selection ends inside the removed blocks are not moved by follow_blocks, so they are
        // brought back into the document here.
        s.clamp_selection();
    }
    return sel_result(s);
}

}  // namespace quirewell::engine::cmd::references
