/*
 * Moves the line numbering and hyphenation settings between the document and two editable forms.
 * Forms hold lengths in the user's unit while the commands take points, so reading divides by
 * `options::factor()` and `points_arg` multiplies by it again. Each panel edits its form every
 * frame and runs its one command only when a closing button is clicked; if the command is refused,
 * the form and the dialog stay as they are. The closing row and the heading defined first also
 * serve other dialogs of the family.
 */
#include "interface/dialogs/layout_numbers.hpp"

#include <algorithm>
#include <cmath>

#include <imgui.h>

#include "doc/model/document.hpp"
#include "doc/props/section_props.hpp"
#include "engine/cmd/page/page.hpp"
#include "engine/session.hpp"
#include "interface/chrome/fonts.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/chrome/options.hpp"
#include "interface/dialogs/arm.hpp"
#include "interface/dialogs/context.hpp"
#include "interface/dialogs/dialog_fields.hpp"
#include "interface/dialogs/family_steps.hpp"
#include "interface/dialogs/insert_family.hpp"
#include "interface/dialogs/number_fields.hpp"
#include "interface/widgets/widgets.hpp"

namespace quirewell::interface::dialogs_layout {

std::pair<bool, bool> buttons(dialogs::DialogContext& ctx, const char* label, bool enabled) {
    return dialogs::button_pair(ctx, label, "Cancel", enabled);
}

void heading(std::string_view english) { dialog_fields::section_heading(english); }

using Json = nlohmann::json;

namespace {

constexpr float kLayoutMaxLength = 1584;  // points
constexpr float kDefaultNumberDistance = 18;
constexpr float kLengthStep = 0.01f;  // in the unit, per point dragged

// A length in points as the command takes it: at least 0, a NaN as 0, an infinite one as null.
Json points_arg(double value, double factor) {
    double points = value * factor;
    // Has to come before the max: std::max(NaN, 0.0) gives back the NaN, which would then end as
    // null instead of 0.
    if (std::isnan(points)) points = 0;
    points = std::max(points, 0.0);
    // Tests the narrowed value, because a double such as 1e39 is finite but too large for a float.
    // An ordinary case: 0.25 with a factor of 72 gives 18.
    if (!std::isfinite(static_cast<float>(points))) return nullptr;
    return static_cast<float>(points);
}

// The command of the panel: true on success, else the error in the status line.
bool run_layout(dialogs::DialogContext& ctx, const char* id, const Json& args) {
    auto r = ctx.run(id, args);
    if (!r) ctx.status(std::string(r.error().message()));
    return r.has_value();
}

}  // namespace

LineNumbersForm LineNumbersForm::read(const dialogs::DialogContext& ctx) {
    const double factor = options::factor();
    LineNumbersForm f;
    // Set before the early return and kept for an automatic distance, so clearing Auto offers 18
    // points rather than 0. With a factor of 72 the field shows 0.25.
    f.distance = static_cast<float>(kDefaultNumberDistance / factor);
    const auto numbering = engine::cmd::page::sect(ctx.session).lineNumbers;
    if (!numbering) return f;
    f.on = true;
    // A stored 0 is raised to 1, the lowest value the count fields accept; the same holds for
    // countBy.
    f.start = std::max<std::uint32_t>(numbering->start, 1);
    f.countBy = std::max<std::uint32_t>(numbering->countBy, 1);
    // A distance of 0 stands for automatic; params() writes the same 0 back while Auto is checked.
    if (numbering->distance > 0) {
        f.autoDistance = false;
        f.distance = static_cast<float>(numbering->distance / factor);
    }
    using doc::section::LineNumberRestart;
    // These strings are the command's own values and also the keys of the radio buttons in the
    // panel; a new one has to be added in both places. A restart kind not tested here shows as
    // "restartPage".
    f.restart = numbering->restart == LineNumberRestart::section      ? "restartSection"
                : numbering->restart == LineNumberRestart::continuous ? "continuous"
                                                                      : "restartPage";
    return f;
}

Json LineNumbersForm::params() const {
    // When numbering is off, the other fields are not sent, so edits made to them before clearing
    // the box are dropped.
    if (!on) return Json{{"value", "none"}};
    // "value" carries both the switch and the restart mode: a restart name turns numbering on.
    return Json{{"value", restart},
                {"start", start},
                {"countBy", countBy},
                {"distance", autoDistance ? Json(0) : points_arg(distance, options::factor())}};
}

// Members in declaration order; scripts read them sorted by name, as every reply object is written.
Json line_numbers_json(const LineNumbersForm& f) {
    // Distance stays in the user's unit here, while params() gives points; zone differs in the
    // same way in the hyphenation pair.
    return Json{
        {"on", f.on},           {"start", f.start},    {"autoDistance", f.autoDistance}, {"distance", f.distance},
        {"countBy", f.countBy}, {"restart", f.restart}};
}

Json HyphenationForm::params() const {
    return Json{{"value", auto_}, {"caps", caps}, {"zone", points_arg(zone, options::factor())}, {"limit", limit}};
}

// Members in declaration order; scripts read them sorted by name, as every reply object is written.
Json hyphenation_json(const HyphenationForm& f) {
    return Json{{"auto", f.auto_}, {"caps", f.caps}, {"zone", f.zone}, {"limit", f.limit}};
}

bool line_numbers_ui(dialogs::DialogContext& ctx, LineNumbersForm& f) {
    const geom::Unit unit = options::UNIT;
    const float F = static_cast<float>(options::factor());
    dialogs::check("Add line numbering", f.on);
    dialogs::mark_item("lineNumbers.on");
    // Greys everything down to the radio buttons. It ends before the closing row, so OK stays
    // usable to turn numbering off.
    ImGui::BeginDisabled(!f.on);
    {
        dialogs::FieldGrid grid("lnum", 2);
        if (grid.open()) {
            grid.label("Start at:");
            grid.cell();
            dialogs::count_field("##lnum_start", f.start, 1, 32767);
            dialogs::mark_item("lineNumbers.start", f.on);
            grid.label("From text:");
            grid.cell();
            dialogs::check("Auto", f.autoDistance);
            dialogs::mark_item("lineNumbers.auto", f.on);
            ImGui::SameLine();
            // Nested in the outer disabled block: ImGui keeps items disabled while an outer block
            // is, so a false here cannot enable the field when numbering is off.
            ImGui::BeginDisabled(f.autoDistance);
            // The upper limit is converted to the unit as well: 1584 points are 22 at a factor of
            // 72.
            dialogs::length_field("##lnum_distance", f.distance, unit, kLengthStep, 0, kLayoutMaxLength / F);
            ImGui::EndDisabled();
            // The flag repeats both conditions that grey the field; change them together.
            dialogs::mark_item("lineNumbers.distance", f.on && !f.autoDistance);
            grid.label("Count by:");
            grid.cell();
            dialogs::count_field("##lnum_count", f.countBy, 1, 100);
            dialogs::mark_item("lineNumbers.countBy", f.on);
        }
    }
    heading("Numbering:");
    static constexpr std::pair<const char*, const char*> kRestarts[] = {
        {"restartPage", "Restart Each Page"}, {"restartSection", "Restart Each Section"}, {"continuous", "Continuous"}};
    for (const auto& [value, label] : kRestarts) {
        if (dialogs::radio(label, f.restart == value)) f.restart = value;
        dialogs::mark_item(std::string("lineNumbers.") + value, f.on);
    }
    ImGui::EndDisabled();
    const auto [ok, cancel] = buttons(ctx, "OK", true);
    // The command's success is the answer: a refusal returns false and leaves the dialog open for
    // another try.
    if (ok) return run_layout(ctx, "layout.lineNumbers", f.params());
    return cancel;
}

bool hyphenation_ui(dialogs::DialogContext& ctx, HyphenationForm& f) {
    const geom::Unit unit = options::UNIT;
    const float F = static_cast<float>(options::factor());
    dialogs::check("Automatically hyphenate document", f.auto_);
    dialogs::mark_item("hyphenation.auto");
    dialogs::check("Hyphenate words in CAPS", f.caps);
    dialogs::mark_item("hyphenation.caps");
    {
        dialogs::FieldGrid grid("hyph", 2);
        if (grid.open()) {
            grid.label("Hyphenation zone:");
            grid.cell();
            dialogs::length_field("##hyph_zone", f.zone, unit, kLengthStep, 0, kLayoutMaxLength / F);
            dialogs::mark_item("hyphenation.zone");
            grid.label("Limit consecutive hyphens to:");
            grid.cell();
            // Unlike the other counts this one starts at 0, which means no limit and is what the
            // "No limit" text is for.
            dialogs::count_field("##hyph_limit", f.limit, 0, 99, 110, i18n::t("No limit"));
            dialogs::mark_item("hyphenation.limit");
        }
    }
    widgets::space(6);
    const bool manual = widgets::button(i18n::t("Manual\xE2\x80\xA6").c_str());
    dialogs::mark_item("hyphenation.manual");
    const auto [ok, cancel] = buttons(ctx, "OK", true);
    // Manual applies the form just as OK does, so the walk starts with the settings on screen
    // already in the document. If the command is refused, neither the walk opens nor the dialog
    // closes.
    if (ok || manual) {
        if (!run_layout(ctx, "layout.hyphenation", f.params())) return false;
        // Replaces the dialog in the slot before true is returned, so the caller finds the walk
        // there, not this dialog.
        if (manual) ctx.dialog = dialogs::Dialog::open("manualHyphenation", ctx);
        return true;
    }
    return cancel;
}

}  // namespace quirewell::interface::dialogs_layout
