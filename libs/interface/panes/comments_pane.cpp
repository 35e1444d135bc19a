#include "interface/panes/comments_pane.hpp"

#include <algorithm>

#include <imgui.h>
#include <imgui_internal.h>
#include <nlohmann/json.hpp>

#include "base/white_space.hpp"
#include "doc/model/document.hpp"
#include "engine/session.hpp"
#include "interface/canvas/context.hpp"
#include "interface/chrome/fonts.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/panes/context.hpp"
#include "interface/panes/panes.hpp"
#include "interface/panes/panes_internal.hpp"
#include "interface/widgets/command_buttons.hpp"
#include "interface/widgets/memory.hpp"
#include "interface/widgets/widgets.hpp"

namespace quirewell::interface {

using engine::Json;

namespace panes {

// The draft of a comment's text, taken out of the toolkit's memory; none when there is none.
static std::optional<std::string> take_comment_draft(uint32_t id);
// Sends a reply to the comment's thread by the rule of `commit_reply`, from a draft kept elsewhere.
static void send_reply(canvas::CanvasContext& ctx, uint32_t id, std::string_view text);

namespace detail {
// The comment a reply to `id` attaches to: the comment it answers when that still exists, else
// `id` itself (one level up, never further).
uint32_t reply_target(const doc::Document& doc, uint32_t id);
// The id in the toolkit's memory of the pair (`key`, comment id): "comment_edit" keeps the draft of
// a comment's text; "comment_reply_open", "comment_reply_focus" and "comment_reply" keep its reply
// box open, its one-shot request for the keyboard and its draft.
uint32_t comment_memory_id(std::string_view key, uint32_t id);
// The comment's stored text, one line per paragraph; none when there is no such comment.
std::optional<std::string> stored_comment_text(const doc::Document& doc, uint32_t id);
}  // namespace detail
using detail::comment_memory_id;
using detail::reply_target;
using detail::stored_comment_text;

namespace {

// What a comment's box did in a frame: whether its text changed and whether it let go of the
// keyboard.
struct BoxOutcome {
    bool changed = false, let_go = false;
};

// A multi-line box over `text`, one line high when empty and growing with its lines, with a
// dimmed hint while it is empty and not being typed into.
BoxOutcome text_box(const char* id, std::string& text, const char* hint, std::optional<float> font_size, bool focus) {
    const float width = std::max(40.0f, ImGui::GetContentRegionAvail().x);
    if (font_size) fonts::push(fonts::Family::proportional, *font_size);
    const float wrap = width - 2 * ImGui::GetStyle().FramePadding.x;
    const float lines_h = ImGui::CalcTextSize(text.empty() ? " " : text.c_str(), nullptr, false, wrap).y;
    const float height = lines_h + 2 * ImGui::GetStyle().FramePadding.y + 2;
    // A box given the keyboard by the program (a new comment) puts the caret after its text,
    // so that typing goes on after what the comment was made with; a click places it itself.
    static ImGuiID caret_to_end = 0;
    static int asked_at = 0;
    const ImGuiID key = ImGui::GetID(id);
    if (focus) {
        ImGui::SetKeyboardFocusHere();
        caret_to_end = key;
        asked_at = ImGui::GetFrameCount();
    }
    const ImVec2 at = ImGui::GetCursorScreenPos();
    BoxOutcome out;
    out.changed = widgets::text_area(id, text, width, height);
    if (caret_to_end == key && ImGui::IsItemActive()) {
        caret_to_end = 0;
        if (ImGuiInputTextState* st = ImGui::GetInputTextState(key))
            st->Stb.cursor = st->Stb.select_start = st->Stb.select_end = st->CurLenW;
    } else if (caret_to_end == key && ImGui::GetFrameCount() - asked_at > 2) {
        caret_to_end = 0;
    }
    out.let_go = ImGui::IsItemDeactivated();
    if (text.empty() && !ImGui::IsItemActive()) {
        const ImVec2 pad = ImGui::GetStyle().FramePadding;
        ImGui::GetWindowDrawList()->AddText(ImVec2(at.x + pad.x, at.y + pad.y),
                                            ImGui::GetColorU32(ImGuiCol_TextDisabled), i18n::t(hint).c_str());
    }
    if (font_size) fonts::pop();
    return out;
}

}  // namespace

std::string date_stamp(std::string_view date) {
    std::string out;
    std::size_t chars = 0;
    for (std::size_t i = 0; i < date.size() && chars < 16; ++chars) {
        std::size_t n = 1;
        while (i + n < date.size() && (static_cast<unsigned char>(date[i + n]) & 0xC0) == 0x80) ++n;
        if (date[i] == 'T')
            out += ' ';
        else
            out.append(date.substr(i, n));
        i += n;
    }
    return out;
}

uint32_t detail::reply_target(const doc::Document& doc, uint32_t id) {
    const auto comment = doc.comments.find(id);
    if (comment == doc.comments.end() || !comment->second.parent) return id;
    return doc.comments.count(*comment->second.parent) ? *comment->second.parent : id;
}

uint32_t detail::comment_memory_id(std::string_view key, uint32_t id) { return memory::id(key, std::to_string(id)); }

void forget_boxes(Memory& panes, uint32_t id) {
    memory::remove<std::string>(comment_memory_id("comment_edit", id));
    memory::remove<bool>(comment_memory_id("comment_reply_open", id));
    memory::remove<bool>(comment_memory_id("comment_reply_focus", id));
    memory::remove<std::string>(comment_memory_id("comment_reply", id));
    panes.reply_kept.erase(id);
}

std::optional<std::string> detail::stored_comment_text(const doc::Document& doc, uint32_t id) {
    const auto comment = doc.comments.find(id);
    if (comment == doc.comments.end()) return std::nullopt;
    return doc.story_text(doc::StoryRef::Part(comment->second.part), false);
}

void comment_editor(canvas::CanvasContext& ctx, uint32_t id, std::optional<float> font_size, bool focus) {
    const std::optional<std::string> stored = stored_comment_text(ctx.session.doc, id);
    if (!stored) return;
    const uint32_t key = comment_memory_id("comment_edit", id);
    std::string text = memory::get<std::string>(key).value_or(*stored);
    ImGui::PushID(static_cast<int>(id));
    const BoxOutcome box = text_box("##comment_edit", text, "Add a comment", font_size, focus);
    ImGui::PopID();
    if (box.changed) {
        memory::set(key, text);
        memory(ctx.pane_memory).reply_kept.insert(id);
    }
    if (box.let_go) commit_comment(ctx, id);
}

bool reply_editor(canvas::CanvasContext& ctx, uint32_t id, std::optional<float> font_size, bool focus) {
    if (!ctx.session.doc.comments.count(id)) return false;
    const uint32_t key = comment_memory_id("comment_reply", id);
    std::string text = memory::get<std::string>(key).value_or(std::string());
    ImGui::PushID(static_cast<int>(id));
    const BoxOutcome box = text_box("##comment_reply", text, "Write a reply", font_size, focus);
    ImGui::PopID();
    if (box.changed) {
        memory::set(key, text);
        memory(ctx.pane_memory).reply_kept.insert(id);
    }
    if (box.let_go) commit_reply(ctx, id);
    return box.let_go;
}

static std::optional<std::string> take_comment_draft(uint32_t id) {
    return memory::take<std::string>(comment_memory_id("comment_edit", id));
}

void commit_comment(canvas::CanvasContext& ctx, uint32_t id) {
    const std::optional<std::string> draft = take_comment_draft(id);
    if (!draft) return;
    const std::string& text = *draft;
    const std::optional<std::string> stored = stored_comment_text(ctx.session.doc, id);
    if (!stored || text == *stored) return;
    (void)ctx.run("review.editComment", Json{{"id", id}, {"text", text}});
}

static void send_reply(canvas::CanvasContext& ctx, uint32_t id, std::string_view text) {
    if (base::trim_white_space(text).empty()) return;
    (void)ctx.run("review.reply", Json{{"id", reply_target(ctx.session.doc, id)},
                                       {"text", std::string(base::trim_white_space_end(text))}});
}

void commit_reply(canvas::CanvasContext& ctx, uint32_t id) {
    const std::optional<std::string> text = memory::take<std::string>(comment_memory_id("comment_reply", id));
    if (!text) return;
    send_reply(ctx, id, *text);
}

}  // namespace panes

namespace comments_pane {

namespace {

uint32_t entry_id(const Json& e) {
    const auto id = e.find("id");
    if (id == e.end() || !id->is_number_unsigned()) return 0;
    return static_cast<uint32_t>(std::min<uint64_t>(id->get<uint64_t>(), UINT32_MAX));
}

std::string entry_text(const Json& e, const char* name) {
    const auto it = e.find(name);
    return it != e.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// One comment's card; what it drew goes into `drawn`.
void card(panes::PaneContext& ctx, const theme::Tokens& t, const Json& e, Json& drawn) {
    const uint32_t id = entry_id(e);
    const bool resolved = e.value("resolved", Json(false)) == Json(true);
    panes::Memory& mem = panes::memory(ctx);
    ImGui::PushID(static_cast<int>(id));
    Json card_drawn{{"id", id}};
    const Json rect = panes::framed_box(t, 6.0f, [&] {
        fonts::push(fonts::Family::semibold, 12.0f);
        ImGui::TextUnformatted(widgets::bounded(entry_text(e, "author")).c_str());
        fonts::pop();
        card_drawn["author"] = panes::item_rect();
        // The date and the mark follow on the author's line while they fit in what is left of
        // it; after a long name, which wraps across the card, they start a line of their own
        // rather than being wrapped a character to a line in the sliver at its end.
        const std::string date = panes::date_stamp(entry_text(e, "date"));
        panes::same_line_if_fits(ImGui::CalcTextSize(date.c_str()).x);
        ImGui::TextDisabled("%s", date.c_str());
        card_drawn["date"] = panes::item_rect();
        if (resolved) {
            panes::same_line_if_fits(ImGui::CalcTextSize(i18n::t("Resolved").c_str()).x);
            ImGui::PushStyleColor(ImGuiCol_Text, t.green.packed());
            ImGui::TextUnformatted(i18n::t("Resolved").c_str());
            ImGui::PopStyleColor();
        }
        const bool focus = mem.comment_focus == id;
        if (focus) mem.comment_focus.reset();
        panes::comment_editor(ctx, id, std::nullopt, focus);
        card_drawn["text"] = panes::item_rect();

        const auto anchor = e.find("anchor");
        if (widgets::small_button(i18n::t("Go to").c_str()) && anchor != e.end() && !anchor->is_null())
            (void)ctx.run("caret.set", Json{{"pos", *anchor}});
        card_drawn["goTo"] = panes::item_rect();
        ImGui::SameLine();
        if (widgets::small_button(i18n::t("Reply").c_str())) {
            memory::set(panes::comment_memory_id("comment_reply_open", id), true);
            memory::set(panes::comment_memory_id("comment_reply_focus", id), true);
            mem.reply_kept.insert(id);
        }
        card_drawn["reply"] = panes::item_rect();
        ImGui::SameLine();
        if (widgets::small_button(i18n::t(resolved ? "Reopen" : "Resolve").c_str()))
            (void)ctx.run("review.resolveComment", Json{{"id", id}});
        card_drawn["resolve"] = panes::item_rect();
        ImGui::SameLine();
        if (widgets::small_button(i18n::t("Delete").c_str())) (void)ctx.run("review.deleteComment", Json{{"id", id}});
        card_drawn["delete"] = panes::item_rect();

        const uint32_t open_key = panes::comment_memory_id("comment_reply_open", id);
        if (memory::get<bool>(open_key).value_or(false)) {
            const bool focus = memory::take<bool>(panes::comment_memory_id("comment_reply_focus", id)).value_or(false);
            if (panes::reply_editor(ctx, id, std::nullopt, focus)) memory::remove<bool>(open_key);
            card_drawn["replyBox"] = panes::item_rect();
        }
    });
    widgets::space(6);
    card_drawn["rect"] = rect;
    drawn["cards"].push_back(std::move(card_drawn));
    ImGui::PopID();
}

}  // namespace

void body(panes::PaneContext& ctx, const theme::Tokens& t) {
    if (!panes::body_start(ctx, t, "Comments", "view.commentsPane")) return;
    Json drawn{{"cards", Json::array()}};
    const std::string label = i18n::t("New Comment");
    if (widgets::icon_text_button_with("newComment", label, fonts::Family::proportional, 12.5f, false).clicked)
        (void)ctx.run("review.newComment", Json{{"text", ""}});
    drawn["newComment"] = panes::item_rect();
    ImGui::Separator();

    Json list = Json::array();
    if (auto r = ctx.session.run("review.comments", Json::object()); r && r->is_array()) list = std::move(*r);
    if (ImGui::BeginChild("comments_list", ImVec2(0, 0), false)) {
        for (const Json& e : list)
            if (e.is_object()) card(ctx, t, e, drawn);
    }
    ImGui::EndChild();
    panes::memory(ctx).drawn["comments_pane"] = std::move(drawn);
}

}  // namespace comments_pane
}  // namespace quirewell::interface
