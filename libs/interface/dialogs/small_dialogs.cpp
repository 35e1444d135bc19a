// Word count, Zoom, Custom Watermark and About: small dialogs that each show or set one thing.
#include "interface/dialogs/small_dialogs.hpp"

#include <cmath>
#include <utility>

#include <imgui.h>

#include "engine/session.hpp"
#include "engine/session/view_state.hpp"
#include "interface/a11y/access.hpp"
#include "interface/build_id.hpp"
#include "interface/chrome/fonts.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/chrome/theme.hpp"
#include "interface/dialogs/context.hpp"
#include "interface/dialogs/credits.hpp"
#include "interface/dialogs/font.hpp"
#include "interface/dialogs/openers.hpp"
#include "interface/host.hpp"
#include "interface/widgets/widgets.hpp"

namespace quirewell::interface::dialogs {

// Steps the tests reach as well (declared again in them).
namespace detail {
// A row's value as shown: the member as compact JSON text, empty when missing.
std::string count_value(const Json& stats, std::string_view member);
// Whether the counts include text boxes and notes: true unless the statistics say false.
bool counts_text_boxes(const Json& stats);
// The zoom a view's factor opens with, in per cent: rounded, halves away from zero.
float zoom_percent(float factor);
// The build the About page names: the 8-digit hexadecimal code recorded when the program was
// built, none in a development build.
std::optional<std::string> build_id();
}  // namespace detail
using detail::build_id;
using detail::count_value;
using detail::counts_text_boxes;
using detail::zoom_percent;

namespace {

constexpr std::string_view kVersion = "0.7.3";
constexpr float kAboutWidth = 660;
constexpr float kCreditsHeight = 340;

struct AboutLink {
    const char* label;
    const char* url;
};
constexpr AboutLink kAboutLinks[] = {
    {"Velmarrow Dore on the web", "https://github.com/velmarrow/quirewell"},
    {"Report a problem or ask for help", "https://github.com/velmarrow/quirewell/issues"},
    {"Source code", "https://github.com/velmarrow/quirewell.git"},
};

bool label_radio(const std::string& label, bool chosen) { return widgets::radio(label.c_str(), chosen); }

void about_page(dialogs::DialogContext& ctx) {
    fonts::push(fonts::Family::semibold, 22);
    ImGui::TextUnformatted(i18n::t("Velmarrow Dore").c_str());
    fonts::pop();
    const auto build = build_id();
    ImGui::TextUnformatted(i18n::fmt(i18n::t("Version {version} ({build})"),
                                     {{"version", kVersion}, {"build", build ? *build : i18n::t("development build")}})
                               .c_str());
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + kAboutWidth - 16);
    ImGui::TextWrapped("%s", i18n::t("Velmarrow Dore is a word processor for writing, laying out and reviewing "
                                     "documents, with pages drawn as they print.")
                                 .c_str());
    ImGui::PopTextWrapPos();
    widgets::space(6);
    for (std::size_t i = 0; i < std::size(kAboutLinks); ++i) {
        const AboutLink& link = kAboutLinks[i];
        const std::string label = i18n::t(link.label);
        if (widgets::link(label.c_str())) {
            ctx.open_url = std::string(link.url);
            if (ctx.host) ctx.host->request_repaint();
        }
        mark_item("link." + std::to_string(i));
    }
    widgets::space(6);
    fonts::push(fonts::Family::proportional, theme::controls().small_text.points);
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + kAboutWidth - 16);
    ImGui::TextWrapped("%s", i18n::t("Copyright \u00A9 the Velmarrow Dore contributors. This program comes with "
                                     "no warranty; you may use, share and change it under the terms of its licence.")
                                 .c_str());
    ImGui::PopTextWrapPos();
    fonts::pop();
}

}  // namespace

std::string detail::count_value(const Json& stats, std::string_view member) {
    if (!stats.is_object()) return {};
    const auto it = stats.find(member);
    return it == stats.end() ? std::string() : it->dump();
}

bool detail::counts_text_boxes(const Json& stats) {
    if (!stats.is_object()) return true;
    const auto it = stats.find("includeTextBoxes");
    return it == stats.end() || !it->is_boolean() || it->get<bool>();
}

float detail::zoom_percent(float factor) {
    const double v = std::round(static_cast<double>(factor) * 100.0);
    return std::isfinite(v) ? static_cast<float>(v) : 100.0f;
}

// The About page a name opens on: 1 for "contributors", 2 for "models", else 0.
static uint8_t about_tab(std::string_view name) {
    if (name == "contributors") return 1;
    if (name == "models") return 2;
    return 0;
}

std::optional<std::string> detail::build_id() {
    const std::string_view id = QW_BUILD_ID;
    if (id == "00000000") return std::nullopt;
    return std::string(id);
}

Json json(const CountForm& f) { return Json{{"stats", f.stats}}; }
// The percentage widened exactly, as every 32-bit number of a form is.
Json json(const ZoomForm& f) {
    return Json{{"percent", std::isfinite(f.percent) ? Json(static_cast<double>(f.percent)) : Json(nullptr)}};
}
Json json(const WatermarkForm& f) { return Json{{"text", f.text}, {"diagonal", f.diagonal}}; }
Json json(const AboutForm& f) { return Json{{"tab", f.tab}}; }

