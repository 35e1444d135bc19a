// The descriptive commands of the file module: document information and properties, one
// paragraph's details, the layout summary and the structural report scripts read.
#include <cmath>

#include <nlohmann/json.hpp>

#include "base/try.hpp"
#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "doc/model/block.hpp"
#include "doc/model/paragraph.hpp"
#include "doc/styles/resolve.hpp"
#include "docjson/value.hpp"
#include "engine/cmd/file/handlers.hpp"
#include "engine/cmd/file/inspect_internal.hpp"
#include "engine/cmd/position_json.hpp"
#include "engine/cmd/target.hpp"
#include "engine/services.hpp"
#include "engine/session.hpp"
#include "engine/session/password.hpp"
#include "engine/settings/prefs.hpp"
#include "layout/page/records.hpp"

namespace quirewell::engine::cmd::file {

namespace {

// Names are limited in characters, values in bytes (1 << 20 is 1,048,576).
constexpr std::size_t kMaxCustomName = 255;
constexpr std::size_t kMaxCustomValue = 1 << 20;
// This limit and the next bound the size of the `inspect` reply: the first 2000 body blocks, and
// 50 formatted runs for each paragraph. The page and word counts beside them still cover
// everything.
constexpr std::size_t kMaxBlocks = 2000;
constexpr std::size_t kMaxRuns = 50;

// JSON has no form for NaN or infinity, so those become an explicit null.
Json finite_or_null(double v) { return std::isfinite(v) ? Json(v) : Json(nullptr); }

std::size_t page_count(const layout::DocLayout* laid) { return laid ? laid->pages.size() : 0; }

// The document's core properties with its custom properties as "custom".
Json properties_result(const doc::Document& d) {
    // The custom properties go out as an array of records, empty when there are none, although
    // `set_custom` takes them in as an object keyed by name.
    Json out = docjson::to_value(d.core);
    Json custom = Json::array();
    for (const auto& c : d.customProps) custom.push_back(docjson::to_value(c));
    out["custom"] = std::move(custom);
    return out;
}

// Applies an object of changes: a string sets the property, null removes it, and names not
// mentioned are left alone.
std::expected<void, CmdError> set_custom(doc::Document& d, const Json& custom) {
    if (!custom.is_object())
        return std::unexpected(CmdError::bad_params("`custom` must be an object of name → string or null"));
    for (const auto& [name, value] : custom.items()) {
        // Trimming serves only the blank test. The length is counted on, and the property stored
        // under, the name as given, outer spaces included.
        if (base::trim_white_space(name).empty() || base::utf8::count_chars(name) > kMaxCustomName)
            return std::unexpected(
                CmdError::bad_params("custom property names are 1–" + std::to_string(kMaxCustomName) + " characters"));
        if (value.is_null()) {
            // Null is the request to remove, so it is handled before the value's type is judged.
            d.remove_custom_prop(name);
        } else if (value.is_string() && value.get_ref<const std::string&>().size() <= kMaxCustomValue) {
            d.set_custom_prop(name, value.get_ref<const std::string&>());
        } else {
            return std::unexpected(CmdError::bad_params("custom property `" + name + "` must be a string (≤ " +
                                                        std::to_string(kMaxCustomValue) + " bytes) or null"));
        }
    }
    return {};
}

// Describes one body paragraph. The keys "list", "props", "runs", "objects" and "sectionBreak"
// appear only when there is something to tell, so a reader must take a missing key as none.
Json paragraph_entry(std::size_t index, const doc::para::Paragraph& p, bool with_text) {
    Json e{{"index", index},
           {"type", "paragraph"},
           {"style", p.props->style ? *p.props->style : std::string("Normal")},
           {"len", p.text.size()}};
    if (with_text) e["text"] = p.plain_text();
    // A numbering with `num` 0 counts as no list and is left out like an absent one.
    if (p.props->numbering && p.props->numbering->num != 0)
        e["list"] = Json{{"num", p.props->numbering->num}, {"level", p.props->numbering->level}};
    if (p.props != doc::props::ParaProps{}) e["props"] = docjson::to_value(*p.props);
    Json runs = Json::array();
    std::size_t start = 0;
    for (const auto& run : p.runs) {
        const std::size_t end = start + run.len;
        // Unformatted runs are skipped but still move the offset on: runs of 5, 3 and 4 with only
        // the second formatted give one entry, start 5 and end 8.
        if (!run.props->is_empty() && runs.size() < kMaxRuns)
            runs.push_back(Json{{"start", start}, {"end", end}, {"props", docjson::to_value(*run.props)}});
        start = end;
    }
    if (!runs.empty()) e["runs"] = std::move(runs);
    if (!p.objects.empty()) {
        Json objects = Json::array();
        for (const auto& o : p.objects) objects.push_back(docjson::to_value(o));
        e["objects"] = std::move(objects);
    }
    if (p.section) e["sectionBreak"] = true;
    return e;
}

// The column count is the larger of the grid's size and the widest row, since rows may span more
// columns than the grid lists: a grid of 2 with a row of cells spanning 1 and 2 gives 3.
Json table_entry(std::size_t index, const doc::table::Table& t) {
    std::size_t widest = 0;
    for (const auto& row : t.rows) {
        std::size_t width = 0;
        // Each cell's span is capped at 63 before it is added, so one huge span cannot inflate the
        // sum.
        for (const auto& cell : row.cells) width += std::min<std::size_t>(cell.props->columns(), 63);
        widest = std::max(widest, width);
    }
    return Json{{"index", index},
                {"type", "table"},
                {"rows", t.rows.size()},
                {"cols", std::max(t.grid.size(), widest)},
                {"style", t.props->style ? Json(*t.props->style) : Json(nullptr)},
                {"cells", cell_text_grid(t)}};
}

}  // namespace

// Both `pages` and `layoutMs` depend on a layout being there; without one they are 0 and null. The
// path is sanitized because a file name may hold bytes that are not UTF-8, which a JSON string
// cannot carry.
CmdResult info(Session& s, const Json&) {
    auto laid = s.layout();
    return Json{{"path", s.path ? Json(base::utf8::sanitize(*s.path)) : Json(nullptr)},
                {"dirty", s.dirty},
                {"pages", page_count(laid.get())},
                {"words", s.doc.story_zuva_count(doc::StoryRef::Body())},
                {"paragraphs", s.doc.paragraph_count()},
                {"properties", docjson::to_value(s.doc.core)},
                {"trackChanges", s.doc.settings.trackChanges},
                {"comments", s.doc.comments.size()},
                {"sections", s.doc.sections().size()},
                {"encrypted", s.password.has_value()},
                {"layoutMs", laid ? finite_or_null(laid->ms) : Json(nullptr)}};
}

// Serves for both reading and writing: the given properties are stored first, and the reply then
// shows the full set as it stands. Arguments that are no object make it a plain read.
CmdResult properties(Session& s, const Json& args) {
    if (args.is_object()) {
        // Pairs each argument name with the member it sets. Two differ from the member's name:
        // "author" sets `creator` and "comments" sets `description`.
        static constexpr std::pair<const char*, std::string doc::CoreProps::*> kFields[] = {
            {"title", &doc::CoreProps::title},          {"subject", &doc::CoreProps::subject},
            {"author", &doc::CoreProps::creator},       {"keywords", &doc::CoreProps::keywords},
            {"comments", &doc::CoreProps::description}, {"category", &doc::CoreProps::category},
        };
        // A value that is no string is passed over without an error, while an empty string does
        // overwrite the property.
        for (const auto& [name, field] : kFields)
            if (auto it = args.find(name); it != args.end() && it->is_string())
                s.doc.core.*field = it->get<std::string>();
        if (auto it = args.find("custom"); it != args.end()) QW_TRY(set_custom(s.doc, *it));
    }
    return properties_result(s.doc);
}

CmdResult paragraph(Session& s, const Json& args) {
    // Without a "path" the first block of the story is meant.
    doc::Path path{0};
    if (args.is_object())
        if (auto it = args.find("path"); it != args.end()) {
            auto read = docjson::from_value<doc::Path>(*it);
            if (!read) return std::unexpected(CmdError::bad_params(read.error().text()));
            path = std::move(*read);
        }
    const doc::StoryRef story = story_param(s, args);
    // Null covers a path that leads to no paragraph, which is answered as a parameter error.
    const doc::para::Paragraph* p = s.doc.para(story, path);
    if (!p) return std::unexpected(CmdError::bad_params("no paragraph there"));
    // "paragraph" holds what the paragraph itself stores, "resolved" its properties worked out
    // through the document's styles.
    return Json{{"paragraph", docjson::to_value(*p)},
                {"resolved", docjson::to_value(s.doc.styles.resolve_para_in(p->props))}};
}

CmdResult layout_summary(Session& s, const Json&) {
    auto laid = s.layout();
    Json pages = Json::array();
    Json caret = nullptr;
    if (laid) {
        for (const auto& page : laid->pages) {
            // Filled by position in PageSummary's order; the 0 is the line count, which the loop
            // below adds up.
            PageSummary summary{page.number, page.w,           page.h,      page.section,
                                0,           page.first_block, page.header, page.footer};
            // Only items that place lines count. The range leaves out its end, so `l0` 2 and `l1`
            // 5 add 3, and the comparison keeps an empty or reversed range out of the subtraction.
            for (const auto& item : page.items)
                if (const auto* lines = item.get<layout::placed::Lines>(); lines && lines->l1 > lines->l0)
                    summary.lines += lines->l1 - lines->l0;
            pages.push_back(page_entry(summary));
        }
        // The caret stays null unless there is a layout, the service supplies `caret_on`, and that
        // call finds a box; an unset function must not be called.
        if (s.services.layout.caret_on)
            if (auto box = s.services.layout.caret_on(*laid, s.selection.focus, s.caret_page))
                caret = Json{{"page", box->page},
                             {"x", finite_or_null(box->x)},
                             {"y", finite_or_null(box->y)},
                             {"h", finite_or_null(box->height)}};
    }
    return Json{{"pages", std::move(pages)},
                {"caret", std::move(caret)},
                {"ms", laid ? finite_or_null(laid->ms) : Json(nullptr)}};
}

CmdResult inspect(Session& s, const Json& args) {
    // Only a literal false drops the text; 0 or null keeps it. The key is checked first because
    // indexing a const object needs it to exist. Table cell texts, the parts and the selection are
    // reported either way.
    const bool with_text = !(args.is_object() && args.contains("text") && args["text"] == Json(false));
    Json blocks = Json::array();
    // The index is the block's position in the body, so a block that is neither paragraph nor
    // table would leave a gap in the numbers rather than shift the later ones.
    for (std::size_t i = 0; i < s.doc.body.size() && i < kMaxBlocks; ++i) {
        if (const auto* p = s.doc.body[i]->para())
            blocks.push_back(paragraph_entry(i, *p, with_text));
        else if (const auto* t = s.doc.body[i]->table())
            blocks.push_back(table_entry(i, *t));
    }
    auto laid = s.layout();
    return Json{
        {"blocks", std::move(blocks)},
        {"parts", part_entries(s.doc)},
        {"selection",
         {{"anchor", pos_json(s.selection.anchor)},
          {"focus", pos_json(s.selection.focus)},
          {"text", s.selected_text()}}},
        {"pages", page_count(laid.get())},
        // The body's words alone, whatever the status bar is set to count.
        {"words", s.doc.story_zuva_count(doc::StoryRef::Body())},
        {"sections", section_entries(s.doc, [](const doc::section::SectionProps& p) { return docjson::to_value(p); })},
        {"comments", s.doc.comments.size()},
        {"trackChanges", s.doc.settings.trackChanges},
        {"properties", docjson::to_value(s.doc.core)},
        {"canUndo", !s.undo_stack.empty()},
        {"canRedo", !s.redo_stack.empty()}};
}

}  // namespace quirewell::engine::cmd::file
