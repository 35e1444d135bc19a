/*
 * Draws the floating read-aloud window and makes the caret follow the reader. Each frame the
 * window's rows look at the session's reader without changing it and put what the user asked for
 * into one command slot; `show` runs that command once the window has ended, then copies the
 * resulting rate and citation switch into the interface state. `poll` is the other half: it
 * compares the reader's current sentence and error with the copies kept in the context, and acts
 * only when they differ. The error text in the window depends on `poll` having stored that error
 * first.
 */
#include "interface/panes/read_aloud_player.hpp"

#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>

#include <imgui.h>

#include "base/white_space.hpp"
#include "doc/model/document.hpp"
#include "engine/session.hpp"
#include "engine/speech/read_aloud.hpp"
#include "interface/a11y/access.hpp"
#include "interface/canvas/state.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/chrome/icons.hpp"
#include "interface/host.hpp"
#include "interface/panes/context.hpp"
#include "interface/ui_state.hpp"
#include "interface/widgets/memory.hpp"
#include "interface/widgets/widgets.hpp"

namespace quirewell::interface::read_aloud {

namespace detail {
// A speed typed into the slider's field: white space trimmed, trailing "×" and "x" removed,
// the rest read as a decimal number; none when it is not one.
std::optional<double> parse_speed(std::string_view text);
// The status text: "Sentence n / count" while playing, "Paused", else "Stopped" or "Finished".
std::string status_text(engine::speech::PlayState state, std::size_t index, std::size_t count);
}  // namespace detail
using detail::parse_speed;
using detail::status_text;

namespace {

using engine::speech::PlayState;
using Json = nlohmann::json;
// The one command the player's body leaves for after its window: an id and its arguments.
using Command = std::optional<std::pair<std::string, Json>>;

ImU32 col(theme::Rgba c) { return c.packed(); }

char g_typed[32];  // the speed being typed into the slider's field (one player at a time)

}  // namespace

// The icon name is the toolkit id, so two buttons with the same icon need different id scopes. The
// 20-point glyph sits centred in the 30-point square, 5 points in from each side.
bool button(const theme::Tokens& t, const char* icon, const std::string& tooltip, bool enabled) {
    const float size = 30.0f, glyph = 20.0f;
    ImGui::PushID(icon);
    const ImVec2 at = ImGui::GetCursorScreenPos();
    ImGui::BeginDisabled(!enabled);
    const bool clicked = ImGui::InvisibleButton("##media", ImVec2(size, size));
    a11y::note_item({.role = a11y::Role::button, .name = tooltip});
    // Hover counts for a disabled button too, so that its tooltip still explains it; the hover
    // fill and the returned click test `enabled` separately.
    const bool hovered = ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled);
    const bool held = ImGui::IsItemActive();
    ImGui::EndDisabled();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    if (enabled && hovered)
        dl->AddRectFilled(at, ImVec2(at.x + size, at.y + size), col(held ? t.pressed : t.hover), 4.0f);
    const float inset = (size - glyph) / 2;
    // A disabled icon has no accent: all of it in the disabled ink.
    icons::paint(dl, icons::IconRect{at.x + inset, at.y + inset, at.x + inset + glyph, at.y + inset + glyph}, icon,
                 enabled ? t.icon : t.text_disabled, enabled ? t.accent : t.text_disabled);
    if (hovered) widgets::tooltip("%s", tooltip.c_str());
    ImGui::PopID();
    return clicked && enabled;
}

