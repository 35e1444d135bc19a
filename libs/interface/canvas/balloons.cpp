#include "interface/canvas/balloons.hpp"

#include <algorithm>
#include <cmath>
#include <compare>
#include <set>

#include <imgui.h>
#include <imgui_internal.h>
#include <nlohmann/json.hpp>

#include "base/white_space.hpp"
#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "doc/model/paragraph.hpp"
#include "engine/cmd/review/change_list.hpp"
#include "engine/cmd/review/comment_commands.hpp"
#include "engine/cmd/review/comments.hpp"
#include "engine/cmd/review/resolve.hpp"
#include "engine/services.hpp"
#include "engine/session.hpp"
#include "engine/session/view_mode.hpp"
#include "engine/session/view_state.hpp"
#include "engine/settings/prefs.hpp"
#include "interface/canvas/canvas.hpp"
#include "interface/canvas/canvas_internal.hpp"
#include "interface/canvas/context.hpp"
#include "interface/canvas/state.hpp"
#include "interface/chrome/fonts.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/chrome/theme.hpp"
#include "interface/host.hpp"
#include "interface/panes/comments_pane.hpp"
#include "interface/panes/panes_internal.hpp"
#include "interface/panes/style_panes.hpp"
#include "interface/widgets/widgets.hpp"
#include "layout/page/records.hpp"

