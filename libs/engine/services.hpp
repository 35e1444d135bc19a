#pragma once
// Services: what the editing session reaches through a seam instead of calling it — page layout,
// the print plan and the PDF writer, the proofing core's user dictionary and the system
// clipboard. Each session owns one record (`Session::services`); the desktop host
// fills it at start-up (apps/quirewell/host.cpp) and tests fill fakes. Nothing here is
// process-wide, so sessions with different services can live side by side.
//
//   member      what                                         filled by
//   layout      laying the document out in pages             the page layout (libs/layout), once built
//   print       the print plan; the PDF writer               the file layer's print planning; libs/pdf
//   dictionary  writing the user dictionary                  the proofing core (libs/proof)
//   clipboard   the system clipboard: text and HTML          the desktop host's platform layer
//
// An empty function is a service this session was not given (a test's session, a tool that
// only reads and writes files): the session then says what it cannot do without it (printing
// needs the page layout and the PDF writer) or does without (no layout, nothing highlighted).
// A new service gets a member here, with that answer where the session uses it.
//
// The engine's own command families are no services: Session::run and the handlers call them
// directly in cmd/<family>/ (cmd/protect/check.hpp, cmd/column/dispatch.hpp, …). The print spooler and the file dialogs take the
// interface's records and stay with the interface (interface::Services).
#include <atomic>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "doc/model/position.hpp"
#include "engine/cmd_error.hpp"
#include "engine/forward.hpp"
#include "engine/session/view_mode.hpp"

namespace quirewell::pdf {
struct Progress;
}