namespace {

// A later call in the same frame replaces an earlier one, so at most one command is run per frame.
void leave(Command& slot, const char* id, Json args) { slot = std::make_pair(std::string(id), std::move(args)); }

// `index` counts from 0: with 3 sentences, Previous is off at index 0 and Next is off at index 2.
// Play and Stop stay enabled even when there is nothing to read.
void transport_row(const theme::Tokens& t, Command& slot, PlayState state, std::size_t index, std::size_t count) {
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(6, ImGui::GetStyle().ItemSpacing.y));
    const bool playing = state == PlayState::playing;
    if (button(t, "mediaPrev", i18n::t("Previous sentence"), count > 0 && index > 0))
        leave(slot, "readAloud.previous", Json::object());
    ImGui::SameLine();
    if (button(t, playing ? "mediaPause" : "mediaPlay", i18n::t(playing ? "Pause" : "Play"), true))
        leave(slot, "readAloud.playPause", Json::object());
    ImGui::SameLine();
    // Adding 1 to `index` rather than taking 1 from `count` matters: both are unsigned, and a
    // count of 0 would wrap to a huge number and enable the button.
    if (button(t, "mediaNext", i18n::t("Next sentence"), index + 1 < count))
        leave(slot, "readAloud.next", Json::object());
    ImGui::SameLine();
    if (button(t, "mediaStop", i18n::t("Stop"), true)) leave(slot, "readAloud.stop", Json::object());
    // 4 points beyond the row's spacing.
    ImGui::SameLine(0.0f, 6 + 4);
    ImGui::AlignTextToFramePadding();
    ImGui::PushStyleColor(ImGuiCol_Text, ImGui::ColorConvertU32ToFloat4(col(t.text_muted)));
    ImGui::TextUnformatted(status_text(state, index, count).c_str());
    ImGui::PopStyleColor();
    ImGui::PopStyleVar();
}

// The slider over the speed; a double click or Ctrl+click types a value, read by `parse_speed`.
void speed_row(Command& slot, float controller_rate) {
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(i18n::t("Speed").c_str());
    ImGui::SameLine();
    ImGuiStorage* storage = ImGui::GetStateStorage();
    // The speed shown while the slider is dragged, in the interface memory; gone in every other frame.
    const ImGuiID rate_id = memory::id("read-aloud-rate");
    // Typing a speed is the slider's own text entry, read by `parse_speed` ("1.5 ×"): the
    // toolkit's entry of a slider reads only its number format, so the slider gives way to a
    // field while a value is typed, and whether it does is the toolkit's state of this widget.
    const ImGuiID typing = ImGui::GetID("read-aloud-rate-typing");
    // During a drag the reader still has its old rate, as the command goes out only on release.
    // The slider therefore starts each frame from this kept value; starting from the reader's rate
    // would pull the handle back.
    const std::optional<float> dragged = memory::get<float>(rate_id);
    ImGui::SetNextItemWidth(110);
    if (storage->GetBool(typing)) {
        // Gives the new field the keyboard as soon as no other item holds it, so typing can start
        // without another click.
        if (!ImGui::IsAnyItemActive()) ImGui::SetKeyboardFocusHere();
        const bool entered =
            widgets::text_field("##rate_text", g_typed, sizeof g_typed, ImGuiInputTextFlags_EnterReturnsTrue);
        if (entered) {
            // Enter closes the field whatever it holds; text that is not a number leaves no
            // command, and the speed stays as it was.
            if (const auto v = parse_speed(g_typed)) leave(slot, "readAloud.speed", Json{{"value", *v}});
            storage->SetBool(typing, false);
        } else if (ImGui::IsItemDeactivated()) {
            storage->SetBool(typing, false);
        }
    } else {
        float value = dragged ? *dragged : controller_rate;
        char format[16];
        // The doubled percent sign leaves "%.2f×" in the buffer, which is the slider's own number
        // format: 1.5 shows as "1.50×".
        std::snprintf(format, sizeof format, "%%.2f\u00D7");
        const bool changed = widgets::slider("##rate", &value, 0.5f, 3.0f, format, ImGuiSliderFlags_NoInput,
                                             a11y::noting() ? i18n::t("Speed") : "");
        // Snaps to steps of 0.05: 1.37 / 0.05 is 27.4, rounded to 27, which gives 1.35.
        value = std::round(value / 0.05f) * 0.05f;
        // These queries refer to the last item drawn, so they must come before anything else is
        // drawn after the slider.
        const bool active = ImGui::IsItemActive();
        const bool released = ImGui::IsItemDeactivatedAfterEdit();
        if (ImGui::IsItemHovered() &&
            (ImGui::IsMouseDoubleClicked(0) || (ImGui::GetIO().KeyCtrl && ImGui::IsItemClicked()))) {
            storage->SetBool(typing, true);
            // The field opens with the speed now shown, so a small correction need not start from
            // nothing.
            std::snprintf(g_typed, sizeof g_typed, "%.2f", static_cast<double>(value));
        }
        if (active) {
            memory::set<float>(rate_id, value);
        } else {
            // In the release frame `dragged` still holds the value stored while the slider was
            // active. It is read before the memory is cleared, and from the next frame on the
            // slider follows the reader again.
            const float sent = dragged ? *dragged : value;
            memory::remove<float>(rate_id);
            if (released || changed)
                leave(slot, "readAloud.speed", std::isfinite(sent) ? Json{{"value", sent}} : Json{{"value", nullptr}});
        }
    }
    ImGui::SameLine();
    if (widgets::small_button("1\u00D7")) leave(slot, "readAloud.speed", Json{{"value", 1.0}});
    if (ImGui::IsItemHovered()) widgets::tooltip("%s", i18n::t("Normal speed").c_str());
}

