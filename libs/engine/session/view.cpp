// View settings, the cached layout of the current view, and layouts for printing.
#include <bit>
#include <chrono>
#include <ctime>

#include "base/try.hpp"
#include "engine/cmd/file/handlers.hpp"
#include "engine/print/print.hpp"
#include "engine/services.hpp"
#include "engine/session.hpp"
#include "engine/session/layout_entry.hpp"
#include "engine/session/system_locale.hpp"
#include "engine/session/view_mode.hpp"
#include "engine/session/view_state.hpp"
#include "engine/settings/prefs.hpp"

namespace quirewell::engine {

CmdError pdf_error(const PdfError& e) {
    switch (e.kind) {
    case PdfError::Kind::no_pages:
        return CmdError::plain("the document has no pages to export");
    case PdfError::Kind::missing_page:
        return CmdError::plain("page " + std::to_string(e.page) + " does not exist");
    case PdfError::Kind::writer:
        break;
    }
    return CmdError::plain("PDF writing failed: " + e.message);
}

std::expected<std::pair<std::string, PrintPlan>, CmdError> Session::print_pdf(const Json& args) const {
    const print::PdfPrint taken = QW_TRY(print::take_print(*this, args, true));
    return print::write_print(doc, taken);
}

LayoutOptions Session::layout_options() const {
    LayoutOptions o;
    o.mode = view.readMode ? ViewMode::read : view.mode;
    bool read = view.readMode;
    o.width = read ? view.readColumnSize.first : view.webWidth;
    o.read_height = read ? view.readColumnSize.second : 0.0f;
    if (read) o.read_line_spacing = view.readLineSpacing;
    if (o.mode == ViewMode::outline) {
        OutlineView ov;
        for (const auto& [index, hash] : view.outline.collapsed) ov.collapsed.insert(index);
        ov.level = view.outline.showLevel;
        ov.first_line_only = view.outline.firstLineOnly;
        ov.hide_formatting = view.outline.hideFormatting;
        o.outline = std::move(ov);
    }
    const MarkupOptions& m = prefs.markup;
    o.proofing = ProofOptions{prefs.markGrammar, prefs.ignoreUppercase, prefs.ignoreNumbers, prefs.ignoreInternet};
    o.hidden_text = view.marks || prefs.marks.hidden;
    o.deletions_hidden = !(view.showMarkup && m.insertionsDeletions) || m.deleteMark == DeleteMark::hidden;
    o.deletions_in_balloons = m.insertionsDeletions && view.mode == ViewMode::print &&
                              m.balloons == BalloonMode::revisions && !view.multiPage && !view.commentsPane &&
                              !view.readMode && view.showMarkup;
    o.proofing_marks = view.proofing;
    o.print_markup = false;
    o.field_codes = view.fieldCodes;
    o.numerals = view.numeral;
    if (services.layout.resolve_numerals)
        o.numerals = services.layout.resolve_numerals(view.numeral, session::system_locale());
    return o;
}

namespace {

double thread_cpu_ms() {
    timespec t{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t) != 0) return 0;
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double wall_ms() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

bool same_bits(const std::optional<float>& a, const std::optional<float>& b) {
    if (a.has_value() != b.has_value()) return false;
    if (!a) return true;
    return std::bit_cast<uint32_t>(*a) == std::bit_cast<uint32_t>(*b);
}

}  // namespace

// The kept layout when it is that of the document as it is now with these options, else none.
std::shared_ptr<const layout::DocLayout> Session::held_layout(const LayoutOptions& o) const {
    if (!cached_layout) return nullptr;
    const LayoutCacheEntry& c = *cached_layout;
    const std::pair<bool, bool> deletions{o.deletions_hidden, o.deletions_in_balloons};
    bool hit = c.generation == edit_generation && (o.mode == ViewMode::print || c.width == o.width) &&
               c.read_height == o.read_height && c.mode == o.mode &&
               same_bits(c.read_line_spacing, o.read_line_spacing) && c.proofing == o.proofing_marks &&
               c.numeral == view.numeral && c.deletions == deletions && c.outline == o.outline;
    return hit ? c.layout : nullptr;
}

std::shared_ptr<const layout::DocLayout> Session::current_layout() const {
    if (!services.layout.lay_out) return nullptr;
    return held_layout(layout_options());
}

std::shared_ptr<const layout::DocLayout> Session::layout() {
    const LayoutService& le = services.layout;
    if (!le.lay_out) return nullptr;
    LayoutOptions o = layout_options();
    std::pair<bool, bool> deletions{o.deletions_hidden, o.deletions_in_balloons};
    if (auto held = held_layout(o)) return held;
    if (!layout_cache && le.new_cache) layout_cache = le.new_cache();
    if (!layout_cache) return nullptr;
    const double wall_start = wall_ms(), cpu_start = thread_cpu_ms();
    auto laid = le.lay_out(doc, *layout_cache, o);
    cached_layout = LayoutCacheEntry{edit_generation,  o.width,   o.read_height, o.mode,      o.read_line_spacing, laid,
                                     o.proofing_marks, o.outline, deletions,     view.numeral};
    layout_spent.wall_ms += wall_ms() - wall_start;
    layout_spent.cpu_ms += thread_cpu_ms() - cpu_start;
    return laid;
}

void Session::relayout() {
    cached_layout.reset();
    kept_print_layout = {};
    if (layout_cache && services.layout.clear_cache) services.layout.clear_cache(*layout_cache);
}

LayoutOptions Session::export_layout_options(bool markup) const {
    LayoutOptions o;
    o.mode = ViewMode::print;
    o.proofing = ProofOptions{true, true, true, true};
    // Printed without markup, the pages show the document as it reads with the tracked changes
    // accepted: deleted text is left out, as an export leaves it out.
    o.deletions_hidden = !markup;
    o.print_markup = markup && prefs.markup.comments;
    return o;
}

std::shared_ptr<const layout::DocLayout> Session::held_export_layout(bool markup) const {
    const KeptPrintLayout& kept = kept_print_layout;
    if (kept.generation == edit_generation && kept.document == document_generation && kept.markup == markup &&
        kept.comments == prefs.markup.comments)
        return kept.layout.lock();
    return nullptr;
}

Session::KeptPrintLayout Session::export_layout_stamp(bool markup) const {
    return {edit_generation, document_generation, markup, prefs.markup.comments, {}};
}

bool Session::keep_export_layout(const KeptPrintLayout& stamp, std::shared_ptr<const layout::DocLayout> laid) const {
    const KeptPrintLayout now = export_layout_stamp(stamp.markup);
    if (!laid || stamp.generation != now.generation || stamp.document != now.document || stamp.comments != now.comments)
        return false;
    kept_print_layout = now;
    kept_print_layout.layout = laid;
    return true;
}

std::shared_ptr<const layout::DocLayout> Session::export_layout_with(bool markup) const {
    const LayoutService& le = services.layout;
    if (!le.lay_out || !le.new_cache) return nullptr;
    if (auto laid = held_export_layout(markup)) return laid;
    auto cache = le.new_cache();
    if (!cache) return nullptr;
    auto laid = le.lay_out(doc, *cache, export_layout_options(markup));
    kept_print_layout = {edit_generation, document_generation, markup, prefs.markup.comments, laid};
    return laid;
}

std::pair<std::size_t, std::size_t> Session::current_pages(const layout::DocLayout& laid) const {
    auto [start, end] = selection.ordered();
    return print::pages_between(services.layout, laid, start, end, caret_page);
}

}  // namespace quirewell::engine
