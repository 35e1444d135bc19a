// The menus of the Mailings, Review and View tabs: the mail-merge kind, recipients and rules,
// the markup display, accepting and rejecting changes, and the interface theme.
#include <imgui.h>
#include <nlohmann/json.hpp>

#include "engine/session.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/chrome/theme.hpp"
#include "interface/ribbon/context.hpp"
#include "interface/ribbon/menus/items.hpp"
#include "interface/ribbon/menus/menus.hpp"
#include "interface/widgets/widgets.hpp"

namespace quirewell::interface::ribbon {

using engine::Json;

// Rows are ticked by comparing the session's merge kind with the second string of each pair, which
// is also the value sent to mailings.start.
void start_merge_items(ribbon::RibbonContext& ctx) {
    menus::min_width(200);
    // The kind is copied, so the rows of one frame are all compared with the same text even if a
    // row's command changes the merge kind while the menu is being drawn.
    const std::string kind = ctx.session.merge.kind;
    static constexpr std::pair<const char*, const char*> kKinds[] = {
        {"Letters", "letters"}, {"E-mail Messages", "emails"}, {"Envelopes", "envelopes"},
        {"Labels", "labels"},   {"Directory", "directory"},    {"Normal Dore Document", "normal"}};
    for (const auto& [label, value] : kKinds) {
        // An empty kind counts as "normal", so the last row is the ticked one then; a kind of
        // "labels" ticks Labels alone. The string_view is needed because value is a plain char
        // pointer, and comparing it with a literal directly would compare addresses.
        const bool on = kind == value || (kind.empty() && std::string_view(value) == "normal");
        mi_check(ctx, label, on, "mailings.start", Json{{"kind", value}});
    }
}

void recipients_items(ribbon::RibbonContext& ctx) {
    menus::min_width(200);
    mi_text(ctx, i18n::t("Type a New List\u2026"), "ui.dialog", Json{{"name", "newRecipientList"}});
    mi_text(ctx, i18n::t("Use an Existing List\u2026"), "ui.openRecipientList", Json::object());
}

void rules_items(ribbon::RibbonContext& ctx) {
    menus::min_width(200);
    static constexpr std::pair<const char*, const char*> kRules[] = {{"If\u2026Then\u2026Else\u2026", "IF"},
                                                                     {"Merge Record #", "MERGEREC"},
                                                                     {"Next Record", "NEXT"},
                                                                     {"Skip Record If\u2026", "SKIPIF"}};
    // The first string is translated for display, while the second goes into the command
    // untouched, so a new rule needs both.
    for (const auto& [label, rule] : kRules) mi_text(ctx, i18n::t(label), "mailings.rules", Json{{"rule", rule}});
}

void markup_items(ribbon::RibbonContext& ctx) {
    menus::min_width(200);
    mi_text(ctx, i18n::t("All Markup"), "review.markup", Json{{"value", "all"}});
    mi_text(ctx, i18n::t("No Markup"), "review.markup", Json{{"value", "noMarkup"}});
}

void accept_items(ribbon::RibbonContext& ctx) {
    menus::min_width(200);
    mi_text(ctx, i18n::t("Accept This Change"), "review.accept", Json::object());
    mi_text(ctx, i18n::t("Accept All Changes"), "review.acceptAll", Json::object());
}

void reject_items(ribbon::RibbonContext& ctx) {
    menus::min_width(200);
    mi_text(ctx, i18n::t("Reject Change"), "review.reject", Json::object());
    mi_text(ctx, i18n::t("Reject All Changes"), "review.rejectAll", Json::object());
}

// These rows are drawn here rather than through the mi_ helpers, so the function itself has to
// record each row, run the command and close the menu.
void interface_theme_items(ribbon::RibbonContext& ctx) {
    menus::min_width(200);
    static constexpr std::pair<const char*, Appearance> kRows[] = {
        {"Use system setting", Appearance::system}, {"Light", Appearance::light}, {"Dark", Appearance::dark}};
    for (const auto& [label, appearance] : kRows) {
        // The command takes the appearance as text. Light is what remains after the other two
        // tests, so another Appearance value added to kRows would be sent as "light" unless it
        // gets its own case.
        const char* value = appearance == Appearance::system ? "system"
                            : appearance == Appearance::dark ? "dark"
                                                             : "light";
        const std::string shown = i18n::t(label);
        const bool on = ctx.ui.theme == appearance;
        // Everything after ## is left out of the shown text but counts towards the widget's ID.
        // The flag stops ImGui from closing the popup on a click, which leaves the closing to the
        // branch below.
        const bool clicked =
            widgets::selectable((shown + "##theme").c_str(), on, ImGuiSelectableFlags_DontClosePopups, ImVec2(200, 0));
        // The chosen row is framed as well as filled; another row shows its frame under the pointer.
        if (on || ImGui::IsItemHovered()) {
            const theme::Tokens& t = theme::Tokens::get();
            // The hover test and the item rectangle both refer to the last item submitted, so no
            // other widget may come between the selectable and this frame.
            ImGui::GetWindowDrawList()->AddRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax(),
                                                (on ? t.accent : t.border_strong).packed(), 2.0f);
        }
        // The row is recorded in each frame the menu is drawn, clicked or not, under the text
        // without its ID suffix.
        menus::note(ctx, "check", shown, "ui.theme", Json{{"value", value}}, on, true);
        // The command's result is dropped, so the menu closes whether or not the theme could be
        // changed.
        if (clicked) {
            (void)ctx.run("ui.theme", Json{{"value", value}});
            ImGui::CloseCurrentPopup();
        }
    }
}

}  // namespace quirewell::interface::ribbon
