/*
 * Creates, fills, opens and removes headers and footers. Their content lives in document parts
 * with ids, and a section shows one by naming its id in a default, first-page or even-page slot.
 * Commands without a page work on the default slot of the caret's section, while those with a page
 * ask the layout which part that page shows. Parts that create_hf makes are noted in the session's
 * hf_list, so that those still empty can be dropped on closing and left out of a saved copy.
 */
#include "engine/cmd/insert/headers.hpp"

#include <algorithm>
#include <functional>
#include <limits>
#include <string>
#include <string_view>

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include "base/try.hpp"
#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "doc/model/inline_object.hpp"
#include "engine/cmd/insert/insert_internal.hpp"
#include "engine/cmd/insert/tracking.hpp"
#include "engine/cmd/page/page.hpp"
#include "engine/cmd/page/page_internal.hpp"
#include "engine/cmd/target.hpp"
#include "engine/p.hpp"
#include "engine/session.hpp"
#include "layout/page/records.hpp"

namespace quirewell::engine::cmd::insert {
namespace {

using doc::section::HeaderSet;

doc::PartKind hf_kind(bool header) { return header ? doc::PartKind::header : doc::PartKind::footer; }

// An empty paragraph in the header or footer style.
doc::para::Paragraph hf_para(bool header, std::string_view text = {}) {
    doc::para::Paragraph p = doc::para::Paragraph::with_text(text, {});
    p.props.mut().style = header ? "Header" : "Footer";
    return p;
}

// A page-number field as a new one shows it before layout fills it in.
doc::para::InlineObject page_field(std::string instr) {
    doc::para::obj::Field f;
    f.instr = std::move(instr);
    f.result = "1";
    return doc::para::InlineObject(std::move(f));
}

// A body block of the caret's section: the caret's own top-level block, or in a header or
// footer the last block of the section it is edited for (its path indexes the header's own
// paragraphs, which as a body index would name an unrelated section).
std::size_t caret_block(const Session& s) {
    // An index past the present sections is passed over, and the caret's own path decides.
    if (const auto edited = page::edited_section(s))
        if (const auto sections = s.doc.sections(); *edited < sections.size()) return sections[*edited].first;
    const doc::Path& path = s.selection.focus.path;
    return path.empty() ? 0 : path.ix[0];
}

const HeaderSet& hf_set(const doc::section::SectionProps& sec, bool header) {
    return header ? sec.headers : sec.footers;
}
HeaderSet& hf_set(doc::section::SectionProps& sec, bool header) { return header ? sec.headers : sec.footers; }

// Returns the slot itself, not a copy, so that create_hf can assign a new id through it.
std::optional<std::uint32_t>& slot_of(HeaderSet& set, layout::HfSlot slot) {
    switch (slot) {
    case layout::HfSlot::first:
        return set.first;
    case layout::HfSlot::even:
        return set.even;
    case layout::HfSlot::default_:
        break;
    }
    return set.default_;
}

// The own default entry of the caret's section, when it names a part that exists.
std::optional<std::uint32_t> own_default(const Session& s, bool header) {
    // A header inherited from an earlier section does not count, nor does an id whose part is
    // gone. In both cases hf_part makes a new part and enters it here.
    const auto sections = s.doc.sections();
    const auto& sec = *sections[s.doc.section_index_of(caret_block(s))].second;
    const auto id = hf_set(sec, header).default_;
    if (id && s.doc.parts.contains(*id)) return id;
    return std::nullopt;
}

// The part is only registered with the document; no page shows it until a slot of a section names
// the id.
std::expected<std::uint32_t, CmdError> new_part(Session& s, bool header, doc::Blocks blocks) {
    auto id = s.doc.try_add_part(hf_kind(header), std::move(blocks));
    if (!id) return std::unexpected(CmdError::from(id.error()));
    return *id;
}

// Replaces the whole content of the part but keeps its id, so every section that names it shows
// the new blocks.
std::expected<void, CmdError> fill(Session& s, std::uint32_t id, doc::Blocks blocks) {
    if (auto set = s.doc.set_story(doc::StoryRef::Part(id), std::move(blocks)); !set)
        return std::unexpected(CmdError::from(set.error()));
    return {};
}

Json story_result(std::uint32_t id) { return Json{{"story", id}}; }

// The caret at the end of the part, its id as the result.
Json enter_at_end(Session& s, std::uint32_t id) {
    s.selection = Selection::caret(s.doc.end_of(doc::StoryRef::Part(id)));
    return story_result(id);
}

// The paragraph of a preset.
std::expected<doc::para::Paragraph, CmdError> preset_para(const Session& s, std::string_view preset, bool header) {
    // An untitled document gets a placeholder. The title is copied in as text, so a later change
    // of title does not reach the header.
    if (preset == "title") {
        doc::para::Paragraph p = hf_para(header, s.doc.core.title.empty() ? "[Document title]" : s.doc.core.title);
        p.props.mut().align = doc::props::Align::center;
        return p;
    }
    if (preset == "blankThree") return hf_para(header, "[Type here]\t[Type here]\t[Type here]");
    if (preset == "pageNumber") {
        doc::para::Paragraph p = hf_para(header);
        p.props.mut().align = doc::props::Align::center;
        if (auto r = p.insert_object(0, page_field("PAGE"), {}); !r) return std::unexpected(CmdError::from(r.error()));
        return p;
    }
    // Any preset name not handled above ends here with a single placeholder.
    return hf_para(header, "[Type here]");
}

// Pages are counted from 0: shown_hf uses the number as an index into the laid-out pages.
std::optional<std::uint64_t> page_arg(const Json& args) {
    return args.is_object() ? p::u64(args, "page") : std::nullopt;
}

// Limits the number instead of cutting it. With a 32-bit size_t, a cast alone would turn
// 4294967296 into 0 and name the first page.
std::size_t as_index(std::uint64_t page) {
    return static_cast<std::size_t>(std::min<std::uint64_t>(page, std::numeric_limits<std::size_t>::max()));
}

// Resets just the slots that name one of the ids; a section keeps its other entries.
void clear_slots(HeaderSet& set, const std::vector<std::uint32_t>& ids) {
    for (auto* slot : {&set.default_, &set.first, &set.even})
        if (*slot && std::find(ids.begin(), ids.end(), **slot) != ids.end()) slot->reset();
}

// Applies the change to the last section and to every section break of the body, tables
// included; a paragraph is copied for writing only when the test says it needs the change.
std::expected<void, CmdError> each_section(doc::Document& d,
                                           const std::function<bool(const doc::section::SectionProps&)>& needs,
                                           const std::function<void(doc::section::SectionProps&)>& change) {
    // The change replaces section properties only and moves no paragraph, so the paths collected
    // at the start stay valid throughout the loop.
    for (const doc::Path& path : d.para_paths(doc::StoryRef::Body())) {
        const doc::para::Paragraph* p = d.para(doc::StoryRef::Body(), path);
        if (!p || !p->section || !needs(*p->section)) continue;
        auto mut = d.para_mut(doc::StoryRef::Body(), path);
        if (!mut) return std::unexpected(CmdError::from(mut.error()));
        change(*(*mut)->section);
    }
    // The last section is stored in the document, not in a paragraph, so it is changed without the
    // test. The change must therefore do no harm to a section that does not need it. A failure in
    // the loop returns before this point, with the earlier breaks already changed.
    change(d.lastSection);
    return {};
}

}  // namespace

// Gives the caret's section a default part of its own if it lacks one. Text written afterwards
// then goes into that part and not into the one the section inherited.
std::expected<std::uint32_t, CmdError> hf_part(Session& s, bool header) {
    if (auto id = own_default(s, header)) return *id;
    // The part is made before the slot is touched, so a refusal leaves the section as it was.
    const std::uint32_t id = QW_TRY(new_part(s, header, {doc::para_block(hf_para(header))}));
    hf_set(s.doc.section_mut(caret_block(s)), header).default_ = id;
    return id;
}

// Three outcomes are kept apart: an error for a page that does not exist, an empty optional for a
// page without a header or footer, and otherwise the id. Callers create a part in the second case
// only.
std::expected<std::optional<std::uint32_t>, CmdError> shown_hf(Session& s, std::uint64_t page, bool header) {
    // A page shown while the rest is laid out is among those laid out so far.
    const auto laid = s.layout_for({std::nullopt, as_index(page)});
    if (!laid || page >= laid->pages.size())
        return std::unexpected(CmdError::bad_params(fmt::format("no page {}", page)));
    const layout::Page& pg = laid->pages[as_index(page)];
    const auto id = header ? pg.header : pg.footer;
    if (id && s.doc.parts.contains(*id)) return id;
    return std::nullopt;
}

// "text" wins over "preset"; with neither, the part keeps its content and only the caret moves
// into it.
CmdResult header_footer(Session& s, const Json& args, bool header) {
    const std::uint32_t id = QW_TRY(hf_part(s, header));
    const auto text = p::str(args, "text");
    const auto preset = p::str(args, "preset");
    if (text) {
        doc::Blocks blocks;
        std::string_view rest = *text;
        for (;;) {
            // Each line becomes a paragraph: "a\nb" gives two, "a\n" gives "a" and an empty one,
            // and an empty text still gives one, so the part is never left without a paragraph.
            const std::size_t lf = rest.find('\n');
            blocks.push_back(doc::para_block(hf_para(header, rest.substr(0, lf))));
            if (lf == std::string_view::npos) break;
            rest.remove_prefix(lf + 1);
        }
        QW_TRY(fill(s, id, std::move(blocks)));
    } else if (preset) {
        doc::para::Paragraph p = QW_TRY(preset_para(s, *preset, header));
        QW_TRY(fill(s, id, {doc::para_block(std::move(p))}));
    }
    // Taken after the fill, because the blocks a position from before it would point into have
    // been replaced.
    s.selection = Selection::caret(s.doc.start_of(doc::StoryRef::Part(id)));
    return story_result(id);
}

// "current" puts the field into the text at the caret, "top" goes to the header and any other
// position to the footer. In a header or footer the number replaces what the part held.
CmdResult page_number(Session& s, const Json& args) {
    const std::string_view position = p::str(args, "position").value_or("bottom");
    const auto align = p::str(args, "align");
    const auto format = p::str(args, "format");
    if (position == "current") {
        QW_TRY(place_field(s, "PAGE", "1"));
        return sel_result(s);
    }
    const bool header = position == "top";
    const std::uint32_t id = QW_TRY(hf_part(s, header));
    doc::para::Paragraph p = hf_para(header);
    // A missing or unknown alignment means centred.
    p.props.mut().align = align == std::optional<std::string_view>("left")    ? doc::props::Align::left
                          : align == std::optional<std::string_view>("right") ? doc::props::Align::right
                                                                              : doc::props::Align::center;
    p.props.mut().tabs = std::vector<doc::props::TabStop>{
        doc::props::TabStop{0, doc::props::TabAlign::clear, doc::props::TabLeader::none}};
    // Turns a document error into a command error, the kind QW_TRY passes on from this function.
    auto check = [](std::expected<void, doc::DocError> r) -> std::expected<void, CmdError> {
        if (!r) return std::unexpected(CmdError::from(r.error()));
        return {};
    };
    if (format && format->find("of") != std::string_view::npos) {
        doc::props::CharProps bold;
        bold.bold = true;
        // The text has two spaces after "Page", and offset 5 lies between them, so the page number
        // gets one on each side. The second offset is read after that insertion, which puts the
        // page count at the very end: "Page 1 of 1" until layout fills it in.
        if (auto r = p.insert_text(0, "Page  of ", {}); !r) return std::unexpected(CmdError::from(r.error()));
        QW_TRY(check(p.insert_object(5, page_field("PAGE"), bold)));
        QW_TRY(check(p.insert_object(p.text.size(), page_field("NUMPAGES"), bold)));
    } else {
        QW_TRY(check(p.insert_object(0, page_field("PAGE"), {})));
    }
    // Has to come before the fill, which moves the paragraph away.
    track_para(s, p);
    QW_TRY(fill(s, id, {doc::para_block(std::move(p))}));
    return story_result(id);
}

// With a page, a part the page already shows is reused, and otherwise a new one is made for the
// kind of page it is. Without a page, the caret's section decides. Only parts made here enter
// hf_list, so an empty header that was there before is not removed on closing.
CmdResult create_hf(Session& s, const Json& args, bool header) {
    std::uint32_t id = 0;
    if (const auto page = page_arg(args)) {
        s.caret_page = as_index(*page);
        const auto shown = QW_TRY(shown_hf(s, *page, header));
        if (shown) {
            id = *shown;
        } else {
            // Asked for again because shown_hf returns only the id, and the slot depends on the
            // page's variant. A first page, for example, needs the first slot, as an entry in the
            // default one would not show there.
            const auto laid = s.layout_for({std::nullopt, as_index(*page)});
            const layout::HfSlot slot = laid && *page < laid->pages.size() ? laid->pages[as_index(*page)].header_variant
                                                                           : layout::HfSlot::default_;
            id = QW_TRY(new_part(s, header, {doc::para_block(hf_para(header))}));
            // Entered in the first section, the part reaches the page through the later
            // sections that have no entry of their own.
            const std::size_t first_end = s.doc.sections().front().first;
            slot_of(hf_set(s.doc.section_mut(first_end), header), slot) = id;
            s.hf_list.push_back(id);
        }
    } else {
        // hf_part does not say whether it made the part, so the count before and after tells.
        const std::size_t parts = s.doc.parts.size();
        id = QW_TRY(hf_part(s, header));
        if (s.doc.parts.size() > parts) s.hf_list.push_back(id);
    }
    return enter_at_end(s, id);
}

// Opens an existing header or footer without changing its content. When there is none, the create
// command is run by name and its result returned, so nothing below applies to that case.
CmdResult edit_hf(Session& s, const Json& args, bool header) {
    const char* create = header ? "insert.createHeader" : "insert.createFooter";
    std::optional<std::uint32_t> id;
    if (const auto page = page_arg(args)) {
        id = QW_TRY(shown_hf(s, *page, header));
        if (!id) return s.run(create, Json{{"page", *page}});
        // Set only once a part is found; on the other path create_hf stores the page from its own
        // arguments.
        s.caret_page = as_index(*page);
    } else {
        id = own_default(s, header);
        if (!id) return s.run(create, Json::object());
    }
    // The view shows the header or footer as the one being edited.
    ++s.edit_generation;
    s.dirty = true;
    return enter_at_end(s, *id);
}

// Empty means exactly one block, a paragraph with neither text nor objects. A part holding just a
// page field, a table or two empty paragraphs is kept. Ids stay in hf_list after their part is
// gone, so a missing part is skipped.
std::vector<std::uint32_t> new_empty_headers(const Session& s) {
    std::vector<std::uint32_t> out;
    for (const std::uint32_t id : s.hf_list) {
        const auto it = s.doc.parts.find(id);
        if (it == s.doc.parts.end()) continue;
        const doc::Part& part = it->second;
        if (part.kind != doc::PartKind::header && part.kind != doc::PartKind::footer) continue;
        if (part.blocks.size() != 1) continue;
        const doc::para::Paragraph* p = part.blocks[0]->para();
        if (p && p->text.empty() && p->objects.empty()) out.push_back(id);
    }
    return out;
}

// The slots are cleared before the parts are erased, so no section is left naming a part that no
// longer exists. The result says whether a part was erased.
bool strip_headers(doc::Document& d, const std::vector<std::uint32_t>& ids) {
    if (ids.empty()) return false;
    const auto names = [&](const doc::section::SectionProps& sec) {
        for (const HeaderSet* set : {&sec.headers, &sec.footers})
            for (const auto& slot : {set->default_, set->first, set->even})
                if (slot && std::find(ids.begin(), ids.end(), *slot) != ids.end()) return true;
        return false;
    };
    // Opening a body paragraph for writing cannot fail on a path the walk gave.
    (void)each_section(d, names, [&](doc::section::SectionProps& sec) {
        clear_slots(sec.headers, ids);
        clear_slots(sec.footers, ids);
    });
    bool removed = false;
    // The erase must stand on the left of the "or": the other way round, the first success would
    // keep the remaining parts from being erased.
    for (const std::uint32_t id : ids) removed = d.parts.erase(id) > 0 || removed;
    return removed;
}

// The session's own document stays untouched, so a header that is open but still empty can be
// typed into after saving. An empty result means there is nothing to leave out, and the document
// is not copied for that answer.
std::optional<doc::Document> saved_copy(const Session& s) {
    const std::vector<std::uint32_t> ids = new_empty_headers(s);
    if (ids.empty()) return std::nullopt;
    doc::Document copy = s.doc;
    if (!strip_headers(copy, ids)) return std::nullopt;
    return copy;
}

// The removal runs as a command of its own, and only when there is something to remove. Its result
// is ignored, so the caret returns to the body even if it fails.
CmdResult close_header(Session& s, const Json&) {
    if (!new_empty_headers(s).empty()) (void)s.run("insert.removeEmptyHeaders", Json::object());
    // The caret may still stand in a part that has just been erased, so it has to be moved before
    // the selection result is built.
    s.selection = Selection::caret(s.doc.start_of(doc::StoryRef::Body()));
    return sel_result(s);
}

CmdResult remove_empty_headers(Session& s, const Json&) {
    // The document is changed directly here, so the edit count and the dirty flag are set by hand,
    // and only if a part really went.
    if (strip_headers(s.doc, new_empty_headers(s))) {
        ++s.edit_generation;
        s.dirty = true;
    }
    return sel_result(s);
}

// Clears the default, first-page and even-page entries of every section, which leaves nothing to
// inherit. The parts themselves are not erased here.
CmdResult remove_header(Session& s, const Json&) {
    QW_TRY(each_section(
        s.doc, [](const doc::section::SectionProps& sec) { return sec.headers != HeaderSet{}; },
        [](doc::section::SectionProps& sec) { sec.headers = HeaderSet{}; }));
    return sel_result(s);
}

// Every section's footers, as Remove Header does for headers: a section without footers of its own
// shows the footers of the section before it, so clearing only the last section's would leave an
// inherited footer on every page (and in the file the Document Inspector cleans).
CmdResult remove_footer(Session& s, const Json&) {
    QW_TRY(each_section(
        s.doc, [](const doc::section::SectionProps& sec) { return sec.footers != HeaderSet{}; },
        [](doc::section::SectionProps& sec) { sec.footers = HeaderSet{}; }));
    return sel_result(s);
}

}  // namespace quirewell::engine::cmd::insert