void body(panes::PaneContext& ctx, const theme::Tokens& t, Command& slot) {
    const engine::speech::ReadAloud& ra = *ctx.session.read_aloud;
    const auto [index, count] = ra.progress();
    const PlayState state = ra.state();
    // An item without height that holds the window at least 236 points wide; the window sizes
    // itself to its content and would otherwise change width with the status text.
    ImGui::Dummy(ImVec2(236, 0));
    transport_row(t, slot, state, index, count);
    widgets::space(6);
    speed_row(slot, ra.rate());
    // The check box flips a local copy; the reader's own switch changes only through the command.
    bool skip = ra.skip_citations;
    if (widgets::check(i18n::t("Skip citations & bibliography").c_str(), &skip))
        leave(slot, "readAloud.skipCitations", Json{{"value", skip}});
    if (ImGui::IsItemHovered())
        widgets::tooltip("%s", i18n::t("Don't read Zotero, Mendeley or EndNote citations and bibliographies").c_str());
    const auto error = ra.error();
    // Two empty optionals compare equal, so the first test is what keeps `error->c_str()` from
    // reading an empty one.
    if (ctx.read_aloud_error && error == ctx.read_aloud_error) {
        ImGui::PushStyleColor(ImGuiCol_Text, ImGui::ColorConvertU32ToFloat4(col(t.red)));
        // Without a wrap position a long message would widen the self-sizing window.
        ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + 236);
        ImGui::TextUnformatted(error->c_str());
        ImGui::PopTextWrapPos();
        ImGui::PopStyleColor();
    }
}

}  // namespace

// "1.5 ×" loses the sign, then the space before it, and reads as 1.5. Repeated signs go as well,
// but only when adjacent: "2 x x" is left as "2 x" and gives none.
std::optional<double> detail::parse_speed(std::string_view text) {
    text = base::trim_white_space(text);
    constexpr std::string_view kTimes = "\u00D7";
    while (true) {
        if (text.ends_with(kTimes))
            text.remove_suffix(kTimes.size());
        else if (text.ends_with('x'))
            text.remove_suffix(1);
        else
            break;
    }
    text = base::trim_white_space(text);
    if (text.empty()) return std::nullopt;
    double v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The number must use up the whole text, so "1.5a" and "1,5" give none instead of 1.5 and 1.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return v;
}

// The index may equal the count once the last sentence is done; the cap then shows "4 / 4", not "5
// / 4".
std::string detail::status_text(PlayState state, std::size_t index, std::size_t count) {
    if (state == PlayState::playing)
        return i18n::t("Sentence") + " " + std::to_string(std::min(index + 1, count)) + " / " + std::to_string(count);
    if (state == PlayState::paused) return i18n::t("Paused");
    // An empty reading has index 0 and count 0, which would count as finished without the second
    // test.
    return i18n::t(index < count || count == 0 ? "Stopped" : "Finished");
}