namespace quirewell::interface::canvas {

namespace detail {
// The cards of every page, each page's in column order (by anchor y, then x; equal anchors keep
// comments, formatting, moves and deletions in that order).
std::map<std::size_t, std::vector<BalloonEntry>> gather_balloons(CanvasContext& ctx, const layout::DocLayout& laid,
                                                                 bool floating);
// Puts one page's cards in column order: by anchor y, then x (both by the total order of
// floats), equal anchors keeping their gathering order.
void stack_balloons(std::vector<BalloonEntry>& list);
// The replies of each top-level comment, by ascending id.
std::map<uint32_t, std::vector<uint32_t>> comment_replies(const doc::Document& d);
// A card's top: at its anchor less 12 px, never above the bottom of the card before it + 6.
float card_top(float anchor_y, float next_free, bool overlay_comment);
}  // namespace detail
using detail::card_top;
using detail::comment_replies;
using detail::gather_balloons;
using detail::stack_balloons;

using engine::Json;

namespace {

constexpr std::size_t kChangeLimit = 500;
constexpr float kMarkupColumn = 216;  // points beside each page

ImU32 col(theme::Rgba c) { return c.packed(); }

// The ink of a card drawn white in either theme: the light set's text, muted text and border.
constexpr theme::Rgba kCardText{0x24, 0x24, 0x24, 255};
constexpr theme::Rgba kCardTextMuted{0x61, 0x61, 0x61, 255};
constexpr theme::Rgba kCardBorder{0xE1, 0xE1, 0xE1, 255};

// Five author colours, the same author keeping one within a frame.
struct Authors {
    std::vector<std::string> seen;
    theme::Rgba colour(const std::string& name, const theme::Tokens& t) {
        auto it = std::find(seen.begin(), seen.end(), name);
        std::size_t i = it - seen.begin();
        if (it == seen.end()) seen.push_back(name);
        static constexpr theme::Rgba kFixed[] = {
            {0xB0, 0x3A, 0x2E, 255}, {0x2E, 0x7D, 0x32, 255}, {0x8E, 0x44, 0xAD, 255}};
        switch (i % 5) {
        case 0:
            return t.blue;
        case 4:
            return t.orange;
        default:
            return kFixed[i % 5 - 1];
        }
    }
};

std::string shown_author(const std::string& a) { return a.empty() ? i18n::t("Author") : a; }

std::string comment_text(const doc::Document& d, uint32_t id) {
    auto c = d.comments.find(id);
    if (c == d.comments.end()) return {};
    return std::string(base::trim_white_space(d.story_text(doc::StoryRef::Part(c->second.part), false)));
}

struct TextBlock {
    std::string text;
    fonts::Family family = fonts::Family::proportional;
    float size = 11;
    float height = 0;
};

float measure(const std::string& text, fonts::Family family, float size, float wrap) {
    // An author's name or a comment may be in a script the atlas does not hold yet: it is
    // asked for, and the next frame shows it.
    fonts::want(text);
    fonts::push(family, size);
    const float h = ImGui::CalcTextSize(text.c_str(), nullptr, false, wrap).y;
    fonts::pop();
    return h;
}

void draw_text(ImDrawList* dl, const std::string& text, fonts::Family family, float size, float x, float y, float wrap,
               ImU32 c) {
    fonts::push(family, size);
    dl->AddText(ImGui::GetFont(), size, ImVec2(x, y), c, text.c_str(), nullptr, wrap);
    fonts::pop();
}

// The connector: dashed from the anchor to the page's edge, then straight to the card.
void connector(ImDrawList* dl, float ax, float ay, float page_right, float card_x, float card_top, float width,
               ImU32 c) {
    for (float x = ax; x < page_right; x += 7)
        dl->AddLine(ImVec2(x, ay), ImVec2(std::min(x + 4, page_right), ay), c, width);
    dl->AddLine(ImVec2(page_right, ay), ImVec2(card_x, card_top + 10), c, width);
}

void commit_drafts(CanvasContext& ctx, uint32_t id) {
    std::vector<uint32_t> ids{id};
    // The map is held while its replies are walked: a range over an element of a temporary map
    // would outlive the map.
    const auto replies = comment_replies(ctx.session.doc);
    if (auto it = replies.find(id); it != replies.end()) ids.insert(ids.end(), it->second.begin(), it->second.end());
    for (uint32_t k : ids) panes::commit_comment(ctx, k);
    // The reply being written goes to the thread as the comments pane sends it.
    panes::commit_reply(ctx, id);
}

// The interaction id of a card: the page area's id with "balloon" and the comment's id, pushed
// just before.
ImGuiID card_id() { return ImGui::GetCurrentWindow()->IDStack.back(); }

// The open card's column: what its rows take as the room beside them ends at `right`, as in a
// child area of that width, so that the comments pane's text boxes are as wide as the card. (A
// child window of the toolkit reaching 20,000 px down would take the pointer from every card and
// page below the open one.)
class CardColumn {
public:
    explicit CardColumn(float right) : window_(ImGui::GetCurrentWindow()), saved_(window_->ContentRegionRect.Max.x) {
        window_->ContentRegionRect.Max.x = right;
    }
    ~CardColumn() { window_->ContentRegionRect.Max.x = saved_; }
    CardColumn(const CardColumn&) = delete;
    CardColumn& operator=(const CardColumn&) = delete;

private:
    ImGuiWindow* window_;
    float saved_;
};

}  // namespace

MarkupNeeds markup_needs(const engine::Session& s) {
    MarkupNeeds n;
    n.formatting = engine::cmd::review::has_format_changes(s.doc);
    n.moves = engine::cmd::moves::has_moves(s.doc);
    n.deletions = engine::cmd::review::has_deletions(s.doc);
    return n;
}

struct MarkupScan {
    doc::Blocks body;
    std::vector<doc::Revision> revisions;
    std::vector<engine::cmd::review::MarginChanges> blocks;  // one per block of `body`
};

namespace {

MarkupNeeds needs_of(const doc::Document& d, const MarkupScan& scan) {
    MarkupNeeds n;
    n.formatting = static_cast<bool>(d.lastSection.fmtChange);
    for (const auto& b : scan.blocks) {
        n.formatting = n.formatting || b.formatting;
        n.moves = n.moves || b.moves;
        n.deletions = n.deletions || b.deletions;
    }
    return n;
}

}  // namespace

MarkupNeeds markup_needs(const engine::Session& s, std::shared_ptr<MarkupScan>& scan) {
    return markup_needs(s.doc, scan);
}

MarkupNeeds markup_needs(const doc::Document& d, std::shared_ptr<MarkupScan>& scan) {
    const doc::Blocks* body = d.story_blocks(doc::StoryRef::Body());
    const doc::Blocks none;
    const doc::Blocks& now = body ? *body : none;
    auto changes = [&](std::size_t i) { return engine::cmd::review::margin_changes(d, *now[i]); };
    if (!scan || scan->revisions != d.revisions) {
        scan = std::make_shared<MarkupScan>();
        scan->revisions = d.revisions;
        scan->blocks.reserve(now.size());
        for (std::size_t i = 0; i < now.size(); ++i) scan->blocks.push_back(changes(i));
    } else {
        // The blocks at either end that are the very ones looked at keep their answers; the
        // chunks both lists share are passed over whole.
        const doc::Blocks& was = scan->body;
        const auto [first, end] = doc::BlockList::changed(now, was);
        const std::size_t same = now.size() - end;
        if (now.size() == was.size()) {
            // As many blocks as before (a typed character): the changed ones are looked at again
            // where their answers stand.
            for (std::size_t i = first; i < end; ++i) scan->blocks[i] = changes(i);
            scan->body = now;
            return needs_of(d, *scan);
        }
        std::vector<engine::cmd::review::MarginChanges> blocks;
        blocks.reserve(now.size());
        blocks.insert(blocks.end(), scan->blocks.begin(), scan->blocks.begin() + std::ptrdiff_t(first));
        for (std::size_t i = first; i < now.size() - same; ++i) blocks.push_back(changes(i));
        blocks.insert(blocks.end(), scan->blocks.end() - std::ptrdiff_t(same), scan->blocks.end());
        scan->blocks = std::move(blocks);
    }
    scan->body = now;
    return needs_of(d, *scan);
}

namespace {

const MarkupNeeds& needs(CanvasContext& ctx) {
    CanvasState& c = ctx.canvas;
    const std::pair<uint64_t, uint64_t> stamps{ctx.session.document_generation, ctx.session.edit_generation};
    if (!c.markup_facts || c.markup_facts->first != stamps)
        c.markup_facts = std::make_pair(stamps, markup_needs(ctx.session, c.markup_scan));
    return c.markup_facts->second;
}

// The change cards kept for the session's document as it is now and the interface language.
ChangeCards& change_cards(CanvasContext& ctx) {
    std::shared_ptr<ChangeCards>& kept = ctx.canvas.change_cards;
    const engine::Session& s = ctx.session;
    const void* language = &*i18n::CURRENT;
    if (!kept || kept->document != s.document_generation || kept->edit != s.edit_generation ||
        kept->language != language) {
        const std::size_t listings = kept ? kept->listings : 0;
        kept = std::make_shared<ChangeCards>();
        kept->document = s.document_generation;
        kept->edit = s.edit_generation;
        kept->language = language;
        kept->listings = listings;
    }
    return *kept;
}

bool column_view(const engine::Session& s) {
    const auto& v = s.view;
    return v.showMarkup && !v.commentsPane && !v.readMode && !v.multiPage && v.mode == engine::ViewMode::print &&
           s.prefs.markup.balloons != layout::display::BalloonMode::inline_;
}

}  // namespace

std::string format_label(const std::vector<Json>& props) {
    std::string details;
    const std::vector<std::string> lines = panes::describe_props(props);
    for (std::size_t i = 0; i < lines.size(); ++i) details += (i ? ", " : "") + lines[i];
    return details.empty() ? i18n::t("Formatted") : i18n::t("Formatted") + ": " + details;
}

float markup_width(CanvasContext& ctx) {
    const engine::Session& s = ctx.session;
    if (!column_view(s)) return 0;
    const auto& m = s.prefs.markup;
    const MarkupNeeds& n = needs(ctx);
    const bool wanted =
        (m.comments && !s.doc.comments.empty() && m.commentDisplay == layout::display::CommentDisplay::margin) ||
        (m.formatting && n.formatting) || (m.insertionsDeletions && n.moves) ||
        (m.insertionsDeletions && m.balloons == layout::display::BalloonMode::revisions && n.deletions);
    return wanted ? kMarkupColumn : 0;
}

bool floating_comment(CanvasContext& ctx) {
    const engine::Session& s = ctx.session;
    const auto& m = s.prefs.markup;
    return column_view(s) && m.comments && m.commentDisplay == layout::display::CommentDisplay::selected &&
           !s.doc.comments.empty() && markup_width(ctx) <= 0;
}

std::map<uint32_t, std::vector<uint32_t>> detail::comment_replies(const doc::Document& d) {
    std::map<uint32_t, std::vector<uint32_t>> out;
    for (const auto& [id, c] : d.comments)
        if (c.parent && d.comments.count(*c.parent)) out[*c.parent].push_back(id);
    return out;
}

float detail::card_top(float anchor_y, float next_free, bool overlay_comment) {
    return std::max(overlay_comment ? anchor_y + 4 : anchor_y - 12, next_free);
}

std::map<std::size_t, std::vector<BalloonEntry>> detail::gather_balloons(CanvasContext& ctx,
                                                                         const layout::DocLayout& laid, bool floating) {
    engine::Session& s = ctx.session;
    const auto& m = s.prefs.markup;
    std::map<std::size_t, std::vector<BalloonEntry>> pages;
    const auto& caret_on = s.services.layout.caret_on;
    if (!caret_on) return pages;
    auto add = [&](const doc::Pos& pos, Balloon b) {
        auto caret = caret_on(laid, pos, s.caret_page);
        if (!caret) return;
        pages[caret->page].push_back({caret->x, caret->y + caret->height, std::move(b), pos});
    };
    if (m.comments) {
        std::optional<uint32_t> active = ctx.canvas.selected_balloon;
        if (!active) active = engine::cmd::review::comment_range_at_caret(s);
        const bool only_active = m.commentDisplay == layout::display::CommentDisplay::selected;
        // One balloon per comment: a file marking one comment's range twice would give two cards
        // of one interaction id, which the toolkit cannot tell apart for a click.
        std::set<uint32_t> drawn;
        for (const auto& [id, pos] : engine::cmd::review::comment_list(s.doc)) {
            if (!pos) continue;
            auto c = s.doc.comments.find(id);
            if (c == s.doc.comments.end() || !drawn.insert(id).second) continue;
            if (c->second.parent && s.doc.comments.count(*c->second.parent)) continue;
            if (only_active && active != id) continue;
            add(*pos, Balloon{id, "", ""});
        }
    }
    if (!floating && (m.formatting || m.insertionsDeletions)) {
        const bool deletions =
            column_view(s) && m.balloons == layout::display::BalloonMode::revisions && m.insertionsDeletions;
        ChangeCards& cards = change_cards(ctx);
        namespace review = engine::cmd::review;
        auto listed = [&](std::optional<ChangeCards::Cards>& kept, auto&& list) -> const ChangeCards::Cards& {
            if (!kept) {
                kept = list();
                ++cards.listings;
            }
            return *kept;
        };
        auto add_all = [&](const ChangeCards::Cards& list) {
            for (const auto& [pos, b] : list) add(pos, b);
        };
        if (m.formatting)
            add_all(listed(cards.formatted, [&] {
                auto formatted = review::format_changes(s.doc, review::changes(s));
                formatted.resize(std::min(formatted.size(), kChangeLimit));
                ChangeCards::Cards out;
                for (const auto& f : formatted)
                    out.emplace_back(f.start, Balloon{std::nullopt, f.author, format_label(f.props)});
                return out;
            }));
        if (m.insertionsDeletions)
            add_all(listed(cards.moved, [&] {
                auto moved = review::move_changes(s);
                moved.resize(std::min(moved.size(), kChangeLimit));
                ChangeCards::Cards out;
                for (const auto& mv : moved)
                    out.emplace_back(mv.start,
                                     Balloon{std::nullopt, mv.author, i18n::t(mv.from ? "Moved from" : "Moved to")});
                return out;
            }));
        if (deletions)
            add_all(listed(cards.deleted, [&] {
                ChangeCards::Cards out;
                for (const auto& dl : review::deletion_balloons(s.doc))
                    out.emplace_back(dl.pos, Balloon{std::nullopt, dl.author, i18n::t("Deleted") + ": " + dl.text});
                return out;
            }));
    }
    for (auto& [page, list] : pages) stack_balloons(list);
    return pages;
}

void detail::stack_balloons(std::vector<BalloonEntry>& list) {
    std::stable_sort(list.begin(), list.end(), [](const BalloonEntry& a, const BalloonEntry& b) {
        if (auto by_y = std::strong_order(a.y, b.y); by_y != 0) return by_y < 0;
        return std::strong_order(a.x, b.x) < 0;
    });
}

bool on_card(const CanvasState& c, float x, float y) {
    return std::any_of(c.balloon_rects.begin(), c.balloon_rects.end(),
                       [&](const BalloonRect& r) { return r.contains(x, y); });
}

void deselect_balloon(CanvasContext& ctx) {
    CanvasState& c = ctx.canvas;
    if (!c.selected_balloon) return;
    const uint32_t id = *c.selected_balloon;
    c.selected_balloon.reset();
    c.balloon_focus = false;
    c.reply_open = false;
    commit_drafts(ctx, id);
}

void balloons(CanvasContext& ctx, ImDrawList* dl, std::span<const ScreenRect> page_rects, const layout::DocLayout& laid,
              float scale, const ScreenRect& visible) {
    CanvasState& c = ctx.canvas;
    engine::Session& s = ctx.session;
    const theme::Tokens& t = theme::Tokens::get();
    c.balloon_rects.clear();
    const float w = markup_width(ctx);
    const bool floating = w <= 0 && floating_comment(ctx);
    if (c.selected_balloon && (!(w > 0 || floating) || !s.doc.comments.count(*c.selected_balloon)))
        deselect_balloon(ctx);
    if (w <= 0 && !floating) return;

    auto page_s = [&](std::size_t i) { return page_scale(page_rects[i], laid, i, scale); };
    // The column beside each page.
    if (w > 0)
        for (std::size_t i = 0; i < page_rects.size(); ++i) {
            const ScreenRect& r = page_rects[i];
            const float right = r.x + r.w, sw = w * page_s(i);
            if (r.y > visible.y + visible.h || r.y + r.h < visible.y) continue;
            if (right > visible.x + visible.w || right + sw < visible.x) continue;
            dl->AddRectFilled(ImVec2(right, r.y), ImVec2(right + sw, r.y + r.h), IM_COL32(0xF3, 0xF3, 0xF3, 255));
            dl->AddLine(ImVec2(right, r.y), ImVec2(right, r.y + r.h), IM_COL32(0xE0, 0xE0, 0xE0, 255), 1.0f);
        }

    const auto replies = comment_replies(s.doc);
    Authors authors;
    std::optional<uint32_t> clicked;
    doc::Pos clicked_at;
    const auto pages = gather_balloons(ctx, laid, floating);
    for (const auto& [page, list] : pages) {
        if (page >= page_rects.size()) continue;
        const ScreenRect& r = page_rects[page];
        if (r.x - 400 > visible.x + visible.w || r.x + r.w + 400 < visible.x || r.y - 400 > visible.y + visible.h ||
            r.y + r.h + 400 < visible.y)
            continue;
        const float ps = page_s(page);
        const float bw = std::max(kMarkupColumn * ps - 20, 60.0f);
        float x = r.x + r.w + 10;
        bool overlay = false;
        if (floating && x + bw > visible.x + visible.w - 8) {
            x = std::max(visible.x + visible.w - bw - 8, visible.x + 8);
            overlay = true;
        }
        const float T = std::clamp(11 * ps / kPointScale, 8.0f, 16.0f);
        const float small = std::max(0.9f * T, 8.0f);
        const float wrap = bw - 16;
        const bool column_visible = x <= visible.x + visible.w && visible.x <= x + bw;
        float next = r.y;
        for (const BalloonEntry& e : list) {
            const float ax = r.x + e.x * ps, ay = r.y + e.y * ps;
            const bool vis_x = column_visible;
            auto vis_y = [&](float top, float bottom) { return bottom >= visible.y && top <= visible.y + visible.h; };
            if (!e.balloon.comment) {
                const theme::Rgba ac = authors.colour(e.balloon.author, t);
                const std::string author = shown_author(e.balloon.author);
                const float ah = measure(author, fonts::Family::semibold, T, wrap);
                const float lh = measure(e.balloon.label, fonts::Family::proportional, T, wrap);
                const float top = card_top(ay, next, false), h = ah + lh + 16;
                next = top + h + 6;
                if (!vis_x || !vis_y(top, top + h)) continue;
                connector(dl, ax, ay, r.x + r.w, x, top, 1.0f, scaled_color(ac, 0.7f));
                card_shapes(dl, t.accent_soft, t.shadow, ScreenRect{x, top, bw, h}, ac, false);
                // A change card is white in either theme: the dark theme's pale ink would not show
                // on it, so its text takes the dark ink of a white card.
                draw_text(dl, author, fonts::Family::semibold, T, x + 10, top + 6, wrap, col(kCardText));
                draw_text(dl, e.balloon.label, fonts::Family::proportional, T, x + 10, top + 6 + ah + 4, wrap,
                          col(kCardTextMuted));
                continue;
            }
            const uint32_t id = *e.balloon.comment;
            auto found = s.doc.comments.find(id);
            if (found == s.doc.comments.end()) continue;
            const doc::Comment& cm = found->second;
            const theme::Rgba ac = authors.colour(cm.author, t);
            const bool overlay_comment = overlay;
            const float top = card_top(ay, next, overlay_comment);
            auto it = replies.find(id);
            const std::vector<uint32_t> kids = it == replies.end() ? std::vector<uint32_t>{} : it->second;

            if (c.selected_balloon == id) {
                // The open card: its editors decide its height, kept for the next frame's place.
                const float provisional = top + std::max(c.balloon_height, 24.0f);
                if (!vis_x || !vis_y(top, provisional)) {
                    next = provisional + 6;
                    continue;
                }
                if (!overlay) connector(dl, ax, ay, r.x + r.w, x, top, 1.5f, col(ac));
                dl->ChannelsSplit(2);
                dl->ChannelsSetCurrent(1);
                ImGui::PushID("balloon");
                ImGui::PushID(static_cast<int>(id));
                // The card holds the pointer over the part of it in view; its editors and buttons,
                // drawn over it, take their own clicks.
                {
                    const ImVec2 clip_min = dl->GetClipRectMin(), clip_max = dl->GetClipRectMax();
                    const ImRect held(ImMax(ImVec2(x, top), clip_min), ImMin(ImVec2(x + bw, provisional), clip_max));
                    const ImGuiID held_id = card_id();
                    if (held.Min.x < held.Max.x && held.Min.y < held.Max.y && ImGui::ItemAdd(held, held_id)) {
                        bool card_hovered = false, card_held = false;
                        (void)ImGui::ButtonBehavior(held, held_id, &card_hovered, &card_held,
                                                    ImGuiButtonFlags_AllowItemOverlap);
                        ImGui::SetItemAllowOverlap();
                    }
                }
                const bool take_focus = c.balloon_focus;
                c.balloon_focus = false;
                const float ew = bw - 16;
                ImGui::SetCursorScreenPos(ImVec2(x + 10, top + 6));
                ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + ew);
                // Rows 3 points apart; the spaces before a reply and before the buttons come on top.
                ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 3));
                ImGui::BeginGroup();
                fonts::push(fonts::Family::semibold, T);
                ImGui::TextColored(ImGui::ColorConvertU32ToFloat4(col(t.text)), "%s", shown_author(cm.author).c_str());
                fonts::pop();
                if (cm.resolved) {
                    // The header wraps as a row: "Resolved" stands beside the author when it fits
                    // there whole, else on a line of its own.
                    const std::string resolved = i18n::t("Resolved");
                    const float author_right = ImGui::GetItemRectMax().x;
                    fonts::push(fonts::Family::proportional, small);
                    if (author_right + ImGui::GetStyle().ItemSpacing.x + ImGui::CalcTextSize(resolved.c_str()).x <=
                        x + 10 + ew)
                        ImGui::SameLine();
                    ImGui::TextColored(ImGui::ColorConvertU32ToFloat4(col(t.green)), "%s", resolved.c_str());
                    fonts::pop();
                }
                // The comments pane's text boxes: a change is kept as the draft and sent when the
                // box lets go of the keyboard; Enter gives the keyboard back to the pages.
                const CardColumn column(x + 10 + ew);
                panes::comment_editor(ctx, id, T, take_focus && !c.reply_open);
                for (uint32_t k : kids) {
                    widgets::space(4);
                    auto rc = s.doc.comments.find(k);
                    fonts::push(fonts::Family::semibold, T);
                    ImGui::TextColored(ImGui::ColorConvertU32ToFloat4(col(t.text)), "%s",
                                       shown_author(rc == s.doc.comments.end() ? "" : rc->second.author).c_str());
                    fonts::pop();
                    panes::comment_editor(ctx, k, T, false);
                }
                // The reply box sends its reply when it lets go of the keyboard, and closes.
                if (c.reply_open && panes::reply_editor(ctx, id, T, take_focus)) c.reply_open = false;
                widgets::space(2);
                fonts::push(fonts::Family::proportional, small);
                const bool reply = widgets::small_button(i18n::t("Reply").c_str());
                ImGui::SameLine();
                const bool resolve = widgets::small_button(i18n::t(cm.resolved ? "Reopen" : "Resolve").c_str());
                ImGui::SameLine();
                const bool remove = widgets::small_button(i18n::t("Delete").c_str());
                fonts::pop();
                ImGui::EndGroup();
                ImGui::PopStyleVar();
                ImGui::PopTextWrapPos();
                const float bottom = ImGui::GetItemRectMax().y + 6;
                ImGui::PopID();
                ImGui::PopID();
                card_shapes(dl, t.accent_soft, t.shadow, ScreenRect{x, top, bw, bottom - top}, ac, true, 0);
                c.balloon_height = bottom - top;
                if (reply) {
                    c.balloon_focus = true;
                    c.reply_open = true;
                }
                if (resolve) (void)ctx.run("review.resolveComment", Json{{"id", id}});
                if (remove) {
                    deselect_balloon(ctx);
                    (void)ctx.run("review.deleteComment", Json{{"id", id}});
                }
                c.balloon_rects.push_back(BalloonRect{id, x, top, x + bw, bottom});
                next = bottom + 6;
                continue;
            }

