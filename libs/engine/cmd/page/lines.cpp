// Line numbering of sections, the document's automatic hyphenation settings, the text direction
// of cells, text boxes and sections, and the document grid.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include <nlohmann/json.hpp>

#include "doc/keywords.hpp"
#include "doc/model/document.hpp"
#include "doc/model/table.hpp"
#include "doc/styles/resolve.hpp"
#include "engine/cmd/objects/handlers.hpp"
#include "engine/cmd/page/page.hpp"
#include "engine/cmd/page/page_internal.hpp"
#include "engine/cmd/table/cell_format.hpp"
#include "engine/p_internal.hpp"
#include "engine/session.hpp"

namespace quirewell::engine::cmd::page {
namespace {

using doc::props::TextDirection;
using doc::section::DocGrid;
using doc::section::DocGridType;
using doc::section::LineNumbering;
using doc::section::LineNumberRestart;
using doc::section::SectionProps;

// Reads and changes line numbering, automatic hyphenation, text direction and the document grid.
// Line numbering and the grid belong to the section and are written through `with_sect`;
// hyphenation is a setting of the whole document; text direction goes to the table cell, the text
// box or the section, whichever holds the caret. Numeric arguments are clamped into range, while
// unknown keywords are refused before anything is changed. The grid code converts between lines or
// characters per page and the stored pitches, using the size of "Normal" as the base character
// width.
constexpr std::int32_t kCharSpaceLimit = 6488064;  // ±1584 pt in 1/4096 pt

// Clamps in 64 bits before narrowing, since a huge value could otherwise wrap to a small one. The
// lower bound of 1 also keeps the grid code from dividing by zero.
std::uint32_t count_in(std::uint64_t v, std::uint32_t hi) {
    return static_cast<std::uint32_t>(std::clamp<std::uint64_t>(v, 1, hi));
}

// Margins can take up the whole page height; the floor of 18 points keeps the line pitch
// calculation positive.
float text_height(const SectionProps& props) {
    const float h = props.pageH - props.marginTop - props.marginBottom;
    return h >= 18 ? h : 18.0f;
}

// The font size of a "Normal" paragraph, clamped to 1–1584; 10.5 when it is not a number.
float base_font_size(const Session& s) {
    const float b = s.doc.styles.resolve_char_in("Normal", nullptr, {}).size;
    return std::isfinite(b) ? std::clamp(b, 1.0f, 1584.0f) : 10.5f;
}

// A top-level paragraph has one path step; each table level adds table row, cell and block, so a
// cell's paragraph has at least four.
bool caret_in_cell(const Session& s) { return s.selection.focus.path.size() > 3; }

doc::TextVert text_vert(TextDirection d) {
    switch (d) {
    case TextDirection::down:
        return doc::TextVert::vert;
    case TextDirection::up:
        return doc::TextVert::vert270;
    case TextDirection::horizontal:
        break;
    }
    return doc::TextVert::horz;
}

}  // namespace

// ---- line numbers ----

CmdResult line_numbers(Session& s, const Json& args) {
    // Stays empty when "value" is absent, which below means keeping the section's restart mode if
    // other details are given.
    std::optional<LineNumberRestart> restart;
    if (const auto value = p::str(args, "value")) {
        if (*value == "none") {
            return with_sect(s, [](SectionProps& sp) { sp.lineNumbers.reset(); });
        }
        if (*value == "continuous")
            restart = LineNumberRestart::continuous;
        else if (*value == "restartPage")
            restart = LineNumberRestart::page;
        else if (*value == "restartSection")
            restart = LineNumberRestart::section;
        else
            return std::unexpected(CmdError::bad_params("unknown value `" + std::string(*value) + "`"));
    }
    const auto start = p::u64(args, "start");
    const auto count_by = p::u64(args, "countBy");
    const auto distance = p::f32(args, "distance");
    const LineNumbering fresh{1, 1, 0, LineNumberRestart::continuous};
    return with_sect(s, [&](SectionProps& sp) {
        // With no number given, the numbering starts over from the defaults, dropping an earlier
        // start, interval and distance.
        if (!start && !count_by && !distance) {
            LineNumbering n = fresh;
            n.restart = restart.value_or(LineNumberRestart::continuous);
            sp.lineNumbers = n;
            return;
        }
        // With at least one number given, the existing numbering is edited and the rest kept. If
        // the section starts at 5, {"countBy": 10} still starts at 5 and only changes the
        // interval.
        LineNumbering n = sp.lineNumbers.value_or(fresh);
        if (start) n.start = count_in(*start, 32767);
        if (count_by) n.countBy = count_in(*count_by, 100);
        if (distance) n.distance = std::clamp(*distance, 0.0f, 1584.0f);
        if (restart) n.restart = *restart;
        sp.lineNumbers = n;
    });
}

// ---- automatic hyphenation ----

CmdResult hyphenation(Session& s, const Json& args) {
    auto& st = s.doc.settings;
    auto given = [&](std::string_view name) {
        const Json* m = p::member(args, name);
        return m && !m->is_null();
    };
    // Tells a bare call, which toggles hyphenation, from one that only adjusts details: {"zone":
    // 18} must not switch it on or off. An explicit null counts as absent.
    const bool details = given("zone") || given("caps") || given("limit");
    if (const auto value = p::bool_(args, "value"))
        st.autoHyphenation = *value;
    else if (!details)
        st.autoHyphenation = !st.autoHyphenation;
    if (const auto zone = p::f32(args, "zone")) st.hyphenationZone = std::clamp(*zone, 0.0f, 1584.0f);
    if (const auto caps = p::bool_(args, "caps")) st.hyphenateCaps = *caps;
    // Capped from above only, so 0 is stored as given.
    if (const auto limit = p::u64(args, "limit"))
        st.consecutiveHyphenLimit = static_cast<std::uint32_t>(std::min<std::uint64_t>(*limit, 32767));
    // JSON has no way to write infinity or NaN, so such a zone is reported as null.
    const Json zone = std::isfinite(st.hyphenationZone) ? Json(static_cast<double>(st.hyphenationZone)) : Json();
    return Json{{"value", st.autoHyphenation},
                {"zone", zone},
                {"caps", st.hyphenateCaps},
                {"limit", st.consecutiveHyphenLimit}};
}

// ---- text direction ----

TextDirection text_direction_at(const Session& s) {
    const doc::Pos& at = s.selection.focus;
    if (caret_in_cell(s)) {
        const auto& ix = at.path.ix;
        // The last three steps are row, cell and paragraph, and what precedes them is the table's
        // path. {4, 1, 2, 0} means table {4}, row 1, cell 2; for a nested table the same cut
        // yields the innermost one.
        const doc::Path table_path(std::vector<std::uint32_t>(ix.begin(), ix.end() - 3));
        const auto* table = s.doc.table(at.story, table_path);
        const std::size_t row = ix[ix.size() - 3], cell = ix[ix.size() - 2];
        if (!table || row >= table->rows.size() || cell >= table->rows[row].cells.size())
            return TextDirection::horizontal;
        return table->rows[row].cells[cell].props->textDirection;
    }
    if (const auto box = objects::text_box_target(s)) {
        const auto it = s.doc.parts.find(box->second);
        if (it == s.doc.parts.end()) return TextDirection::horizontal;
        // A text box can hold other vertical modes than these two; they read as horizontal.
        switch (it->second.body.vert) {
        case doc::TextVert::vert:
            return TextDirection::down;
        case doc::TextVert::vert270:
            return TextDirection::up;
        default:
            return TextDirection::horizontal;
        }
    }
    return sect(s).textDirection;
}

CmdResult text_direction(Session& s, const Json& args) {
    TextDirection dir;
    // Each direction goes by several names, which all map to the same three values here.
    if (const auto value = p::str(args, "value")) {
        const std::string_view v = *value;
        if (v == "horizontal" || v == "lrTb" || v == "horz")
            dir = TextDirection::horizontal;
        else if (v == "down" || v == "tbRl" || v == "vert" || v == "rotate90")
            dir = TextDirection::down;
        else if (v == "up" || v == "btLr" || v == "vert270" || v == "rotate270")
            dir = TextDirection::up;
        else
            return std::unexpected(CmdError::bad_params("unknown text direction `" + std::string(v) + "`"));
    } else {
        // Without a value the command cycles from horizontal to down to up and back, starting from
        // the direction at the caret.
        switch (text_direction_at(s)) {
        case TextDirection::horizontal:
            dir = TextDirection::down;
            break;
        case TextDirection::down:
            dir = TextDirection::up;
            break;
        default:
            dir = TextDirection::horizontal;
        }
    }
    // Tests cell, then text box, then section, in the same order as `text_direction_at`, so the
    // cycle changes the very object whose direction it read.
    if (caret_in_cell(s)) {
        // The table command turns the selected cells.
        const char* word = dir == TextDirection::down ? "tbRl" : dir == TextDirection::up ? "btLr" : "lrTb";
        return table::text_direction(s, Json{{"value", word}});
    }
    if (objects::text_box_target(s))
        return objects::set_text_body(s, [&](doc::TextBody& body) { body.vert = text_vert(dir); });
    return with_sect(s, [&](SectionProps& sp) { sp.textDirection = dir; });
}

// ---- document grid ----

Json grid_result(const SectionProps& props, float base_size) {
    // Clamped here too, because the size arrives as a parameter and need not come from
    // `base_font_size`.
    const float b = std::isfinite(base_size) ? std::clamp(base_size, 1.0f, 1584.0f) : 10.5f;
    const DocGrid g = props.docGrid.value_or(DocGrid{});
    const float pitch = std::isfinite(g.linePitch) ? std::clamp(g.linePitch, 1.0f, 1584.0f) : 18.0f;
    const std::int32_t space = std::clamp(g.charSpace, -kCharSpaceLimit, kCharSpaceLimit);
    // Character spacing is stored in 1/4096 point on top of the font size: 10.5 points with a
    // spacing of 4096 gives a pitch of 11.5.
    const float char_pitch = std::clamp(b + static_cast<float>(space) / 4096.0f, 1.0f, 1584.0f);
    const std::string_view type = g.type == DocGridType::default_ ? "none" : doc::keyword(g.type);
    return Json{{"type", type},
                {"linePitch", static_cast<double>(pitch)},
                {"charSpace", g.charSpace},
                {"charPitch", static_cast<double>(char_pitch)},
                {"linesPerPage", props.grid_lines_per_page()},
                {"charsPerLine", props.grid_chars_per_line(b)}};
}

CmdResult document_grid(Session& s, const Json& args) {
    std::optional<DocGridType> type;
    if (const auto word = p::str(args, "type")) {
        if (*word == "none" || *word == "default")
            type = DocGridType::default_;
        else if (!(type = doc::section::doc_grid_type_from_ooxml(*word)))
            return std::unexpected(CmdError::bad_params("unknown grid type `" + std::string(*word) + "`"));
    }
    const auto lines = p::u64(args, "linesPerPage");
    const auto chars = p::u64(args, "charsPerLine");
    const auto pitch = p::f32(args, "linePitch");
    std::optional<std::int32_t> space;
    if (const Json* m = p::member(args, "charSpace"); m && m->is_number()) {
        const double v = m->get<double>();
        // Clamped as a double first, since converting an out-of-range double to an integer is
        // undefined. The fraction is cut off.
        if (std::isfinite(v))
            space = static_cast<std::int32_t>(std::clamp<double>(v, -kCharSpaceLimit, kCharSpaceLimit));
    }
    const float b = base_font_size(s);
    // Without any usable argument the command changes nothing and just reports the grid.
    if (type || lines || chars || pitch || space) {
        with_sect(s, [&](SectionProps& sp) {
            // Starts from the section's grid, so fields that weren't given keep their values.
            DocGrid g = sp.docGrid.value_or(DocGrid{});
            if (type) g.type = *type;
            // An explicit pitch wins over a line count. Otherwise the text height is divided among
            // the lines: 648 points for 36 lines gives a pitch of 18.
            if (pitch)
                g.linePitch = std::clamp(*pitch, 1.0f, 1584.0f);
            else if (lines)
                g.linePitch = std::clamp(text_height(sp) / static_cast<float>(count_in(*lines, 1000)), 1.0f, 1584.0f);
            if (space) {
                g.charSpace = *space;
            } else if (chars) {
                // Turns a character count into extra spacing. A text width of 468 for 39
                // characters gives 12 points each; with a base of 10.5 the difference of 1.5 is
                // stored as 6144. If there are more characters than fit at the base size, the
                // spacing turns negative.
                float per = text_width(sp) / static_cast<float>(count_in(*chars, 1000));
                per = std::isfinite(per) ? std::clamp(per, 1.0f, 1584.0f) : b;
                const double v = std::round(static_cast<double>(per - b) * 4096.0);
                g.charSpace = static_cast<std::int32_t>(std::clamp<double>(v, -kCharSpaceLimit, kCharSpaceLimit));
            }
            sp.docGrid = g;
        });
    }
    // Uses the same base size as the conversion above, so the reported character pitch matches the
    // spacing just stored.
    return grid_result(sect(s), b);
}

}  // namespace quirewell::engine::cmd::page