void poll(panes::PaneContext& ctx) {
    // Forgetting the position lets a later reading that starts at the same sentence move the caret
    // there again.
    if (!ctx.session.read_aloud || !ctx.session.read_aloud->open) {
        ctx.read_aloud_pos.reset();
        return;
    }
    const engine::speech::ReadAloud& ra = *ctx.session.read_aloud;
    if (ra.state() == PlayState::playing && ctx.host) ctx.host->request_repaint(120);
    if (const auto error = ra.error(); error && error != ctx.read_aloud_error) {
        ctx.status(*error);
        ctx.read_aloud_error = error;
    }
    // The caret goes to each sentence as reading reaches it.
    const std::optional<engine::speech::Utterance> now = ra.current();
    if (!now) {
        ctx.read_aloud_pos.reset();
        return;
    }
    // Compares and stores the unclamped start. If the clamped one were stored, a start outside the
    // document would never match, and the caret would be moved back every frame.
    if (ctx.read_aloud_pos == now->start) return;
    ctx.session.selection = engine::Selection::caret(ctx.session.doc.clamp(now->start));
    ctx.session.column_block.reset();
    ctx.canvas.keep_caret_visible = true;
    ctx.read_aloud_pos = now->start;
}

// Asks the reader itself, not the position kept by `poll`, so the sentence stays marked after the
// user moves the caret elsewhere.
std::optional<std::pair<doc::Pos, doc::Pos>> highlight(const engine::Session& session) {
    if (!session.read_aloud || !session.read_aloud->open) return std::nullopt;
    const auto now = session.read_aloud->current();
    if (!now) return std::nullopt;
    const doc::Document& d = session.doc;
    return std::make_pair(d.clamp(now->start), d.clamp(now->end));
}

void show(panes::PaneContext& ctx) {
    if (!ctx.session.read_aloud || !ctx.session.read_aloud->open) return;
    const theme::Tokens& t = theme::Tokens::get();
    // Its top-right corner keeps 24 points from the right edge of the pages' visible area, 16 below its top.
    float right = 0, top = 0;
    if (const auto& v = ctx.canvas.viewport_rect) {
        right = v->x + v->w;
        top = v->y + 16;
    } else {
        const ImGuiViewport* vp = ImGui::GetMainViewport();
        right = vp->WorkPos.x + vp->WorkSize.x;
        top = vp->WorkPos.y + 160;
    }
    // The pivot (1, 0) makes this point the window's top-right corner, so it grows to the left: a
    // visible area at x 100, 800 wide, puts the right edge at 876. Being set in every frame, the
    // position cannot be changed by dragging.
    ImGui::SetNextWindowPos(ImVec2(right - 24, top), ImGuiCond_Always, ImVec2(1, 0));
    bool open = true;
    Command slot;
    // The toolkit takes the window's identity from the part after "###", so a change of language
    // does not make it a different window.
    const std::string title = i18n::t("Read Aloud") + "###read-aloud-player";
    if (ImGui::Begin(
            title.c_str(), &open,
            ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings)) {
        body(ctx, t, slot);
        const ImVec2 pos = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
        ctx.player.rect = {pos.x, pos.y, size.x, size.y};
    }
    ImGui::End();
    // The title bar's close button acts as Stop and overrides any command the body left in this
    // frame.
    if (!open) slot = std::make_pair(std::string("readAloud.stop"), Json::object());
    if (!slot) return;
    (void)ctx.run(slot->first, slot->second);
    // The reader is used again after the command, so a command run from here, Stop included, must
    // leave `session.read_aloud` set.
    ctx.ui.readAloudRate = ctx.session.read_aloud->rate();
    ctx.ui.readAloudSkipCitations = ctx.session.read_aloud->skip_citations;
    // The window was drawn before the command ran, so another frame is needed to show its effect.
    if (ctx.host) ctx.host->request_repaint();
}

}  // namespace quirewell::interface::read_aloud