namespace quirewell::engine {

// ---- layout ----

// The outline view as layout takes it: the collapsed heading indices, the level, two switches.
struct OutlineView {
    std::set<std::size_t> collapsed;
    uint8_t level = 0;
    bool first_line_only = false;
    bool hide_formatting = false;
    friend bool operator==(const OutlineView&, const OutlineView&) = default;
};

struct ProofOptions {
    bool mark_grammar = true;
    bool ignore_uppercase = true;
    bool ignore_numbers = true;
    bool ignore_internet = true;
    friend bool operator==(const ProofOptions&, const ProofOptions&) = default;
};

// The options of one layout, in the order page layout takes them.
struct LayoutOptions {
    std::optional<float> read_line_spacing;
    std::optional<OutlineView> outline;
    ProofOptions proofing;
    float width = 0;
    float read_height = 0;
    bool hidden_text = false;
    bool deletions_hidden = false;
    bool deletions_in_balloons = false;
    bool proofing_marks = false;
    bool print_markup = false;
    bool field_codes = false;
    NumeralMode numerals = NumeralMode::arabic;
    ViewMode mode = ViewMode::print;
};

// Where the caret of a position is drawn: its page and its rectangle in page points.
struct CaretBox {
    std::size_t page = 0;
    float x = 0, y = 0, width = 0, height = 0;
};

// A laid-out line of a paragraph: its start offset, its end (the next line's start, or the
// line's own end on the paragraph's last line) and whether it is the paragraph's last line.
struct LineSpan {
    uint64_t start = 0, end = 0;
    bool last = false;
};

// One visual step of the caret on its line: an offset on the same line, or the line's edge
// when none lies further that way, or nothing when the position is not laid out.
struct VisualStep {
    enum class Kind { offset, edge, not_laid_out } kind = Kind::not_laid_out;
    uint64_t off = 0;
    LineSpan line;
    bool rtl = false;  // the line runs right to left
};

struct LayoutService {
    std::function<std::shared_ptr<layout::LayoutCache>()> new_cache;
    std::function<void(layout::LayoutCache&)> clear_cache;
    std::function<std::shared_ptr<const layout::DocLayout>(const doc::Document&, layout::LayoutCache&,
                                                           const LayoutOptions&)>
        lay_out;
    // The first pages only: laid out up to the `page_limit`-th, for showing while the whole
    // document is laid out; `whole` tells whether that was the whole document after all.
    std::function<std::shared_ptr<const layout::DocLayout>(const doc::Document&, layout::LayoutCache&,
                                                           const LayoutOptions&, std::size_t page_limit, bool& whole)>
        lay_out_first;
    // The document, as `lay_out` does, on a thread of its own: up to the `page_limit`-th page
    // (0: every page; `whole` tells whether that was the whole document), the pages begun and the
    // body blocks come to so far written to `pages` and `blocks` as it goes; once `stop` is set it
    // ends soon with a layout to drop. Empty in sessions that always lay out in the calling thread.
    std::function<std::shared_ptr<const layout::DocLayout>(
        const doc::Document&, layout::LayoutCache&, const LayoutOptions&, std::size_t page_limit,
        const std::atomic<bool>& stop, std::atomic<std::size_t>& pages, std::atomic<std::size_t>& blocks, bool& whole)>
        lay_out_watched;
    // The document as `lay_out` lays it out, except that an edited paragraph whose lines behind
    // the edit do not soon fall into step with its old ones may leave the rest unsettled (its
    // old lines, moved: the pages past them may differ from the whole layout's); `settled` tells
    // whether it left none. For showing an edit at once while `lay_out` settles them. Empty where
    // every layout settles every line.
    std::function<std::shared_ptr<const layout::DocLayout>(const doc::Document&, layout::LayoutCache&,
                                                           const LayoutOptions&, bool& settled)>
        lay_out_unsettled;
    // The page holding the caret at a position, or none when it is not laid out.
    std::function<std::optional<std::size_t>(const layout::DocLayout&, const doc::Pos&, std::size_t hint)> caret_page;
    std::function<std::size_t(const layout::DocLayout&)> page_count;
    // "system" resolved against the system locale tag; other modes unchanged.
    std::function<NumeralMode(NumeralMode, const std::optional<std::string>& locale)> resolve_numerals;
    // The caret queries of the page layout. Where a position shows on more than one page the
    // page hint picks one. Each answers nothing when the position is not laid out.
    std::function<std::optional<CaretBox>(const layout::DocLayout&, const doc::Pos&, std::size_t hint)> caret_on;
    // The text of the story nearest a point of a page: the nearest line, then the nearest offset.
    std::function<std::optional<doc::Pos>(const layout::DocLayout&, std::size_t page, doc::StoryRef, float x, float y)>
        hit;
    // The start and end of the line holding the position; the end stands before a break that ends the line.
    std::function<std::optional<std::pair<doc::Pos, doc::Pos>>(const layout::DocLayout&, const doc::Pos&,
                                                               std::size_t hint)>
        line_bounds;
    std::function<std::optional<LineSpan>(const layout::DocLayout&, const doc::Pos&, std::size_t hint)> line_span;
    // The position on the nearest line above (-1) or below (+1) at the offset nearest the goal x
    // (the caret's own x without one), and the x used.
    std::function<std::optional<std::pair<doc::Pos, float>>(
        const layout::DocLayout&, const doc::Pos&, std::optional<float> goal_x, int direction, std::size_t hint)>
        vertical;
    std::function<VisualStep(const layout::DocLayout&, const doc::Pos&, bool leftward, std::size_t hint)> visual_step;
    // The first character of the page's first body text line (in the page's item order).
    std::function<std::optional<doc::Pos>(const layout::DocLayout&, std::size_t page)> first_body_line;
    // The rows of a column block: on every laid-out line from the line of the first corner to
    // the line of the second, the segment between x1 and x2 (page points); at most `limit` rows.
    std::function<std::vector<std::pair<doc::Pos, doc::Pos>>(const layout::DocLayout&, const doc::Document&,
                                                             const doc::Pos&, const doc::Pos&, std::size_t hint,
                                                             float x1, float x2, std::size_t limit)>
        column_segments;
};

// ---- printing ----

// The pages to write in output order (indexes into the layout, each repeated once a copy), how
// many distinct pages were chosen, and the copies of each.
struct PrintPlan {
    std::vector<std::size_t> order;
    std::size_t chosen = 0;
    uint32_t copies = 1;
    friend bool operator==(const PrintPlan&, const PrintPlan&) = default;
};

struct PdfOptions {
    std::vector<std::size_t> pages;
    bool markup = false;
    bool comments = false;                    // comments in balloons: only with markup
    bool single_copy = true;                  // the plan's copies are below 2
    std::shared_ptr<pdf::Progress> progress;  // the pages as they are written, and a wish to stop
    // When set, the file goes to it in order as it is put together, a piece at a time, and the
    // bytes answered are empty; it answers false when it could not take them (the writing stops).
    std::function<bool(std::string_view)> put;
    std::string spill_folder;  // with `put`: where the file's finished parts may wait meanwhile
};

struct PdfError {
    enum class Kind { no_pages, missing_page, writer };
    Kind kind = Kind::writer;
    std::size_t page = 0;
    std::string message;
};
// The command error of a failed PDF export.
CmdError pdf_error(const PdfError& e);

struct PrintService {
    // The plan from "range", "parity", "copies" and "collate" for a layout of `page_count` pages
    // whose current pages are `first` to `last`, or its refusal.
    std::function<std::expected<PrintPlan, CmdError>(const nlohmann::json& args, std::size_t page_count,
                                                     std::size_t first, std::size_t last)>
        plan;
    // The planned pages of a layout as PDF bytes, or handed to the options' `put`.
    std::function<std::expected<std::string, PdfError>(const doc::Document&, const layout::DocLayout&,
                                                       const PdfOptions&)>
        write_pdf;
};

// What a file command asks of a writer: marked-up pages, comment balloons, Dore 2003 XML.
struct SaveOptions {
    bool markup = false;
    bool comments = false;
    bool wordml2003 = false;
    std::shared_ptr<pdf::Progress> progress;  // a PDF's pages as they are written, and a wish to stop
    // A layout for print of the very document with this markup (`Session::held_export_layout`),
    // which a PDF writes instead of laying the document out again.
    std::shared_ptr<const layout::DocLayout> laid;
    friend bool operator==(const SaveOptions&, const SaveOptions&) = default;
};

// ---- proofing ----

struct DictionaryService {
    // Writes the user dictionary to its file, merging the words the file gained meanwhile except
    // the words just removed (the second argument).
    std::function<std::expected<void, CmdError>(const std::string& path, const std::vector<std::string>& words)> save;
};

// ---- clipboard ----

// The system clipboard; every call runs on the interface thread.
struct ClipboardService {
    std::function<std::optional<std::string>()> text;
    std::function<std::optional<std::string>()> html;
    std::function<void(const std::string& text)> set_text;
    // Puts HTML with its plain text on the clipboard; false when it could not (the caller then
    // puts the text alone).
    std::function<bool(const std::string& html, const std::string& text)> set_html;
};

struct Services {
    LayoutService layout;
    PrintService print;
    DictionaryService dictionary;
    ClipboardService clipboard;
};

}  // namespace quirewell::engine
