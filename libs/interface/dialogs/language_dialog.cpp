/*
 * Copies the proofing state at the caret into a form, lets the user edit that copy frame by frame,
 * and sends it to `review.language`. Until the command runs, clicks change only the form, so
 * Cancel has nothing to undo. The row list and the status message both take their names from the
 * same language table, translated at each call. Tags are compared without regard to ASCII case, so
 * "EN-us" still finds the row of "en-US".
 */
#include "interface/dialogs/language_dialog.hpp"

#include <algorithm>
#include <span>

#include <imgui.h>

#include "base/ascii.hpp"
#include "doc/text/unicode.hpp"
#include "engine/session.hpp"
#include "engine/settings/prefs.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/chrome/theme.hpp"
#include "interface/dialogs/arm.hpp"
#include "interface/dialogs/context.hpp"
#include "interface/dialogs/family_steps.hpp"
#include "interface/dialogs/insert_family.hpp"
#include "interface/widgets/widgets.hpp"

namespace quirewell::interface::dialogs_layout {

// Steps the tests reach as well (declared again in them).
namespace detail {
// The rows the dialog lists, (tag, shown name) for every language of the table, sorted by the
// lower-cased shown name.
std::vector<std::pair<std::string, std::string>> choices();
}  // namespace detail
using detail::choices;

namespace {

using Json = nlohmann::json;

// The languages offered: tag and English name.
const std::span<const languages::LanguageRow> PROOF_LANGUAGES = languages::named_languages();

}  // namespace

LanguageForm LanguageForm::read(const dialogs::DialogContext& ctx) {
    const engine::Session& session = ctx.session;
    const doc::props::CharProps typing = session.typing_props_at();
    LanguageForm f;
    f.lang = typing.lang                          ? *typing.lang
             : session.doc.styles.defaultChr.lang ? *session.doc.styles.defaultChr.lang
                                                  : std::string("en-US");
    // An unset property reads as false, and params() sends the member either way: OK states a
    // definite value even when the box was not touched.
    f.noProof = typing.no_proof.value_or(false);
    // A user preference, unlike the two values above, which come from the document.
    f.detect = session.prefs.detectLanguage;
    return f;
}

// Has no "default" member; only Set As Default adds that one.
Json LanguageForm::params() const { return Json{{"lang", lang}, {"noProof", noProof}, {"detect", detect}}; }

// Members in declaration order; scripts read them sorted by name, as every reply object is written.
Json language_json(const LanguageForm& f) {
    return Json{{"lang", f.lang}, {"noProof", f.noProof}, {"detect", f.detect}};
}

std::string language_name(std::string_view tag) {
    for (const auto& [t, name] : PROOF_LANGUAGES)
        if (base::ascii_iequal(t, tag)) return i18n::t(name);
    return std::string(tag);
}

// The sort key comes from the translated name, so the order follows the interface language. Keys
// are compared byte by byte: a name starting with a letter outside ASCII comes after those
// starting with "z".
std::vector<std::pair<std::string, std::string>> detail::choices() {
    std::vector<std::pair<std::string, std::pair<std::string, std::string>>> keyed;  // (lower-cased name, row)
    for (const auto& [t, name] : PROOF_LANGUAGES) {
        std::string shown = i18n::t(name);
        // Must be made before the next line moves `shown` away.
        std::string key = doc::unicode::to_lower(shown);
        keyed.emplace_back(std::move(key), std::pair(std::string(t), std::move(shown)));
    }
    // Stable, so rows whose translated names have equal keys stay in table order.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::pair<std::string, std::string>> out;
    out.reserve(keyed.size());
    for (auto& [key, row] : keyed) out.push_back(std::move(row));
    return out;
}

bool language_ui(dialogs::DialogContext& ctx, LanguageForm& form) {
    ImGui::TextUnformatted(i18n::t("Mark selected text as:").c_str());
    const theme::Tokens& t = theme::Tokens::get();
    ImGui::PushStyleColor(ImGuiCol_ChildBg, ImGui::ColorConvertU32ToFloat4(t.field.packed()));
    ImGui::PushStyleColor(ImGuiCol_Border, ImGui::ColorConvertU32ToFloat4(t.field_border.packed()));
    if (ImGui::BeginChild("language_list", ImVec2(300, 220), true)) {
        for (const auto& [tag, name] : choices()) {
            // ImGui derives an item's identity from its label; the tag keeps two rows apart when
            // their translated names are the same.
            ImGui::PushID(tag.c_str());
            if (widgets::selectable(name.c_str(), base::ascii_iequal(tag, form.lang))) form.lang = tag;
            // Rows scrolled out of the list lie beyond its edge.
            dialogs::mark_item("language.row." + tag);
            ImGui::PopID();
        }
    }
    // ImGui wants EndChild whatever BeginChild returned, hence its place outside the condition.
    // The two colours are popped only after it, since the child's frame and background use them.
    ImGui::EndChild();
    dialogs::mark_item("language.list");
    ImGui::PopStyleColor(2);
    widgets::space(4);
    widgets::check(i18n::t("Do not check spelling or grammar").c_str(), &form.noProof);
    dialogs::mark_item("language.noProof");
    widgets::check(i18n::t("Detect language automatically").c_str(), &form.detect);
    dialogs::mark_item("language.detect");
    widgets::space(4);
    const bool set_default = dialogs::plain_button(i18n::t("Set As Default"));
    dialogs::mark_item("language.setDefault");
    // Sends the list's and the detection box's current values but not noProof, which takes effect
    // only through OK. Whether it succeeds or fails, the outcome goes to the status line and the
    // dialog stays open.
    if (set_default) {
        const auto r =
            ctx.run("review.language", Json{{"lang", form.lang}, {"default", true}, {"detect", form.detect}});
        ctx.status(r ? i18n::fmt(i18n::t("{language} is now the document's default language."),
                                 {{"language", language_name(form.lang)}})
                     : r.error().message());
    }
    const auto [ok, cancel] = buttons(ctx, "OK", true);
    if (ok) {
        const auto r = ctx.run("review.language", form.params());
        if (r) return true;
        ctx.status(r.error().message());
        return false;
    }
    return cancel;
}

}  // namespace quirewell::interface::dialogs_layout