std::optional<Dialog> open_count(dialogs::DialogContext& ctx, const OpenContext&) {
    auto r = ctx.session.run("review.zuvaCount", Json::object());
    return Dialog(CountForm{r ? std::move(*r) : Json()});
}
std::optional<Dialog> open_zoom(dialogs::DialogContext& ctx, const OpenContext&) {
    ZoomForm f;
    f.percent = zoom_percent(ctx.session.view.zoom);
    return Dialog(std::move(f));
}
std::optional<Dialog> open_watermark(dialogs::DialogContext&, const OpenContext&) { return Dialog(WatermarkForm{}); }
std::optional<Dialog> open_about(dialogs::DialogContext&, const OpenContext& c) {
    return Dialog(AboutForm{about_tab(c.name)});
}

bool draw(dialogs::DialogContext& ctx, CountForm& f) {
    ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(15, 3));
    if (ImGui::BeginTable("wc", 2, ImGuiTableFlags_SizingFixedFit)) {
        for (const CountRow& row : kCountRows) {
            ImGui::TableNextColumn();
            ImGui::TextUnformatted(i18n::t(row.caption).c_str());
            ImGui::TableNextColumn();
            ImGui::TextUnformatted(count_value(f.stats, row.member).c_str());
        }
        ImGui::EndTable();
    }
    ImGui::PopStyleVar();
    bool boxes = counts_text_boxes(f.stats);
    const bool toggled = widgets::check(i18n::t("Count words in text boxes and notes").c_str(), &boxes);
    mark_item("includeTextBoxes");
    if (toggled)
        if (auto r = ctx.run("review.zuvaCount", Json{{"includeTextBoxes", boxes}})) f.stats = std::move(*r);
    const auto [ok, cancel] = buttons(ctx, i18n::t("Close"));
    return ok || cancel;
}

bool draw(dialogs::DialogContext& ctx, ZoomForm& f) {
    for (const int preset : {200, 100, 75}) {
        if (preset != 200) ImGui::SameLine();
        if (label_radio(std::to_string(preset) + "%", f.percent == static_cast<float>(preset)))
            f.percent = static_cast<float>(preset);
        mark_item("preset." + std::to_string(preset));
    }
    ImGui::SetNextItemWidth(220);
    (void)widgets::slider("##zoom_percent", &f.percent, 10, 500, "%.0f%%", ImGuiSliderFlags_AlwaysClamp,
                          a11y::noting() ? i18n::t("Zoom") : "");
    mark_item("percent");
    // A "nan" typed into the slider passes its clamp: kept, it would show as "nan%" and OK could
    // send no number at all. The percentage goes back to 100.
    if (!std::isfinite(f.percent)) f.percent = 100;
    static constexpr std::pair<const char*, const char*> kFits[] = {
        {"Page width", "pageWidth"}, {"Whole page", "onePage"}, {"Many pages", "multiplePages"}};
    const char* fit = nullptr;
    for (const auto& [english, mode] : kFits) {
        if (english != kFits[0].first) ImGui::SameLine();
        if (plain_button(i18n::t(english))) fit = mode;
        mark_item(std::string("fit.") + mode);
    }
    // A fit mode is applied at once and wins over the percentage; the dialog closes whatever the
    // command answered.
    if (fit) {
        (void)ctx.run("view.zoom", Json{{"value", fit}});
        return true;
    }
    const auto [ok, cancel] = buttons(ctx, i18n::t("OK"));
    // OK is looked at first: Enter and Escape in one frame apply.
    if (ok) {
        (void)ctx.run("view.zoom", Json{{"value", static_cast<double>(f.percent)}});
        return true;
    }
    return cancel;
}

bool draw(dialogs::DialogContext& ctx, WatermarkForm& f) {
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(i18n::t("Text:").c_str());
    ImGui::SameLine(0, 10);
    widgets::line_field("##watermark_text", f.text);
    mark_item("text");
    if (label_radio(i18n::t("Diagonal"), f.diagonal)) f.diagonal = true;
    mark_item("diagonal");
    ImGui::SameLine();
    if (label_radio(i18n::t("Horizontal"), !f.diagonal)) f.diagonal = false;
    mark_item("horizontal");
    const auto [ok, cancel] = buttons(ctx, i18n::t("OK"));
    if (cancel) return true;
    if (!ok) return false;
    // The result is not looked at: the dialog closes either way.
    (void)ctx.run("design.watermark", Json{{"text", f.text}, {"diagonal", f.diagonal}});
    return true;
}

bool draw(dialogs::DialogContext& ctx, AboutForm& f) {
    ImGui::Dummy(ImVec2(kAboutWidth, 0));
    static constexpr const char* kPages[] = {"About", "Contributors", "Models"};
    for (uint8_t i = 0; i < 3; ++i) {
        if (i) ImGui::SameLine();
        const std::string label = i18n::t(kPages[i]);
        const std::string id = label + "##about_page" + std::to_string(i);
        if (widgets::selectable(id.c_str(), f.tab == i, 0, ImGui::CalcTextSize(label.c_str()))) f.tab = i;
        mark_item("page." + std::to_string(i));
    }
    ImGui::Separator();
    if (f.tab == 1 || f.tab == 2) {
        // The credits pages scroll in the area they are given: one of a fixed height, as a
        // window sized to its content would otherwise grow past the bottom of the screen and
        // take its Close button out of reach.
        if (ImGui::BeginChild("about_credits", ImVec2(kAboutWidth, kCreditsHeight))) {
            if (f.tab == 1)
                credits::contributors_ui(ctx);
            else
                credits::models_ui();
        }
        ImGui::EndChild();
    } else {
        about_page(ctx);
    }
    const auto [ok, cancel] = buttons(ctx, i18n::t("Close"));
    return ok || cancel;
}

}  // namespace quirewell::interface::dialogs
