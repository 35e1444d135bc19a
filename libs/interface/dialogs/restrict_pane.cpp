/*
 * Draws the pane that sets up, starts and stops a document's protection, one frame per call. The
 * document's protection setting picks the face: without one, three set-up steps fill the
 * RestrictPane state held in the context; with one, the enforced face offers the next editable
 * region and the way to stop. Both start and stop go through the review.restrict command and leave
 * a failure in the pane's message, which is drawn below either face. Along the way each step
 * records its controls in the pane memory, where scripts read them.
 */
#include "interface/dialogs/restrict_pane.hpp"
#include "interface/dialogs/restrict_pane_internal.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

#include <imgui.h>

#include "doc/model/document.hpp"
#include "doc/styles/style_sheet.hpp"
#include "doc/text/unicode.hpp"
#include "engine/cmd/protect/regions.hpp"
#include "engine/cmd/protect/restrict.hpp"
#include "engine/session.hpp"
#include "engine/session/password.hpp"
#include "interface/chrome/fonts.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/chrome/theme.hpp"
#include "interface/dialogs/context.hpp"
#include "interface/dialogs/dialog_fields.hpp"
#include "interface/dialogs/review_compare.hpp"
#include "interface/panes/panes.hpp"
#include "interface/panes/panes_internal.hpp"
#include "interface/widgets/widgets.hpp"

