/*
 * Draws the tracked changes as a scrolling list of cards and turns a click on one into a selection
 * command. In each frame `body` takes the changes from `listed`, which keeps them in the pane's
 * memory until the document moves on. `lay_out_cards` stores words and sizes until the list,
 * width, type size or language changes, and `card` paints from those sizes. Cards and list entries
 * are paired by position, so each walk over the list has to skip the same entries: those that are
 * not objects.
 */
#include "interface/panes/changes_pane.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <imgui.h>

#include "engine/cmd/position_json.hpp"
#include "engine/session.hpp"
#include "interface/a11y/access.hpp"
#include "interface/canvas/balloons.hpp"
#include "interface/canvas/canvas_internal.hpp"
#include "interface/chrome/fonts.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/panes/comments_pane.hpp"
#include "interface/panes/context.hpp"
#include "interface/panes/panes.hpp"
#include "interface/panes/panes_internal.hpp"
#include "interface/widgets/widgets.hpp"

namespace quirewell::interface::changes_pane {

namespace detail {
// The line that names a change on its card, translated: "Inserted", "Deleted", "Moved from",
// "Moved to", or for a formatting change "Formatted" and the changed properties.
std::string kind_label(const nlohmann::json& entry);
}  // namespace detail
using detail::kind_label;

using engine::Json;

namespace {

std::string member_text(const Json& e, const char* name) {
    const auto it = e.find(name);
    return it != e.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The changes as `review.changes` lists them, read again only after the document changed.
const Json& listed(panes::PaneContext& ctx) {
    panes::Memory& mem = panes::memory(ctx);
    const std::pair<uint64_t, uint64_t> now{ctx.session.document_generation, ctx.session.edit_generation};
    if (mem.changes_for != now) {
        Json list = Json::array();
        // When the command fails or gives no array, the empty list is kept under the new key too,
        // so the command is not repeated in each frame; the next try comes with the next change of
        // generation.
        if (auto r = ctx.session.run("review.changes", Json::object()); r && r->is_array()) list = std::move(*r);
        mem.changes = std::move(list);
        mem.changes_for = now;
    }
    return mem.changes;
}

using Card = panes::Memory::ChangeCard;

// Measuring, painting and the record share these: the padding inside a card, the gap between its
// text blocks and the strip below it. If they disagreed, text would run out of its card.
constexpr float kPadX = 8, kPadY = 6, kGap = 3, kAfter = 4;

// The cards of the listed changes with their words and sizes at the width `avail`.
void lay_out_cards(panes::Memory& mem, const Json& list, float avail) {
    const float wrap = avail - 2 * kPadX;
    // `card` submits two items, its button and the spacer below, and the toolkit adds its item
    // spacing after each. With a spacing of 4 the extra step is 4 + 2 * 4 = 12, so cards 50 high
    // start at 0, 62 and 124.
    const float step_extra = kAfter + 2 * ImGui::GetStyle().ItemSpacing.y;
    mem.change_cards.clear();
    mem.change_cards.reserve(list.size());
    float top = 0;
    for (const Json& e : list) {
        // Skipped entries get no card and no number; `body` counts in the same way when it pairs
        // the two.
        if (!e.is_object()) continue;
        Card c;
        c.label = kind_label(e);
        c.who = widgets::bounded(member_text(e, "author"));
        c.when = panes::date_stamp(member_text(e, "date"));
        c.text = shown_text(member_text(e, "text"), 200);
        c.kind = member_text(e, "kind");
        c.byline = c.when.empty() ? c.who : c.who.empty() ? c.when : c.who + "  " + c.when;
        // Each text is measured under the font that `card` pushes to paint it, because the result
        // depends on the current font.
        fonts::push(fonts::Family::semibold, 12.5f);
        c.label_h = ImGui::CalcTextSize(c.label.c_str(), nullptr, false, wrap).y;
        fonts::pop();
        fonts::push(fonts::Family::proportional, 12.0f);
        if (!c.byline.empty()) c.by_h = ImGui::CalcTextSize(c.byline.c_str(), nullptr, false, wrap).y;
        if (!c.text.empty()) {
            const ImVec2 size = ImGui::CalcTextSize(c.text.c_str(), nullptr, false, wrap);
            c.text_w = size.x;
            c.text_h = size.y;
        }
        fonts::pop();
        // A missing byline or text takes its gap with it. With a label 15 high, a byline of 14 and
        // a text of 28, the height is 12 + 15 + (3 + 14) + (3 + 28) = 75.
        c.height =
            2 * kPadY + c.label_h + (c.byline.empty() ? 0 : kGap + c.by_h) + (c.text.empty() ? 0 : kGap + c.text_h);
        c.top = top;
        top += c.height + step_extra;
        mem.change_cards.push_back(std::move(c));
    }
}

// What the control channel is told of one card drawn at `at`.
Json card_record(const Card& c, bool current, ImVec2 at, float avail) {
    // Must follow the same sum as the height: with a label of 15 and a byline of 14, the text
    // starts 6 + 15 + 17 + 3 = 41 below the card's top.
    const float text_y = at.y + kPadY + c.label_h + (c.byline.empty() ? 0 : kGap + c.by_h) + kGap;
    return Json{{"kind", c.kind},
                {"label", c.label},
                {"author", c.who},
                {"date", c.when},
                {"text", c.text},
                {"current", current},
                {"rect", Json::array({at.x, at.y, avail, c.height})},
                {"textRect", c.text.empty() ? Json(nullptr) : Json::array({at.x + kPadX, text_y, c.text_w, c.text_h})}};
}

// One change's card at the cursor, a button as a whole; true when it was clicked.
bool card(const theme::Tokens& t, const Card& c, bool current, float avail) {
    const float wrap = avail - 2 * kPadX;
    const ImVec2 at = ImGui::GetCursorScreenPos();
    // Submitted before the painting because the pressed and hovered tests ask about the last item.
    // What is painted afterwards goes straight to the draw list and adds no item.
    const bool clicked = ImGui::InvisibleButton("##change", ImVec2(avail, c.height));
    a11y::note_item({.role = a11y::Role::button, .name = c.label + (c.text.empty() ? "" : ": " + c.text)});
    const ImU32 back = (ImGui::IsItemActive()    ? t.pressed
                        : ImGui::IsItemHovered() ? t.hover
                        : current                ? t.accent_soft
                                                 : t.field)
                           .packed();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImVec2 end(at.x + avail, at.y + c.height);
    dl->AddRectFilled(at, end, back, 4.0f);
    dl->AddRect(at, end, (current ? t.accent : t.border).packed(), 4.0f);
    // A stripe at the card's left edge in the colour of the kind of change.
    const theme::Rgba stripe = c.kind == "insert" || c.kind == "moveTo"     ? t.green
                               : c.kind == "delete" || c.kind == "moveFrom" ? t.red
                                                                            : t.blue;
    dl->AddRectFilled(at, ImVec2(at.x + 3, end.y), stripe.packed(), 4.0f, ImDrawFlags_RoundCornersLeft);
    float y = at.y + kPadY;
    fonts::push(fonts::Family::semibold, 12.5f);
    dl->AddText(ImGui::GetFont(), ImGui::GetFontSize(), ImVec2(at.x + kPadX, y), t.text.packed(), c.label.c_str(),
                nullptr, wrap);
    fonts::pop();
    y += c.label_h;
    fonts::push(fonts::Family::proportional, 12.0f);
    ImFont* plain = ImGui::GetFont();
    const float plain_size = ImGui::GetFontSize();
    if (!c.byline.empty()) {
        y += kGap;
        dl->AddText(plain, plain_size, ImVec2(at.x + kPadX, y), t.text_muted.packed(), c.byline.c_str(), nullptr, wrap);
        y += c.by_h;
    }
    if (!c.text.empty()) {
        y += kGap;
        // Deleted text is struck through on its card as it is on the pages.
        dl->AddText(plain, plain_size, ImVec2(at.x + kPadX, y), t.text.packed(), c.text.c_str(), nullptr, wrap);
        if (c.kind == "delete" || c.kind == "moveFrom") {
            const float line_h = plain_size;
            for (float ly = y; ly + 1 < y + c.text_h; ly += line_h) {
                const float w = std::min(wrap, c.text_w);
                dl->AddLine(ImVec2(at.x + kPadX, ly + line_h * 0.55f), ImVec2(at.x + kPadX + w, ly + line_h * 0.55f),
                            t.text.packed());
            }
        }
    }
    fonts::pop();
    ImGui::Dummy(ImVec2(0, kAfter));
    return clicked;
}

}  // namespace

std::string detail::kind_label(const Json& e) {
    const std::string kind = member_text(e, "kind");
    if (kind == "insert") return i18n::t("Inserted");
    if (kind == "delete") return i18n::t("Deleted");
    if (kind == "moveFrom") return i18n::t("Moved from");
    if (kind == "moveTo") return i18n::t("Moved to");
    // A kind other than the four above is taken as formatting; without a `props` array the label
    // is made from an empty list.
    std::vector<Json> props;
    if (const auto p = e.find("props"); p != e.end() && p->is_array()) props.assign(p->begin(), p->end());
    return canvas::format_label(props);
}

std::string shown_text(std::string_view text, std::size_t limit) {
    std::string out;
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t n = 1;
        while (i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80) ++n;
        // Tested before a further character is added, so the ellipsis appears only when something
        // is left out: with a limit of 3, "abc" stays whole and "abcd" becomes "abc…". A line
        // break counts as one character.
        if (chars == limit) {
            out += "\u2026";
            break;
        }
        if (text[i] == '\n')
            out += "\u00B6";
        else
            out.append(text.substr(i, n));
        i += n;
        ++chars;
    }
    return out;
}

void body(panes::PaneContext& ctx, const theme::Tokens& t) {
    if (!panes::body_start(ctx, t, "Reviewing Pane", "review.changes")) return;
    const Json& list = listed(ctx);
    panes::Memory& mem = panes::memory(ctx);
    fonts::push(fonts::Family::proportional, 12.0f);
    ImGui::PushStyleColor(ImGuiCol_Text, ImGui::ColorConvertU32ToFloat4(t.text_muted.packed()));
    ImGui::TextUnformatted(i18n::fmt(i18n::t("Changes ({n})"), {{"n", std::to_string(list.size())}}).c_str());
    ImGui::PopStyleColor();
    fonts::pop();
    const Json count_line = panes::item_rect();
    widgets::space(2);
    // Noted in the loop and acted on after the list is closed, so that no command runs while the
    // loop still holds references to entries and cards.
    std::optional<std::size_t> chosen;
    if (ImGui::BeginChild("changes_list", ImVec2(0, 0), false)) {
        const float avail = std::max(40.0f, ImGui::GetContentRegionAvail().x);
        fonts::push(fonts::Family::proportional, 12.0f);
        // Read while the font is pushed, so that a change in its actual size makes the cards be
        // measured again.
        const float type = ImGui::GetFontSize();
        fonts::pop();
        bool laid = false;
        // The address stands for the language in use. Labels are stored translated, so a switch of
        // language changes both their words and their sizes.
        const void* language = &*i18n::CURRENT;
        if (mem.change_cards_for != mem.changes_for || mem.change_cards_width != avail ||
            mem.change_cards_type != type || mem.change_cards_language != language) {
            lay_out_cards(mem, list, avail);
            mem.change_cards_for = mem.changes_for;
            mem.change_cards_width = avail;
            mem.change_cards_type = type;
            mem.change_cards_language = language;
            laid = true;
        }
        // The selection's ends once, for every card to compare with its change's.
        const auto [a, b] = ctx.session.selection.ordered();
        Json selection = Json::array({engine::cmd::pos_json(a), engine::cmd::pos_json(b)});
        const ImVec2 origin = ImGui::GetCursorScreenPos();
        const float clip_top = ImGui::GetWindowPos().y, clip_bottom = clip_top + ImGui::GetWindowSize().y;
        // The record of every card for the control channel, made again only when the cards, their
        // place on screen or the selection changed.
        Json& record = mem.drawn["changes_pane"];
        // The records hold screen rectangles and the current mark. Scrolling shifts `origin`, so
        // it makes them stale just as a new layout does; a record not made yet is caught by the
        // object test.
        const bool fresh = laid || !record.is_object() || !record.contains("entries") ||
                           mem.change_records_at != std::pair{origin.x, origin.y} ||
                           mem.change_records_selection != selection;
        if (fresh) record = Json{{"count", list.size()}, {"entries", Json::array()}};
        record["countLine"] = count_line;
        std::size_t index = 0;
        float bottom = 0;
        for (const Json& e : list) {
            if (!e.is_object()) continue;
            if (index >= mem.change_cards.size()) break;
            const Card& c = mem.change_cards[index];
            const ImVec2 at(origin.x, origin.y + c.top);
            // With the window's top at 100 and `origin.y` scrolled to -300, a card whose `top` is
            // 350 and height 60 spans 50 to 110, so its lower part is in view and it is drawn.
            const bool shown = at.y + c.height >= clip_top && at.y <= clip_bottom;
            if (shown || fresh) {
                const auto s = e.find("start");
                const auto f = e.find("end");
                // The selection has to span exactly this change; one that lies inside it or
                // reaches beyond it does not count.
                const bool current = s != e.end() && f != e.end() && *s == selection[0] && *f == selection[1];
                // Only the cards in view are drawn; the others keep their place in the list.
                if (shown) {
                    ImGui::SetCursorScreenPos(at);
                    ImGui::PushID(static_cast<int>(index));
                    if (card(t, c, current, avail)) chosen = index;
                    ImGui::PopID();
                }
                if (fresh) record["entries"].push_back(card_record(c, current, at, avail));
            }
            bottom = c.top + c.height + kAfter + 2 * ImGui::GetStyle().ItemSpacing.y;
            ++index;
        }
        mem.change_records_at = std::pair{origin.x, origin.y};
        // Moved only after the loop, which still compares with it; the next frame checks its own
        // selection against this one.
        mem.change_records_selection = std::move(selection);
        // The list's full height, so that it scrolls as far as its last card.
        ImGui::SetCursorScreenPos(ImVec2(origin.x, origin.y + bottom));
        // The toolkit counts the new cursor position into the scroll height through an item
        // submitted there, even one of no size.
        ImGui::Dummy(ImVec2(0, 0));
    }
    ImGui::EndChild();
    if (!chosen) return;
    // The change becomes the selection, and the pages take the keyboard with it in view.
    std::size_t index = 0;
    for (const Json& e : list) {
        if (!e.is_object()) continue;
        // Counts as the drawing loop did: in a list of object, null, object, the second card has
        // index 1 and leads to the third entry.
        if (index++ != *chosen) continue;
        const Json range{{"anchor", e["start"]}, {"focus", e["end"]}};
        (void)ctx.run("select.range", range);
        ctx.refocus_canvas = true;
        return;
    }
}

}  // namespace quirewell::interface::changes_pane
