/*
 * Changes the session's view state and answers with the new setting as JSON. The on/off switches
 * share one helper, the layout commands share `mode`, and the zoom commands build a "value" and go
 * through `zoom`, so the range check and the handling of fit modes stay in one place. Only the
 * layout modes, the marks and the numerals ask for a new layout; the other settings are just
 * stored. Restoring a saved zoom writes the state directly and clamps where the command would
 * refuse.
 */
#include "engine/cmd/view/view.hpp"
#include "engine/cmd/view/view_internal.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "base/ascii.hpp"
#include "engine/cmd/target.hpp"
#include "engine/session.hpp"
#include "engine/session/view_mode.hpp"
#include "engine/session/view_state.hpp"

namespace quirewell::engine::cmd::view {

namespace {

// Returns null when there are no object arguments or no such key. An explicit JSON null still
// gives a pointer, so {"value": null} is refused by `zoom` rather than opening the dialog. The
// pointer refers into `args`.
const Json* value_of(const Json& args) {
    if (!args.is_object()) return nullptr;
    auto it = args.find("value");
    return it == args.end() ? nullptr : &*it;
}

CmdResult toggle(bool& member, const Json& args) {
    const Json* v = value_of(args);
    // Anything but a Boolean counts as no value, so {"value": "on"} flips the switch like {} does.
    member = v && v->is_boolean() ? v->get<bool>() : !member;
    return Json{{"value", member}};
}

Json zoom_result(const Session& s) { return Json{{"fit", s.view.fit}, {"zoom", s.view.zoom}}; }

// r(z × 10) / 10 ± 0.1, the steps on the tenth-of-a-factor grid.
float step(float z, float by) {
    // Rounding to the grid comes before the step: zooming in from 1.25 gives 1.3 + 0.1, thus 140%,
    // and zooming out gives 120%.
    const float tenth = std::round(z * 10.0f) / 10.0f + by;
    // The limits apply to the factor, while the result is the percentage that `zoom` expects. At
    // 500% a further step in stays at 500.
    return std::clamp(tenth, 0.1f, 5.0f) * 100.0f;
}

}  // namespace

CmdResult mode(Session& s, ViewMode view_mode, bool read) {
    // Tested before `readMode` is overwritten below, so running the command again while already
    // reading keeps the chosen reading settings.
    if (read && !s.view.readMode) {
        s.view.readColumnWidth.reset();
        s.view.readTextSize = 1.0f;
        s.view.readLineSpacing.reset();
    }
    s.view.mode = view_mode;
    s.view.readMode = read;
    s.relayout();
    return Json{{"mode", view_mode_name(view_mode)}, {"readMode", read}};
}

CmdResult marks(Session& s, const Json& args) {
    auto r = toggle(s.view.marks, args);
    s.relayout();
    return r;
}
CmdResult hide_white_space(Session& s, const Json& args) { return toggle(s.view.hideWhiteSpace, args); }
CmdResult focus(Session& s, const Json& args) { return toggle(s.view.focusMode, args); }
CmdResult ruler(Session& s, const Json& args) { return toggle(s.view.ruler, args); }
CmdResult gridlines(Session& s, const Json& args) { return toggle(s.view.gridlines, args); }
CmdResult table_gridlines(Session& s, const Json& args) { return toggle(s.view.tableGridlines, args); }
CmdResult navigation_pane(Session& s, const Json& args) { return toggle(s.view.navPane, args); }
CmdResult dark_mode(Session& s, const Json& args) { return toggle(s.view.darkMode, args); }
CmdResult styles_pane(Session& s, const Json& args) { return toggle(s.view.stylesPane, args); }
CmdResult comments_pane(Session& s, const Json& args) { return toggle(s.view.commentsPane, args); }
CmdResult accessibility_pane(Session& s, const Json& args) { return toggle(s.view.accessibilityPane, args); }
CmdResult alt_text_pane(Session& s, const Json& args) { return toggle(s.view.altTextPane, args); }
CmdResult full_screen(Session& s, const Json& args) { return toggle(s.view.fullScreen, args); }

CmdResult print_layout(Session& s, const Json&) { return mode(s, ViewMode::print, false); }
CmdResult web_layout(Session& s, const Json&) { return mode(s, ViewMode::web, false); }
CmdResult draft(Session& s, const Json&) { return mode(s, ViewMode::draft, false); }
CmdResult outline(Session& s, const Json&) { return mode(s, ViewMode::outline, false); }
// Reading is print mode with a flag, not a view mode of its own; the other four commands pass
// false and so leave it.
CmdResult read_mode(Session& s, const Json&) { return mode(s, ViewMode::print, true); }

CmdResult zoom(Session& s, const Json& args) {
    const Json* v = value_of(args);
    if (!v) {
        s.ui_requests.emplace_back(Json{{"open", "zoom"}});
        return zoom_result(s);
    }
    if (v->is_number()) {
        const double p = v->get<double>();
        // The bounds lie a hair outside 10 and 500, so a value that differs from a limit by less
        // than a float can show still passes. Written as a negated range, the test also refuses
        // NaN.
        if (!(p >= 9.999999523162842 && p <= 500.00001525878906))
            return std::unexpected(CmdError::bad_params("zoom must be 10–500%"));
        s.view.zoom = static_cast<float>(p) / 100.0f;
        // A fixed percentage ends any fit mode; otherwise both would be in force at once.
        s.view.fit.clear();
        s.view.multiPage = false;
        return zoom_result(s);
    }
    if (v->is_string()) {
        const std::string fit = v->get<std::string>();
        if (fit == "onePage" || fit == "multiplePages" || fit == "pageWidth" || fit == "textWidth") {
            // Just the fit name and its flags change here, and `zoom` keeps its last factor.
            // "onePage" sets singleColumn and clears multiPage, "multiplePages" does the reverse,
            // and "textWidth" clears both.
            s.view.fit = fit;
            s.view.multiPage = fit == "multiplePages";
            s.view.singleColumn = fit == "onePage" || fit == "pageWidth";
            return zoom_result(s);
        }
    }
    return std::unexpected(CmdError::bad_params("zoom percent or fit mode"));
}

CmdResult zoom100(Session& s, const Json&) { return zoom(s, Json{{"value", 100}}); }
// Starts from the stored factor even while a fit mode is on, and ends that mode because it passes
// a number.
CmdResult zoom_in(Session& s, const Json&) { return zoom(s, Json{{"value", step(s.view.zoom, 0.1f)}}); }
CmdResult zoom_out(Session& s, const Json&) { return zoom(s, Json{{"value", step(s.view.zoom, -0.1f)}}); }
CmdResult one_page(Session& s, const Json&) { return zoom(s, Json{{"value", "onePage"}}); }
CmdResult multiple_pages(Session& s, const Json&) { return zoom(s, Json{{"value", "multiplePages"}}); }
CmdResult page_width(Session& s, const Json&) { return zoom(s, Json{{"value", "pageWidth"}}); }

// Passes through text, so the result is a separate value that later changes to the view do not
// touch.
CmdResult state(Session& s, const Json&) { return Json::parse(s.view.to_json().dump()); }

CmdResult read_column_width(Session& s, const Json& args) {
    static constexpr std::pair<std::string_view, float> widths[] = {
        {"narrow", 180.0f}, {"medium", 240.0f}, {"wide", 350.0f}, {"page", 612.0f}};
    const Json* v = value_of(args);
    if (v && v->is_string()) {
        const std::string name = v->get<std::string>();
        // "auto" is not in the table because it means no fixed width: the setting is emptied and
        // reported as null.
        if (name == "auto") {
            s.view.readColumnWidth.reset();
            return Json{{"width", nullptr}};
        }
        for (const auto& [n, w] : widths)
            if (name == n) {
                s.view.readColumnWidth = w;
                return Json{{"width", w}};
            }
    }
    return std::unexpected(CmdError::bad_params("column width must be auto, narrow, medium, wide, or page"));
}

CmdResult read_text_size(Session& s, const Json& args) {
    const Json* v = value_of(args);
    if (!v || !v->is_number()) return std::unexpected(CmdError::bad_params("reading text size must be a percentage"));
    const double p = v->get<double>();
    // The negated form refuses NaN as well, since it fails both comparisons.
    if (!(p >= 75.0 && p <= 150.0)) return std::unexpected(CmdError::bad_params("reading text size must be 75–150%"));
    s.view.readTextSize = static_cast<float>(p) / 100.0f;
    // Returns the number as it was given, so 120 comes back as 120 while the state holds the
    // factor 1.2.
    return Json{{"percent", *v}};
}

CmdResult read_line_spacing(Session& s, const Json& args) {
    const Json* v = value_of(args);
    if (v && v->is_string() && v->get<std::string>() == "document") {
        s.view.readLineSpacing.reset();
        return Json{{"spacing", nullptr}};
    }
    if (v && v->is_number()) {
        const double m = v->get<double>();
        // Exact comparison is sound because all four multiples have an exact binary form; the
        // integers 1 and 2 match too.
        if (m == 1.0 || m == 1.25 || m == 1.5 || m == 2.0) {
            s.view.readLineSpacing = static_cast<float>(m);
            return Json{{"spacing", m}};
        }
    }
    return std::unexpected(CmdError::bad_params("reading line spacing must be document, 1, 1.25, 1.5, or 2"));
}

// Only queues a request for the interface; the view state stays as it is.
CmdResult new_window(Session& s, const Json&) {
    s.ui_requests.emplace_back(Json{{"open", "newWindow"}});
    return sel_result(s);
}

CmdResult split(Session& s, const Json&) {
    s.ui_requests.emplace_back(Json{{"toggle", "split"}});
    return sel_result(s);
}

CmdResult numeral(Session& s, const Json& args) {
    if (const Json* v = value_of(args)) {
        std::optional<NumeralMode> mode;
        if (v->is_string())
            for (NumeralMode m : {NumeralMode::arabic, NumeralMode::hindi, NumeralMode::context, NumeralMode::system})
                if (base::ascii_iequal(v->get_ref<const std::string&>(), numeral_mode_name(m))) mode = m;
        // Refused before the state is touched, so an unknown name keeps the current numerals and
        // causes no layout.
        if (!mode) return std::unexpected(CmdError::bad_params("numeral mode: arabic|hindi|context|system"));
        s.view.numeral = *mode;
        s.relayout();
    }
    return Json{{"value", numeral_mode_name(s.view.numeral)}};
}

void restore_zoom(session::ViewState& view, std::uint32_t percent, std::optional<doc::ZoomFit> fit) {
    // Out-of-range percentages are pulled in rather than refused: 0 becomes a factor of 0.1 and
    // 900 becomes 5.0.
    view.zoom = static_cast<float>(std::clamp<std::uint32_t>(percent, 10, 500)) / 100.0f;
    // The enum's value is the index into the names, so their order must follow that of the
    // enumerators.
    view.fit = fit ? std::string(doc::Keywords<doc::ZoomFit>::names[static_cast<std::size_t>(*fit)]) : std::string();
    view.multiPage = false;
    // An empty `fit` equals neither enumerator, so without a fit mode this is false.
    view.singleColumn = fit == doc::ZoomFit::onePage || fit == doc::ZoomFit::pageWidth;
}

void restore_zoom(Session& s, std::uint32_t percent, std::optional<doc::ZoomFit> fit) {
    restore_zoom(s.view, percent, fit);
}

}  // namespace quirewell::engine::cmd::view