namespace quirewell::interface::dialogs_review {

// Steps the tests reach as well (declared again in them).
namespace detail {
// The kinds of editing and the English label of each ("" out of range).
const char* mode_label(unsigned mode);
// What the enforced face says for the protection's editing mode.
const char* enforced_label(std::string_view protection);
// A style the pane lists: paragraph and character styles that are not hidden, with the style's
// name (its id when the name is empty), stably sorted by the lower-cased name's bytes.
struct ListedStyle {
    std::string id, name;
};
std::vector<ListedStyle> listed_styles(const doc::styles::StyleSheet& sheet);
// Start (OK of the set-up password step): passwords that differ say so and empty the
// confirmation; else the protection starts with the mode (or "none"), the formatting switch, the
// password and, with formatting limited, the listed styles not allowed as "lockedStyles". Both
// passwords are wiped whatever the outcome; success ends the password step.
bool start(dialogs::DialogContext& ctx, RestrictPane& pane);
// The command's key of a kind of editing ("" out of range).
std::string_view mode_key(unsigned mode);
// The "Everyone" exception: whether it covers the whole selection, and whether it can be clicked.
bool everyone_ticked(const engine::Session& s);
bool everyone_enabled(const engine::Session& s);
void set_everyone(dialogs::DialogContext& ctx, RestrictPane& pane, bool add);
// The places this user may edit in a protected document: own permission ranges and fillable
// content controls.
std::size_t editable_places(const engine::Session& s);
// Selects the next editable region after the selection and hands the keyboard to the canvas;
// false when there is none.
bool find_next_region(dialogs::DialogContext& ctx);
}  // namespace detail
using detail::editable_places;
using detail::enforced_label;
using detail::everyone_enabled;
using detail::everyone_ticked;
using detail::find_next_region;
using detail::listed_styles;
using detail::ListedStyle;
using detail::mode_key;
using detail::mode_label;
using detail::set_everyone;
using detail::start;

using Json = nlohmann::json;

namespace {

// Also the bound that mode_key and mode_label test against, so an index from outside gives an
// empty text instead of a read past the table.
constexpr std::size_t kModeCount = 4;
struct Mode {
    std::string_view key;
    const char* label;
};
// The pane stores its mode as an index into this table, and scripts see that number, so the order
// matters: changing it gives stored indexes another meaning. The key goes to the command, while
// the label is the English text that gets translated.
constexpr std::array<Mode, kModeCount> kRestrictModes{{
    {"readOnly", "No changes (read only)"},
    {"trackedChanges", "Tracked changes"},
    {"comments", "Comments"},
    {"forms", "Filling in forms"},
}};

constexpr float kRestrictFieldWidth = 140;
constexpr float kModeBoxWidth = 220;
constexpr float kStylesMaxHeight = 160;

// Shows a message in the theme's red, or nothing when it is empty. The text goes through "%s" so
// that a percent sign in it is not taken as a format. It is not translated here, so callers store
// it the way it should appear.
void restrict_error(const std::string& message) {
    if (message.empty()) return;
    ImGui::PushStyleColor(ImGuiCol_Text, theme::Tokens::get().red.packed());
    ImGui::TextWrapped("%s", message.c_str());
    ImGui::PopStyleColor();
}

void wrapped_label(const char* english) { ImGui::TextWrapped("%s", i18n::t(english).c_str()); }

bool small_button(const char* english) { return widgets::small_button(i18n::t(english).c_str()); }

// The strings of the arguments that carried a password go to zeros once the command has run.
std::expected<Json, std::string> run_with_password(dialogs::DialogContext& ctx, Json& args) {
    auto r = ctx.run("review.restrict", args);
    // Comes before the test of the result, so a refused command has its arguments wiped as well.
    // That is why `args` is taken by a reference that can be changed.
    engine::wipe_passwords(args);
    if (!r) return std::unexpected(std::string(r.error().message()));
    return *r;
}

// Empties both fields of the set-up prompt together. The next prompt then starts with nothing
// typed, which is also the state in which start_step asks for the focus.
void drop_passwords(RestrictPane& pane) {
    pane.password.clear();
    pane.confirm.clear();
}

// A row of the password grid: the label left, the masked field right.
void password_row(const char* english, const char* id, base::Secret& secret, bool ask_focus, uint32_t& remembered) {
    ImGui::TableNextRow();
    ImGui::TableSetColumnIndex(0);
    ImGui::AlignTextToFramePadding();
    // The pane pushes a wrap position of 0 for its texts, which wraps at the window's edge; a
    // negative one turns wrapping off for this label, and the pop brings the pane's own back.
    ImGui::PushTextWrapPos(-1.0f);  // a label is one line: its column is as wide as it
    ImGui::TextUnformatted(i18n::t(english).c_str());
    ImGui::PopTextWrapPos();
    ImGui::TableSetColumnIndex(1);
    dialogs::secret_field(id, secret, ask_focus, remembered, kRestrictFieldWidth);
}

// True means the table is open and end_password_grid must follow. On false the padding has already
// been popped, so the caller must not call it.
bool begin_password_grid() {
    ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(4, 2));  // 8 across, 4 down
    if (!ImGui::BeginTable("restrict_pw", 2, ImGuiTableFlags_SizingFixedFit)) {
        ImGui::PopStyleVar();
        return false;
    }
    return true;
}
void end_password_grid() {
    // The table is closed before the padding it was opened with is popped, the reverse of the
    // order in begin_password_grid.
    ImGui::EndTable();
    ImGui::PopStyleVar();
}

// The pane's record for scripts, made on first use. It is a reference into the pane memory, so
// writing through it changes the record itself.
Json& drawn(dialogs::DialogContext& ctx) { return panes::memory(ctx.pane_memory).drawn["restrict_pane"]; }
// Records the rectangle of the item drawn last, so it has to follow its control directly, before
// anything else is drawn. Whether the control is enabled is not found out here; the caller passes
// it.
void note(dialogs::DialogContext& ctx, const char* key, bool enabled = true) {
    drawn(ctx)["items"][key] = Json{{"rect", panes::item_rect()}, {"enabled", enabled}};
}

// ---- the set-up face ----

void styles_step(dialogs::DialogContext& ctx, RestrictPane& pane, const std::vector<ListedStyle>& listed) {
    heading("1. Formatting restrictions");
    widgets::check(i18n::t("Limit formatting to a selection of styles").c_str(), &pane.limit_formatting);
    note(ctx, "limitFormatting");
    // The settings button exists only while formatting is limited. Turning the limit off hides the
    // list but keeps both `show_styles` and the ticks for when it is turned on again.
    if (pane.limit_formatting) {
        if (small_button("Settings\xE2\x80\xA6")) pane.show_styles = !pane.show_styles;
        note(ctx, "settings");
    }
    // Filled once, from the styles the document has not locked, and from then on it holds the
    // user's ticks. This happens even with the limit off and before start_step runs in the same
    // frame, because start treats a missing list as nothing allowed and would lock every listed
    // style.
    if (!pane.allowed_styles) {
        std::vector<std::string> allowed;
        for (const ListedStyle& st : listed) {
            const doc::styles::Style* style = ctx.session.doc.styles.get(st.id);
            if (!style || !style->locked) allowed.push_back(st.id);
        }
        pane.allowed_styles = std::move(allowed);
    }
    if (!pane.limit_formatting || !pane.show_styles) return;
    std::vector<std::string>& allowed = *pane.allowed_styles;
    ImGui::TextUnformatted(i18n::t("Checked styles are allowed:").c_str());
    if (small_button("All")) {
        // Emptied first, so the result is exactly the listed styles, with no id twice.
        allowed.clear();
        for (const ListedStyle& st : listed) allowed.push_back(st.id);
    }
    note(ctx, "all");
    ImGui::SameLine();
    if (small_button("None")) allowed.clear();
    note(ctx, "none");
    const float row = ImGui::GetFrameHeightWithSpacing();
    // With rows of 25, four styles give 108, while ten would give 258 and are held to 160, after
    // which the list scrolls.
    const float height = std::min(kStylesMaxHeight, row * static_cast<float>(listed.size()) + 8);
    if (ImGui::BeginChild("restrict_styles", ImVec2(0, height), true)) {
        for (const ListedStyle& st : listed) {
            // A copy made for this frame; the list of ids is the real state and is changed below
            // only when the box is clicked.
            bool ticked = std::find(allowed.begin(), allowed.end(), st.id) != allowed.end();
            // The id, not the shown name, identifies the box, so two styles with the same name
            // stay separate controls.
            ImGui::PushID(st.id.c_str());
            if (widgets::check(i18n::t(st.name).c_str(), &ticked)) {
                if (ticked)
                    allowed.push_back(st.id);
                else
                    std::erase(allowed, st.id);
            }
            ImGui::PopID();
        }
    }
    ImGui::EndChild();
    note(ctx, "styles");
}

void editing_step(dialogs::DialogContext& ctx, RestrictPane& pane) {
    heading("2. Editing restrictions");
    widgets::check(i18n::t("Only allow this kind of editing:").c_str(), &pane.limit_editing);
    note(ctx, "limitEditing");
    ImGui::BeginDisabled(!pane.limit_editing);
    ImGui::SetNextItemWidth(kModeBoxWidth);
    const char* label = mode_label(pane.mode);
    // A mode outside the table has an empty label and is drawn as an empty box. The test avoids
    // passing an empty text to the translation.
    if (widgets::combo_begin("##restrict_mode", *label ? i18n::t(label).c_str() : "")) {
        for (unsigned i = 0; i < kModeCount; ++i) {
            const bool chosen = i == pane.mode;
            if (widgets::selectable(i18n::t(kRestrictModes[i].label).c_str(), chosen)) pane.mode = i;
            if (chosen) ImGui::SetItemDefaultFocus();
        }
        widgets::combo_end();
    }
    ImGui::EndDisabled();
    note(ctx, "mode", pane.limit_editing);
    // Exceptions are offered for just these two kinds of editing, the ones whose enforced text
    // speaks of regions marked editable.
    if (!pane.limit_editing || (mode_key(pane.mode) != "readOnly" && mode_key(pane.mode) != "comments")) return;
    heading("Exceptions (optional)");
    wrapped_label("Select text, then tick who can still edit it.");
    bool ticked = everyone_ticked(ctx.session);
    // A ticked box stays usable without a selection: with only the caret inside an editable range,
    // the exception can still be taken away. Adding one needs selected text.
    const bool enabled = ticked || everyone_enabled(ctx.session);
    ImGui::BeginDisabled(!enabled);
    // The check box has already flipped `ticked`, so the value passed on is the wanted state: true
    // adds the exception, false removes it.
    if (widgets::check(i18n::t("Everyone").c_str(), &ticked)) set_everyone(ctx, pane, ticked);
    ImGui::EndDisabled();
    note(ctx, "everyone", enabled);
    drawn(ctx)["everyone"] = ticked;
}

// The last step has two states. First there is only the start button, usable once at least one of
// the two limits is on; after a click the password prompt takes its place until OK succeeds or
// Cancel is pressed.
void start_step(dialogs::DialogContext& ctx, RestrictPane& pane) {
    heading("3. Start enforcement");
    if (!pane.prompting) {
        const bool enabled = pane.limit_editing || pane.limit_formatting;
        ImGui::BeginDisabled(!enabled);
        if (widgets::button(i18n::t("Start Enforcing Protection").c_str())) {
            pane.prompting = true;
            // An earlier failure should not stand under a fresh prompt.
            pane.message.clear();
        }
        ImGui::EndDisabled();
        note(ctx, "start", enabled);
        return;
    }
    wrapped_label("The password is optional; without it anyone can stop the protection.");
    if (begin_password_grid()) {
        // Focus is asked for only while both fields are empty, so typing in either of them ends
        // the request.
        password_row("Password:", "##restrict_password", pane.password, pane.password.empty() && pane.confirm.empty(),
                     pane.fields.ids[0]);
        note(ctx, "password");
        password_row("Confirm password:", "##restrict_confirm", pane.confirm, false, pane.fields.ids[1]);
        note(ctx, "confirm");
        end_password_grid();
    }
    // The result can be ignored: success ends the prompt, and failure leaves it open with a
    // message.
    if (widgets::button(i18n::t("OK").c_str())) (void)start(ctx, pane);
    note(ctx, "ok");
    ImGui::SameLine();
    if (widgets::button(i18n::t("Cancel").c_str())) {
        pane.prompting = false;
        drop_passwords(pane);
    }
    note(ctx, "cancel");
}

// ---- the enforced face ----

void enforced_face(dialogs::DialogContext& ctx, RestrictPane& pane, const std::string& protection) {
    wrapped_label("Editing in this document is restricted.");
    widgets::space(4);
    // The protection's name is used before the buttons below, since stopping can change the
    // setting that this string refers to.
    wrapped_label(enforced_label(protection));
    // The button appears only when this user has somewhere to go.
    if (editable_places(ctx.session) > 0) {
        widgets::space(6);
        if (widgets::button(i18n::t("Find Next Editable Region").c_str())) (void)find_next_region(ctx);
        note(ctx, "findNext");
    }
    widgets::space(10);
    if (!pane.prompting) {
        if (widgets::button(i18n::t("Stop Protection").c_str())) {
            // A stored hash means a password is needed, so the prompt opens first. Without one the
            // command runs at once with an empty password.
            if (!ctx.session.doc.settings.protectHash.empty()) {
                pane.prompting = true;
                pane.message.clear();
            } else {
                (void)stop(ctx, pane);
            }
        }
        note(ctx, "stop");
        return;
    }
    wrapped_label("Type the password to stop the protection.");
    if (begin_password_grid()) {
        password_row("Password:", "##restrict_stop_password", pane.password, pane.password.empty(), pane.fields.ids[0]);
        note(ctx, "password");
        end_password_grid();
    }
    if (widgets::button(i18n::t("OK").c_str())) (void)stop(ctx, pane);
    note(ctx, "ok");
    ImGui::SameLine();
    if (widgets::button(i18n::t("Cancel").c_str())) {
        pane.prompting = false;
        // Only this field is cleared, as the enforced face has no confirmation.
        pane.password.clear();
    }
    note(ctx, "cancel");
}

}  // namespace

