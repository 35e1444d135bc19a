#include "interface/panes/changes_pane.hpp"

#include <algorithm>
#include <vector>

#include <imgui.h>

#include "engine/cmd/position_json.hpp"
#include "engine/session.hpp"
#include "interface/a11y/access.hpp"
#include "interface/app.hpp"
#include "interface/canvas/balloons.hpp"
#include "interface/chrome/fonts.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/panes/comments_pane.hpp"
#include "interface/panes/panes.hpp"

namespace quirewell::interface::changes_pane {

using engine::Json;

namespace {

std::string member_text(const Json& e, const char* name) {
    const auto it = e.find(name);
    return it != e.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The changes as `review.changes` lists them, read again only after the document changed.
const Json& listed(ZuvaApp& app) {
    panes::Memory& mem = panes::memory(app);
    const std::pair<uint64_t, uint64_t> now{app.session->document_generation, app.session->edit_generation};
    if (mem.changes_for != now) {
        Json list = Json::array();
        if (auto r = app.session->run("review.changes", Json::object()); r && r->is_array()) list = std::move(*r);
        mem.changes = std::move(list);
        mem.changes_for = now;
    }
    return mem.changes;
}

// Whether the selection spans exactly the change (in either direction).
bool selected(const engine::Session& s, const Json& e) {
    const auto [a, b] = s.selection.ordered();
    return e.value("start", Json()) == engine::cmd::pos_json(a) && e.value("end", Json()) == engine::cmd::pos_json(b);
}

// One change's card, a button as a whole; true when it was clicked.
bool card(const theme::Tokens& t, const Json& e, bool current, Json& drawn) {
    const std::string label = kind_label(e);
    const std::string who = member_text(e, "author");
    const std::string when = panes::date_stamp(member_text(e, "date"));
    const std::string text = shown_text(member_text(e, "text"), 200);
    const std::string kind = member_text(e, "kind");

    const ImVec2 pad(8, 6);
    const float avail = std::max(40.0f, ImGui::GetContentRegionAvail().x);
    const float wrap = avail - 2 * pad.x;
    fonts::push(fonts::Family::semibold, 12.5f);
    ImFont* bold = ImGui::GetFont();
    const float bold_size = ImGui::GetFontSize();
    const ImVec2 label_size = ImGui::CalcTextSize(label.c_str(), nullptr, false, wrap);
    fonts::pop();
    fonts::push(fonts::Family::proportional, 12.0f);
    ImFont* plain = ImGui::GetFont();
    const float plain_size = ImGui::GetFontSize();
    const std::string byline = when.empty() ? who : who.empty() ? when : who + "  " + when;
    const ImVec2 by_size = byline.empty() ? ImVec2(0, 0) : ImGui::CalcTextSize(byline.c_str(), nullptr, false, wrap);
    const ImVec2 text_size = text.empty() ? ImVec2(0, 0) : ImGui::CalcTextSize(text.c_str(), nullptr, false, wrap);
    fonts::pop();
    const float gap = 3.0f;
    const float height =
        2 * pad.y + label_size.y + (byline.empty() ? 0 : gap + by_size.y) + (text.empty() ? 0 : gap + text_size.y);

    const ImVec2 at = ImGui::GetCursorScreenPos();
    const bool clicked = ImGui::InvisibleButton("##change", ImVec2(avail, height));
    a11y::note_item({.role = a11y::Role::button, .name = label + (text.empty() ? "" : ": " + text)});
    const ImU32 back = (ImGui::IsItemActive()    ? t.pressed
                        : ImGui::IsItemHovered() ? t.hover
                        : current                ? t.accent_soft
                                                 : t.field)
                           .packed();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImVec2 end(at.x + avail, at.y + height);
    dl->AddRectFilled(at, end, back, 4.0f);
    dl->AddRect(at, end, (current ? t.accent : t.border).packed(), 4.0f);
    // A stripe at the card's left edge in the colour of the kind of change.
    const theme::Rgba stripe = kind == "insert" || kind == "moveTo"     ? t.green
                               : kind == "delete" || kind == "moveFrom" ? t.red
                                                                        : t.blue;
    dl->AddRectFilled(at, ImVec2(at.x + 3, end.y), stripe.packed(), 4.0f, ImDrawFlags_RoundCornersLeft);
    float y = at.y + pad.y;
    dl->AddText(bold, bold_size, ImVec2(at.x + pad.x, y), t.text.packed(), label.c_str(), nullptr, wrap);
    y += label_size.y;
    if (!byline.empty()) {
        y += gap;
        dl->AddText(plain, plain_size, ImVec2(at.x + pad.x, y), t.text_muted.packed(), byline.c_str(), nullptr, wrap);
        y += by_size.y;
    }
    Json text_rect = nullptr;
    if (!text.empty()) {
        y += gap;
        // Deleted text is struck through on its card as it is on the pages.
        dl->AddText(plain, plain_size, ImVec2(at.x + pad.x, y), t.text.packed(), text.c_str(), nullptr, wrap);
        if (kind == "delete" || kind == "moveFrom") {
            const float line_h = plain_size;
            for (float ly = y; ly + 1 < y + text_size.y; ly += line_h) {
                const float w = std::min(wrap, text_size.x);
                dl->AddLine(ImVec2(at.x + pad.x, ly + line_h * 0.55f), ImVec2(at.x + pad.x + w, ly + line_h * 0.55f),
                            t.text.packed());
            }
        }
        text_rect = Json::array({at.x + pad.x, y, text_size.x, text_size.y});
    }
    ImGui::Dummy(ImVec2(0, 4));
    drawn = Json{{"kind", kind},
                 {"label", label},
                 {"author", who},
                 {"date", when},
                 {"text", text},
                 {"current", current},
                 {"rect", Json::array({at.x, at.y, avail, height})},
                 {"textRect", text_rect}};
    return clicked;
}

}  // namespace

std::string kind_label(const Json& e) {
    const std::string kind = member_text(e, "kind");
    if (kind == "insert") return i18n::t("Inserted");
    if (kind == "delete") return i18n::t("Deleted");
    if (kind == "moveFrom") return i18n::t("Moved from");
    if (kind == "moveTo") return i18n::t("Moved to");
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

void body(ZuvaApp& app, const theme::Tokens& t) {
    if (!panes::body_start(app, t, "Reviewing Pane", "review.changes")) return;
    const Json list = listed(app);  // a copy: a click below changes the selection, not the list
    fonts::push(fonts::Family::proportional, 12.0f);
    ImGui::PushStyleColor(ImGuiCol_Text, ImGui::ColorConvertU32ToFloat4(t.text_muted.packed()));
    ImGui::TextUnformatted(i18n::fmt(i18n::t("Changes ({n})"), {{"n", std::to_string(list.size())}}).c_str());
    ImGui::PopStyleColor();
    fonts::pop();
    Json drawn{{"count", list.size()}, {"entries", Json::array()}};
    drawn["countLine"] = panes::item_rect();
    ImGui::Dummy(ImVec2(0, 2));
    const Json* chosen = nullptr;
    if (ImGui::BeginChild("changes_list", ImVec2(0, 0), false)) {
        int index = 0;
        for (const Json& e : list) {
            if (!e.is_object()) continue;
            ImGui::PushID(index++);
            Json entry;
            if (card(t, e, selected(*app.session, e), entry)) chosen = &e;
            drawn["entries"].push_back(std::move(entry));
            ImGui::PopID();
        }
    }
    ImGui::EndChild();
    panes::memory(app).drawn["changes_pane"] = std::move(drawn);
    if (!chosen) return;
    // The change becomes the selection, and the pages take the keyboard with it in view.
    (void)app.run("select.range", Json{{"anchor", (*chosen)["start"]}, {"focus", (*chosen)["end"]}});
    app.canvas_focus_request = true;
}

}  // namespace quirewell::interface::changes_pane