            // A closed card: the author and the text, then each reply under a thin line.
            struct Row {
                std::string text;
                fonts::Family family;
                float gap, height;
                bool line_above;
            };
            std::vector<Row> rows;
            auto row = [&](std::string text, fonts::Family f, float gap, bool line = false) {
                const float h = measure(text, f, T, wrap);
                rows.push_back({std::move(text), f, gap, h, line});
            };
            row(shown_author(cm.author), fonts::Family::semibold, 0);
            row(comment_text(s.doc, id), fonts::Family::proportional, 4);
            for (uint32_t k : kids) {
                auto rc = s.doc.comments.find(k);
                row(shown_author(rc == s.doc.comments.end() ? "" : rc->second.author), fonts::Family::semibold, 9,
                    true);
                row(comment_text(s.doc, k), fonts::Family::proportional, 4);
            }
            float h = 12;
            for (const Row& rw : rows) h += rw.gap + rw.height;
            next = top + h + 6;
            if (!vis_x || !vis_y(top, top + h)) continue;
            const doc::Pos& f = s.selection.focus;
            const bool current = f.story == e.anchor.story && f.path == e.anchor.path;
            if (!overlay)
                connector(dl, ax, ay, r.x + r.w, x, top, current ? 1.5f : 1.0f,
                          current ? col(ac) : scaled_color(ac, 0.7f));
            card_shapes(dl, t.accent_soft, t.shadow, ScreenRect{x, top, bw, h}, ac, current);
            // A card that is not current is white in either theme: the dark theme's pale ink would
            // not show on it, so its text and lines take the dark ink of a white card.
            const theme::Rgba text = current ? t.text : kCardText, muted = current ? t.text_muted : kCardTextMuted;
            const theme::Rgba line = current ? t.border : kCardBorder;
            const ImU32 text_col = col(cm.resolved ? muted : text);
            float y = top + 6;
            for (const Row& rw : rows) {
                if (rw.line_above)
                    dl->AddLine(ImVec2(x + 10, y + rw.gap / 2), ImVec2(x + bw - 8, y + rw.gap / 2), col(line), 1.0f);
                y += rw.gap;
                draw_text(dl, rw.text, rw.family, T, x + 10, y, wrap,
                          rw.family == fonts::Family::semibold ? col(text) : text_col);
                y += rw.height;
            }
            ImGui::SetCursorScreenPos(ImVec2(x, top));
            ImGui::PushID("balloon");
            ImGui::PushID(static_cast<int>(id));
            {
                const ImRect card(ImVec2(x, top), ImVec2(x + bw, top + std::max(h, 1.0f)));
                const ImGuiID sensed = card_id();
                ImGui::ItemSize(card);
                bool hovered = false, held = false;
                if (ImGui::ItemAdd(card, sensed) && ImGui::ButtonBehavior(card, sensed, &hovered, &held)) {
                    clicked = id;
                    clicked_at = e.anchor;
                }
                if (hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
            }
            ImGui::PopID();
            ImGui::PopID();
            c.balloon_rects.push_back(BalloonRect{id, x, top, x + bw, top + h});
        }
    }
    // A click opens the card and puts the caret at its comment's place.
    if (clicked) {
        if (c.selected_balloon != clicked) {
            deselect_balloon(ctx);
            c.selected_balloon = clicked;
            c.balloon_focus = true;
            c.balloon_height = 0;
        }
        s.selection = engine::Selection::caret(clicked_at);
        // The window draws frames only on input: without another frame the opened card would
        // show only at the next key or pointer move.
        if (ctx.host) ctx.host->request_repaint();
    }
}

void card_shapes(ImDrawList* dl, theme::Rgba fill, theme::Rgba shadow, const ScreenRect& r, theme::Rgba accent,
                 bool selected, std::optional<int> slot) {
    if (slot) dl->ChannelsSetCurrent(*slot);
    const ImVec2 a(r.x, r.y), b(r.x + r.w, r.y + r.h);
    dl->AddRectFilled(ImVec2(a.x, a.y + 1), ImVec2(b.x, b.y + 1), col(shadow), 4.0f);
    dl->AddRectFilled(a, b, selected ? col(fill) : IM_COL32(255, 255, 255, 255), 4.0f);
    const float w = selected ? 1.5f : 1.0f;
    dl->AddRect(ImVec2(a.x + w / 2, a.y + w / 2), ImVec2(b.x - w / 2, b.y - w / 2), col(accent), 4.0f, 0, w);
    dl->AddRectFilled(a, ImVec2(a.x + 4, b.y), col(accent), 4.0f, ImDrawFlags_RoundCornersLeft);
    if (slot) dl->ChannelsMerge();
}

}  // namespace quirewell::interface::canvas