std::string_view detail::mode_key(unsigned mode) {
    return mode < kModeCount ? kRestrictModes[mode].key : std::string_view();
}
const char* detail::mode_label(unsigned mode) { return mode < kModeCount ? kRestrictModes[mode].label : ""; }

// Gives the English text, which wrapped_label translates. A value other than the four kinds of
// editing falls through to the last line, about styles.
const char* detail::enforced_label(std::string_view protection) {
    if (protection == "forms") return "Only form fields can be filled in.";
    if (protection == "readOnly") return "The document is read only, except for regions marked editable.";
    if (protection == "comments") return "Only comments can be added, except in regions marked editable.";
    if (protection == "trackedChanges") return "Every change is recorded as a tracked change.";
    return "Only the allowed styles can be applied.";
}

std::vector<ListedStyle> detail::listed_styles(const doc::styles::StyleSheet& sheet) {
    std::vector<std::pair<std::string, ListedStyle>> keyed;
    for (const doc::styles::Style& st : sheet.styles) {
        if (st.hidden) continue;
        if (st.kind != doc::styles::StyleKind::paragraph && st.kind != doc::styles::StyleKind::character) continue;
        ListedStyle listed{st.id, st.name.empty() ? st.id : st.name};
        // The key is complete before the style is moved: std::move is only a cast here, and the
        // move happens inside emplace_back, after its arguments have been evaluated.
        keyed.emplace_back(doc::unicode::to_lower(listed.name), std::move(listed));
    }
    // Only the keys are compared. Names that differ just in case, such as "Quote" and "quote",
    // have equal keys and keep the order of the sheet.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<ListedStyle> out;
    out.reserve(keyed.size());
    for (auto& [key, listed] : keyed) out.push_back(std::move(listed));
    return out;
}

