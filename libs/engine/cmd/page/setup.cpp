// Margins, orientation, paper size, vertical alignment, right-to-left columns, the first-page
// and odd-and-even settings, page numbering and whole property sets of the selected sections.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "base/ascii.hpp"
#include "doc/model/document.hpp"
#include "docjson/value.hpp"
#include "engine/cmd/page/page.hpp"
#include "engine/cmd/page/page_internal.hpp"
#include "engine/cmd/target.hpp"
#include "engine/p_internal.hpp"
#include "engine/session.hpp"
#include "layout/page/records.hpp"

namespace quirewell::engine::cmd::page {
namespace {

using doc::section::SectionProps;

// Reads and changes the page properties of the sections a selection covers. A handler first takes
// a copy of the caret's section from `sect` where it needs current values, then settles its
// arguments and refuses bad ones before it writes. Most edits go through `with_sect`, which finds
// the sections with `selected_section_ends`, edits each in place and answers with the caret's
// section as it then stands. In a header or footer `edited_section` picks the section instead of
// the block index. Mirrored margins and odd-and-even headers are settings of the whole document,
// so they reach beyond the selected sections.
struct MarginPreset {
    std::string_view name;
    float top, bottom, left, right;
};

// In points. `margins_preset_at` looks up its names here and dereferences the result unchecked, so
// renaming or removing a row means changing that function as well.
constexpr std::array<MarginPreset, 6> kMarginPresets{{
    {"normal", 72, 72, 72, 72},
    {"narrow", 36, 36, 36, 36},
    {"moderate", 72, 72, 54, 54},
    {"wide", 72, 72, 144, 144},
    {"mirrored", 72, 72, 90, 72},
    {"office2003", 72, 72, 90, 90},
}};

struct Paper {
    std::string_view name;
    float w, h;  // portrait
};

// Each row has its width no greater than its height and both sides within 7.2–1584, so the clamp
// in `size` leaves a named paper exactly as listed.
constexpr std::array<Paper, 12> kPapers{{
    {"Letter", 612, 792},
    {"Legal", 612, 1008},
    {"Executive", 522, 756},
    {"A3", 841.89f, 1190.55f},
    {"A4", 595.28f, 841.89f},
    {"A5", 419.53f, 595.28f},
    {"B4 (JIS)", 728.5f, 1031.8f},
    {"B5 (JIS)", 515.9f, 728.5f},
    {"Tabloid", 792, 1224},
    {"Statement", 396, 612},
    {"Envelope #10", 297, 684},
    {"Envelope DL", 311.8f, 623.6f},
}};

// The match is exact, case included, and the pointer leads into the constant table, so it stays
// valid. An unknown name gives null.
const MarginPreset* margin_preset(std::string_view name) {
    for (const auto& m : kMarginPresets)
        if (m.name == name) return &m;
    return nullptr;
}

// The position of the first section ending at or after the block; none past every end.
std::optional<std::size_t> section_at(const std::vector<std::size_t>& ends, std::size_t block) {
    // Relies on the ends being in ascending order. With ends 4 and 9, block 4 gives position 0,
    // block 5 gives 1 and block 10 gives none.
    for (std::size_t i = 0; i < ends.size(); ++i)
        if (ends[i] >= block) return i;
    return std::nullopt;
}

// The first index of the path is the outermost block, so a caret deep inside a table counts as
// being at the table. An empty path counts as block 0.
std::size_t top_block(const doc::Pos& p) { return p.path.empty() ? 0 : p.path.ix.front(); }

// A switch, or the opposite of the caret section's value.
bool switch_or_toggle(const Json& args, bool now) { return p::bool_(args, "value").value_or(!now); }

}  // namespace

// ---- what a command acts on ----

std::vector<std::size_t> all_section_ends(const Session& s) {
    std::vector<std::size_t> ends;
    for (const auto& [end, _] : s.doc.sections()) ends.push_back(end);
    return ends;
}

std::optional<std::size_t> edited_section(const Session& s) {
    const doc::StoryRef story = s.selection.focus.story;
    if (story.is_body()) return std::nullopt;
    const auto sections = s.doc.sections();
    // The laid-out page is asked first because several sections can name the same header, and only
    // the page tells which one is meant. Both the page number and the section number are checked
    // against the current sizes before they are used as indexes.
    if (const auto laid = s.current_layout(); laid && s.caret_page < laid->pages.size()) {
        const auto& page = laid->pages[s.caret_page];
        if ((page.header == story.id || page.footer == story.id) && page.section < sections.size()) return page.section;
    }
    // Without a page that shows the story, the first section in body order naming it in any of its
    // three header or footer slots wins.
    for (std::size_t i = 0; i < sections.size(); ++i) {
        const SectionProps& sec = *sections[i].second;
        for (const doc::section::HeaderSet* set : {&sec.headers, &sec.footers})
            if (set->default_ == story.id || set->first == story.id || set->even == story.id) return i;
    }
    return std::nullopt;
}

// Returns a copy, so values a handler took from it before an edit stay the old ones while the
// sections change.
SectionProps sect(const Session& s) {
    const auto sections = s.doc.sections();
    if (sections.empty()) return SectionProps{};
    if (const auto edited = edited_section(s); edited && *edited < sections.size()) return *sections[*edited].second;
    const std::size_t b = top_block(s.selection.focus);
    for (const auto& [end, props] : sections)
        if (end >= b) return *props;
    return *sections.front().second;
}

std::vector<std::size_t> selected_section_ends(const Session& s) {
    const std::vector<std::size_t> ends = all_section_ends(s);
    // A caret in a header or footer acts on the section that shows it: its block index is the
    // header's own, and read as a body block it would name an unrelated section.
    if (const auto edited = edited_section(s); edited && *edited < ends.size()) return {ends[*edited]};
    const auto [start, end] = s.selection.ordered();
    // A start past every end falls back to the first section, and an end past every end to the
    // start's own section. With ends 4, 9 and 15, a selection from block 5 to block 12 gives i = 1
    // and j = 2, and so the ends 9 and 15.
    const std::size_t i = section_at(ends, top_block(start)).value_or(0);
    const std::size_t j = section_at(ends, top_block(end)).value_or(i);
    if (j < i) return {};
    return {ends.begin() + static_cast<std::ptrdiff_t>(i), ends.begin() + static_cast<std::ptrdiff_t>(j) + 1};
}

Json section_result(const Session& s) { return docjson::to_value(sect(s)); }

Json with_sect(Session& s, doc::FunctionRef<void(SectionProps&)> edit) {
    // The list of ends is complete before the first edit runs. The edit may change properties but
    // gets no say in which sections follow.
    for (std::size_t end : selected_section_ends(s)) edit(s.doc.section_mut(end));
    return section_result(s);
}

float text_width(const SectionProps& props) {
    // A page 612 wide with side margins of 72 and no gutter gives 468.
    const float w = props.pageW - props.marginLeft - props.marginRight - props.gutter;
    return w >= 18 ? w : 18.0f;  // NaN too
}

std::optional<std::string_view> margins_preset_at(const Session& s) {
    const SectionProps c = sect(s);
    // Differences under half a point still count as the preset, so a length that was rounded on
    // the way keeps its mark.
    auto near = [](float a, float b) { return std::fabs(a - b) < 0.5f; };
    auto sides = [&](const MarginPreset& m) { return near(c.marginLeft, m.left) && near(c.marginRight, m.right); };
    auto all = [&](const MarginPreset& m) {
        return near(c.marginTop, m.top) && near(c.marginBottom, m.bottom) && sides(m);
    };
    // The document's mirror setting decides before the numbers do: when it is on, only "mirrored"
    // can be reported, and margins of 72 on all sides give none. When it is off, 90 left and 72
    // right match nothing.
    if (s.doc.settings.mirrorMargins) {
        const MarginPreset& m = *margin_preset("mirrored");
        return all(m) ? std::optional(m.name) : std::nullopt;
    }
    for (std::string_view name : {"normal", "narrow"})
        if (all(*margin_preset(name))) return name;
    // The three presets left to try all have 72 at top and bottom, so this one test covers those
    // sides and `sides` settles the rest.
    if (!near(c.marginTop, 72) || !near(c.marginBottom, 72)) return std::nullopt;
    for (std::string_view name : {"moderate", "wide", "office2003"})
        if (sides(*margin_preset(name))) return name;
    return std::nullopt;
}

// ---- handlers ----

CmdResult margins(Session& s, const Json& args) {
    const SectionProps c = sect(s);
    float top = c.marginTop, bottom = c.marginBottom, left = c.marginLeft, right = c.marginRight;
    const auto preset_name = p::str(args, "preset");
    const MarginPreset* preset = nullptr;
    if (preset_name) {
        preset = margin_preset(*preset_name);
        if (!preset) return std::unexpected(CmdError::bad_params("unknown preset `" + std::string(*preset_name) + "`"));
        // A preset sets all four sides, and any single side given with it is ignored. The gutter
        // is still read separately.
        top = preset->top, bottom = preset->bottom, left = preset->left, right = preset->right;
    } else {
        top = p::f32(args, "top").value_or(top);
        bottom = p::f32(args, "bottom").value_or(bottom);
        left = p::f32(args, "left").value_or(left);
        right = p::f32(args, "right").value_or(right);
    }
    const auto gutter = p::f32(args, "gutter");
    // At least 36 pt must remain each way. On a page of 612 by 792, left, right and gutter may add
    // up to 576, and top and bottom to 756. This stands before the first write, so a refused
    // command leaves the mirror setting alone too.
    if (left + right + gutter.value_or(c.gutter) > c.pageW - 36 || top + bottom > c.pageH - 36)
        return std::unexpected(CmdError::bad_params("margins leave no room for text"));

    // An explicit `mirror` wins over the preset. A preset other than "mirrored" turns mirroring
    // off, and with neither given the setting stays.
    if (const auto mirror = p::bool_(args, "mirror"))
        s.doc.settings.mirrorMargins = *mirror;
    else if (preset)
        s.doc.settings.mirrorMargins = preset->name == "mirrored";
    auto floor0 = [](float v) { return std::max(v, 0.0f); };
    return with_sect(s, [&](SectionProps& sp) {
        sp.marginTop = floor0(top);
        sp.marginBottom = floor0(bottom);
        sp.marginLeft = floor0(left);
        sp.marginRight = floor0(right);
        // Left out, the gutter is not written, so each section keeps its own.
        if (gutter) sp.gutter = floor0(*gutter);
    });
}

CmdResult orientation(Session& s, const Json& args) {
    const auto value = p::str(args, "value");
    // A missing or unknown value means the opposite of the caret's section. It is settled once, so
    // a selection of mixed sections ends up all one way.
    bool landscape = !sect(s).landscape;
    if (value == "portrait")
        landscape = false;
    else if (value == "landscape")
        landscape = true;
    return with_sect(s, [&](SectionProps& sp) {
        // A section already turned the right way must be skipped, or its sides would be swapped
        // and its margins rotated a second time.
        if (sp.landscape == landscape) return;
        sp.landscape = landscape;
        std::swap(sp.pageW, sp.pageH);
        const float t = sp.marginTop, b = sp.marginBottom, l = sp.marginLeft, r = sp.marginRight;
        // The margins turn with the paper, and the two branches undo each other. Top 10, bottom
        // 20, left 30, right 40 becomes top 30, bottom 40, left 20, right 10 in landscape, and
        // going back to portrait restores the first four.
        if (landscape) {
            sp.marginTop = l, sp.marginBottom = r, sp.marginLeft = b, sp.marginRight = t;
        } else {
            sp.marginTop = r, sp.marginBottom = l, sp.marginLeft = t, sp.marginRight = b;
        }
    });
}

CmdResult size(Session& s, const Json& args) {
    float a = 0, b = 0;
    if (const auto name = p::str(args, "name")) {
        const Paper* found = nullptr;
        for (const auto& paper : kPapers)
            if (base::ascii_iequal(paper.name, *name)) found = &paper;
        if (!found) return std::unexpected(CmdError::bad_params("unknown paper `" + std::string(*name) + "`"));
        a = found->w, b = found->h;
    } else {
        // Without a name both sides are required; a missing one ends the command here with an
        // error.
        a = QW_TRY(p::req_f32(args, "width"));
        b = QW_TRY(p::req_f32(args, "height"));
    }
    a = std::clamp(a, 7.2f, 1584.0f);
    b = std::clamp(b, 7.2f, 1584.0f);
    // Sorting the sides makes the order of width and height irrelevant: `oriented` gives the
    // longer one to the width only in a landscape section.
    const float lo = std::min(a, b), hi = std::max(a, b);
    auto oriented = [&](const SectionProps& sp) { return sp.landscape ? std::pair{hi, lo} : std::pair{lo, hi}; };

    const auto ends = selected_section_ends(s);
    const auto sections = s.doc.sections();
    // All sections are checked before any is written, so one that doesn't fit leaves the others
    // unchanged. Envelope #10 in portrait is 297 wide and allows 261 for side margins and gutter,
    // so the "wide" margins, 288 together, are refused.
    for (std::size_t end : ends)
        for (const auto& [e, sp] : sections)
            if (e == end) {
                const auto [w, h] = oriented(*sp);
                if (sp->marginLeft + sp->marginRight + sp->gutter > w - 36 || sp->marginTop + sp->marginBottom > h - 36)
                    return std::unexpected(CmdError::bad_params(
                        "The margins don't fit on a page this size; make the margins smaller first."));
                break;
            }
    for (std::size_t end : ends) {
        SectionProps& sp = s.doc.section_mut(end);
        std::tie(sp.pageW, sp.pageH) = oriented(sp);
    }
    return section_result(s);
}

CmdResult vertical_align(Session& s, const Json& args) {
    using doc::section::PageVAlign;
    const std::string_view v = p::str(args, "value").value_or("");
    PageVAlign align = PageVAlign::top;
    if (v == "center" || v == "middle")
        align = PageVAlign::center;
    else if (v == "justify" || v == "both" || v == "justified")
        align = PageVAlign::justify;
    else if (v == "bottom")
        align = PageVAlign::bottom;
    return with_sect(s, [&](SectionProps& sp) { sp.valign = align; });
}

CmdResult section_rtl(Session& s, const Json& args) {
    // The new value comes from the caret's section before any edit, so toggling a mixed selection
    // gives all its sections the same value instead of flipping each.
    const bool rtl = switch_or_toggle(args, sect(s).rtl);
    return with_sect(s, [&](SectionProps& sp) { sp.rtl = rtl; });
}

CmdResult different_first_page(Session& s, const Json& args) {
    const bool title = switch_or_toggle(args, sect(s).titlePage);
    return with_sect(s, [&](SectionProps& sp) { sp.titlePage = title; });
}

CmdResult different_odd_even(Session& s, const Json& args) {
    // This belongs to the document and no section changes, so the answer is the selection result
    // and not the section's.
    s.doc.settings.evenOddHeaders = switch_or_toggle(args, s.doc.settings.evenOddHeaders);
    return sel_result(s);
}

CmdResult page_number_format(Session& s, const Json& args) {
    const auto format = p::str(args, "format");
    const auto start = p::u64(args, "start");
    return with_sect(s, [&](SectionProps& sp) {
        // The two arguments differ when left out: the format stays as it is, but a missing start
        // removes the section's start number.
        if (format) sp.pageNumFormat = doc::NumFormat::from_ooxml(*format);
        if (start)
            sp.pageNumStart = static_cast<std::uint32_t>(std::min<std::uint64_t>(*start, 100000));
        else
            sp.pageNumStart.reset();
    });
}

CmdResult page_setup(Session& s, const Json& args) {
    const Json* given = p::member(args, "section");
    if (!given) {
        // With no properties given, the command only queues a request to open the dialog and
        // reports the section unchanged.
        s.ui_requests.push_back(Json{{"open", "pageSetup"}});
        return section_result(s);
    }
    auto props = docjson::from_value<SectionProps>(*given);
    if (!props) return std::unexpected(CmdError::bad_params(props.error().message));
    // The parsed set replaces the section's properties whole; nothing of the old ones is merged
    // in. Parsing comes first, so input that does not read changes no section.
    return with_sect(s, [&](SectionProps& sp) { sp = *props; });
}

CmdResult section_query(Session& s, const Json&) { return section_result(s); }

}  // namespace quirewell::engine::cmd::page
