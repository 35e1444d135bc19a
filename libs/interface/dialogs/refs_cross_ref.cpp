/*
 * Lets the user pick a target of one reference type and inserts a reference to it. CrossRefForm
 * holds the type, what to insert and the target list; cross_ref_ui draws and edits it in each
 * frame. CrossRefForm::read fills the list from the session's document, and the page calls it
 * again when the type changes. The arguments are built after the list is drawn, so a click on a
 * target counts in the same frame. The command runs only when Insert is given with a target
 * chosen.
 */
#include "interface/dialogs/refs_cross_ref.hpp"

#include <algorithm>
#include <array>

#include <imgui.h>

#include "engine/cmd/references/cross_ref.hpp"
#include "engine/session.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/dialogs/arm.hpp"
#include "interface/dialogs/context.hpp"
#include "interface/dialogs/family_steps.hpp"
#include "interface/dialogs/insert_family.hpp"
#include "interface/dialogs/refs_pieces.hpp"
#include "interface/widgets/widgets.hpp"

namespace quirewell::interface::dialogs_refs {

// Steps the tests reach as well (declared again in them).
namespace detail {
// The values of "Insert reference to:" for a reference type, with their English labels.
std::vector<std::pair<const char*, const char*>> cross_ref_shows(std::string_view to);
}  // namespace detail
using detail::cross_ref_shows;

using Json = nlohmann::json;

namespace {

// The first of each pair is what `to` stores. cross_ref_shows treats a value it has no branch for
// as a caption, as it does equation, figure and table.
constexpr std::array<std::pair<const char*, const char*>, 5> kRefTypes{{{"heading", "Heading"},
                                                                        {"bookmark", "Bookmark"},
                                                                        {"equation", "Equation"},
                                                                        {"figure", "Figure"},
                                                                        {"table", "Table"}}};

}  // namespace

CrossRefForm CrossRefForm::read(const dialogs::DialogContext& ctx, std::string_view to) {
    CrossRefForm f;
    f.to = std::string(to);
    for (auto& [text, pos] : engine::cmd::citations::ref_targets(ctx.session, to)) f.targets.push_back(text);
    if (!f.targets.empty()) f.selected = 0;
    return f;
}

std::optional<Json> CrossRefForm::params() const {
    // An index past the end counts as no choice, so `targets` is not read out of range.
    if (!selected || *selected >= targets.size()) return std::nullopt;
    return Json{{"to", to}, {"target", targets[*selected]}, {"show", show}};
}

// Members in declaration order; scripts read them sorted by name, as every reply object is written.
Json cross_ref_json(const CrossRefForm& f) {
    return Json{{"to", f.to},
                {"show", f.show},
                {"targets", f.targets},
                {"selected", f.selected ? Json(*f.selected) : Json(nullptr)}};
}

std::vector<std::pair<const char*, const char*>> detail::cross_ref_shows(std::string_view to) {
    if (to == "heading") return {{"text", "Heading text"}, {"page", "Page number"}, {"aboveBelow", "Above/below"}};
    if (to == "bookmark") return {{"text", "Bookmark text"}, {"page", "Page number"}, {"aboveBelow", "Above/below"}};
    return {{"text", "Entire caption"},
            {"number", "Only label and number"},
            {"page", "Page number"},
            {"aboveBelow", "Above/below"}};
}

bool cross_ref_ui(dialogs::DialogContext& ctx, CrossRefForm& f) {
    const std::string before = f.to;
    if (dialogs::begin_grid("xref_opts")) {
        grid_label("Reference type:");
        choice("##xref_type", f.to, kRefTypes);
        dialogs::mark_item("xref_type");
        grid_label("Insert reference to:");
        const auto shows = cross_ref_shows(f.to);
        choice("##xref_show", f.show, shows);
        dialogs::mark_item("xref_show");
        dialogs::end_grid();
    }
    // Reading afresh drops the old type's targets and selection and puts `show` back to "text",
    // which each type offers. Without it "number", picked for a figure, would stay set for a
    // heading, whose list lacks it.
    if (f.to != before) f = CrossRefForm::read(ctx, f.to);
    widgets::space(4);
    ImGui::TextUnformatted(i18n::t("For which item:").c_str());
    dialogs::mark_item("xref.forWhich");
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(6, 6));
    const float row = ImGui::GetTextLineHeightWithSpacing();
    // Room for the rows, one at least so that the message for an empty list fits, at most 180,
    // plus 12 for the padding above and below. With 20 to a row, 3 targets give 72 and 12 targets
    // give 192, the rest being scrolled.
    const float height = std::min(180.0f, std::max(row, row * static_cast<float>(f.targets.size()))) + 12;
    if (ImGui::BeginChild("xref_targets", ImVec2(332, height), true)) {
        if (f.targets.empty()) {
            ImGui::TextDisabled("%s", i18n::t("Nothing of this type in the document.").c_str());
        }
        for (std::size_t i = 0; i < f.targets.size(); ++i) {
            // The row number keeps the ids apart when two targets have the same text.
            ImGui::PushID(static_cast<int>(i));
            if (widgets::selectable(f.targets[i].c_str(), f.selected == i)) f.selected = i;
            dialogs::mark_item("xref.target." + std::to_string(i));
            ImGui::PopID();
        }
    }
    ImGui::EndChild();
    ImGui::PopStyleVar();
    const auto args = f.params();
    const auto [insert, cancel] = dialogs_insert::buttons(ctx, "Insert", "Cancel", true);
    // Insert without a chosen target runs nothing and leaves the dialog open.
    if (insert && args) {
        // The dialog closes whatever the outcome; a failure is in the status line.
        if (auto r = ctx.run("insert.crossReference", *args); !r) ctx.status(std::string(r.error().message()));
        return true;
    }
    return cancel;
}

}  // namespace quirewell::interface::dialogs_refs