RestrictPane& state(dialogs::DialogContext& ctx) { return ctx.restrict_pane; }

bool shown(const dialogs::DialogContext& ctx) { return ctx.restrict_pane.visible; }

bool detail::start(dialogs::DialogContext& ctx, RestrictPane& pane) {
    // Two empty fields are equal, so protection without a password passes this test.
    if (pane.password.view() != pane.confirm.view()) {
        pane.message = i18n::t("The passwords don't match.");
        // The first password stays, so only the confirmation has to be typed again.
        pane.confirm.clear();
        return false;
    }
    Json args{{"mode", pane.limit_editing ? std::string(mode_key(pane.mode)) : std::string("none")},
              {"formatting", pane.limit_formatting},
              {"password", std::string(pane.password.view())}};
    if (pane.limit_formatting) {
        Json locked = Json::array();
        // The command wants the styles to lock, the opposite of what the pane keeps. With Normal,
        // Title and Strong listed and Normal and Strong allowed, it receives just Title. Hidden
        // styles and other kinds are not listed and so are not sent.
        for (const ListedStyle& st : listed_styles(ctx.session.doc.styles)) {
            const bool allowed =
                pane.allowed_styles && std::find(pane.allowed_styles->begin(), pane.allowed_styles->end(), st.id) !=
                                           pane.allowed_styles->end();
            if (!allowed) locked.push_back(st.id);
        }
        args["lockedStyles"] = std::move(locked);
    }
    auto r = run_with_password(ctx, args);
    // Done before the result is looked at. After a refused start the prompt is therefore still
    // open, but with both fields empty.
    drop_passwords(pane);
    if (!r) {
        pane.message = r.error();
        return false;
    }
    pane.prompting = false;
    pane.message.clear();
    return true;
}

// Asks the command to end the protection with the password typed, which is empty when the document
// has no hash. The field is cleared whatever the outcome; a failure keeps an open prompt on screen
// with its message.
bool stop(dialogs::DialogContext& ctx, RestrictPane& pane) {
    Json args{{"stop", true}, {"password", std::string(pane.password.view())}};
    auto r = run_with_password(ctx, args);
    pane.password.clear();
    if (!r) {
        // By now the error is only text, so this case is recognised by its English wording and
        // replaced by the translation; other messages are shown as they come. If the command's
        // wording changes, this test has to follow.
        pane.message = r.error().find("This password type isn't supported") != std::string::npos
                           ? i18n::t("This password type isn't supported.")
                           : r.error();
        return false;
    }
    pane.prompting = false;
    pane.message.clear();
    return true;
}

bool detail::everyone_ticked(const engine::Session& s) {
    const auto [start, end] = s.selection.ordered();
    if (start.story != end.story) return false;
    // One range has to cover the whole selection, its ends included. A range from 5 to 20 covers 8
    // to 12 and also 5 to 20, but not 15 to 25, and two neighbouring ranges are not added
    // together. A bare caret inside a range counts as covered.
    for (const doc::PermRange& r : s.doc.perm_ranges())
        if (r.everyone() && r.start.story == start.story && r.start <= start && r.end >= end) return true;
    return false;
}

bool detail::everyone_enabled(const engine::Session& s) {
    const auto [start, end] = s.selection.ordered();
    // A bare caret has equal ends and gives nothing to add an exception to.
    return start != end;
}

// Adds or removes the exception through the same command as start and stop. These arguments hold
// no password, so the run needs no wiping afterwards. A failure goes into the pane's message,
// while success leaves that message as it is.
void detail::set_everyone(dialogs::DialogContext& ctx, RestrictPane& pane, bool add) {
    if (auto r = ctx.run("review.restrict", Json{{"exception", add ? "add" : "remove"}}); !r)
        pane.message = r.error().message();
}

std::size_t detail::editable_places(const engine::Session& s) {
    // Controls and ranges are simply added up, so a control inside a range counts twice. The
    // enforced face only tests whether the sum is above zero.
    std::size_t n = s.doc.fillable_controls();
    for (const doc::PermRange& r : s.doc.perm_ranges())
        if (engine::cmd::protect::applies_to(r.group, r.editor, s.author)) ++n;
    return n;
}

bool detail::find_next_region(dialogs::DialogContext& ctx) {
    // The search starts from the later end of the selection. As the region found becomes the
    // selection, pressing the button again moves on from it. When nothing is found, selection and
    // focus stay as they are.
    const auto next = engine::cmd::protect::next_region(ctx.session, ctx.session.selection.ordered().second);
    if (!next) return false;
    ctx.session.selection = engine::Selection{next->first, next->second};
    ctx.refocus_canvas = true;
    return true;
}

void restrict_pane(dialogs::DialogContext& ctx, const theme::Tokens&) {
    RestrictPane& pane = state(ctx);
    // Held by reference, so the face recorded at the end is the one that applies after a start or
    // stop made in this frame, even though the other one was drawn.
    const std::optional<std::string>& protection = ctx.session.doc.settings.protection;
    if (ImGui::BeginChild("restrict_pane", ImVec2(0, 0), false)) {
        ImGui::PushTextWrapPos(0.0f);
        if (protection) {
            enforced_face(ctx, pane, *protection);
        } else {
            // Built once per frame and shared by the style list and the record below, so both show
            // the same order.
            const std::vector<ListedStyle> listed = listed_styles(ctx.session.doc.styles);
            styles_step(ctx, pane, listed);
            editing_step(ctx, pane);
            start_step(ctx, pane);
            Json ids = Json::array();
            for (const ListedStyle& st : listed) ids.push_back(st.id);
            drawn(ctx)["styles"] = std::move(ids);
        }
        // Comes after the faces, so an error raised by a button in this frame is shown at once.
        restrict_error(pane.message);
        ImGui::PopTextWrapPos();
    }
    // ImGui wants EndChild after each BeginChild, also when that returned false, so it stands
    // outside the block.
    ImGui::EndChild();
    // What scripts see of the pane: the switches, the style list, the mode and the message, never
    // a password.
    Json& out = drawn(ctx);
    out["visible"] = pane.visible;
    out["limitFormatting"] = pane.limit_formatting;
    out["showStyles"] = pane.show_styles;
    // Null means the list has not been filled yet, which is different from an empty list, where no
    // style is allowed.
    out["allowedStyles"] = pane.allowed_styles ? Json(*pane.allowed_styles) : Json(nullptr);
    out["limitEditing"] = pane.limit_editing;
    out["mode"] = pane.mode;
    out["prompting"] = pane.prompting;
    out["message"] = pane.message;
    out["face"] = protection ? "enforced" : "setup";
}

}  // namespace quirewell::interface::dialogs_review
