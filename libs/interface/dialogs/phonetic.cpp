// The Phonetic Guide and Enclose Characters dialogs: each opens on what the selection already
// carries and applies through its own command.
#include "interface/dialogs/phonetic.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include <imgui.h>

#include "base/utf8.hpp"
#include "doc/eq/eq_field.hpp"
#include "engine/cmd/format/handlers.hpp"
#include "engine/cmd/phonetic/phonetic.hpp"
#include "engine/json_util.hpp"
#include "engine/session.hpp"
#include "interface/chrome/fonts.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/chrome/theme.hpp"
#include "interface/dialogs/context.hpp"
#include "interface/dialogs/dialog_fields.hpp"
#include "interface/dialogs/font.hpp"
#include "interface/dialogs/number_fields.hpp"
#include "interface/dialogs/openers.hpp"
#include "interface/host.hpp"
#include "interface/widgets/widgets.hpp"

namespace quirewell::interface::dialogs {

// Steps the tests reach as well (declared again in them).
namespace detail {
// The arguments of `format.phonetic` that OK sends (`remove`: the Remove button's).
Json phonetic_args(const PhoneticForm& f, bool remove);
// The arguments of `format.enclose` that OK sends.
Json enclose_args(const EncloseForm& f);
// How the preview draws a style and shape: whether the shape shows, its half size, the text size
// (points) and how far below the centre the text sits.
struct EncloseLook {
    // These defaults are the look of a circle or square in the shrink style; enclose_look changes
    // just what differs from them.
    bool shape = true;
    float r = 17, text_size = 20, dy = 0;
};
EncloseLook enclose_look(std::string_view style, std::string_view shape);
}  // namespace detail
using detail::enclose_args;
using detail::enclose_look;
using detail::EncloseLook;
using detail::phonetic_args;

namespace {

using Choice = std::pair<const char*, const char*>;  // value, English caption

// The first of each pair goes into the form and on to the command, the second is translated for
// display. The first row also supplies the caption shown when the form's alignment matches no row.
constexpr Choice kRubyAligns[] = {{"center", "Center"},
                                  {"distributeLetter", "Distribute letters"},
                                  {"distributeSpace", "Distribute spacing"},
                                  {"left", "Left"},
                                  {"right", "Right"},
                                  {"rightVertical", "Right (vertical)"}};
// The order has to follow the enumerators of doc::eq::EncloseShape, because shape_word uses the
// enumerator's number as an index here.
constexpr Choice kShapes[] = {
    {"circle", "Circle"}, {"square", "Square"}, {"triangle", "Triangle"}, {"diamond", "Diamond"}};
constexpr Choice kStyles[] = {{"none", "None"}, {"shrink", "Shrink text"}, {"enlarge", "Enlarge symbol"}};

// There is no bounds check: a shape added to the enum needs its row in kShapes at the same
// position, or this reads the wrong row or past the end.
const char* shape_word(doc::eq::EncloseShape s) { return kShapes[static_cast<std::size_t>(s)].first; }

}  // namespace

void enclose_preview(const std::string& style, const std::string& text, const std::string& shape) {
    const theme::Tokens& t = theme::Tokens::get();
    const ImVec2 a = ImGui::GetCursorScreenPos();
    const ImVec2 b(a.x + 110, a.y + 64);
    // Dummy claims the 110 × 64 box in the layout, since draw list calls take absolute screen
    // positions and move no cursor. The corner has to be read before it, as Dummy advances the
    // cursor.
    ImGui::Dummy(ImVec2(110, 64));
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->AddRectFilled(a, b, t.field.packed(), 2.0f);
    dl->AddRect(a, b, t.border_strong.packed(), 2.0f, 0, 1.0f);
    const float cx = (a.x + b.x) * 0.5f, cy = (a.y + b.y) * 0.5f;
    const EncloseLook look = enclose_look(style, shape);
    const ImU32 ink = t.text.packed();
    const float r = look.r;
    if (look.shape) {
        if (shape == "square") {
            dl->AddRect(ImVec2(cx - r, cy - r), ImVec2(cx + r, cy + r), ink, 0, 0, 1.5f);
        } else if (shape == "diamond") {
            const ImVec2 pts[] = {{cx, cy - r}, {cx + r, cy}, {cx, cy + r}, {cx - r, cy}};
            dl->AddPolyline(pts, 4, ink, ImDrawFlags_Closed, 1.5f);
        } else if (shape == "triangle") {
            // The base is slightly wider than the height: with r = 17 the triangle is 34 high and
            // 2 × 1.1 × 17 = 37.4 wide.
            const ImVec2 pts[] = {{cx, cy - r}, {cx + 1.1f * r, cy + r}, {cx - 1.1f * r, cy + r}};
            dl->AddPolyline(pts, 3, ink, ImDrawFlags_Closed, 1.5f);
        } else {
            // Any shape name not matched above is drawn as a circle.
            dl->AddCircle(ImVec2(cx, cy), r, ink, 48, 1.5f);
        }
    }
    // The font is pushed before the text is measured, so that CalcTextSize, GetFont and
    // GetFontSize all refer to the face and size drawn; popping it earlier would put the text off
    // centre.
    fonts::push(fonts::Family::proportional, look.text_size);
    const ImVec2 size = ImGui::CalcTextSize(text.c_str());
    dl->AddText(ImGui::GetFont(), ImGui::GetFontSize(), ImVec2(cx - size.x * 0.5f, cy + look.dy - size.y * 0.5f), ink,
                text.c_str());
    fonts::pop();
}

// Describes the whole form, including base and existing, which phonetic_args leaves out because
// the dialog only shows or tests them.
Json json(const PhoneticForm& f) {
    return Json{{"base", f.base},
                {"ruby", f.ruby},
                {"align", f.align},
                {"size", fields::json_number(f.size)},
                {"offset", fields::json_number(f.offset)},
                {"existing", f.existing}};
}

Json json(const EncloseForm& f) { return Json{{"style", f.style}, {"text", f.text}, {"shape", f.shape}}; }

Json detail::phonetic_args(const PhoneticForm& f, bool remove) {
    // A null ruby stands for removal, so whatever was edited in the other fields is not sent.
    if (remove) return Json{{"ruby", nullptr}};
    return Json{{"ruby", f.ruby},
                {"align", f.align},
                {"size", fields::json_number(f.size)},
                {"offset", fields::json_number(f.offset)}};
}

Json detail::enclose_args(const EncloseForm& f) {
    // The style "none" is never sent as a style: it becomes a null shape, and the text and the
    // chosen shape are dropped.
    if (f.style == "none") return Json{{"shape", nullptr}};
    return Json{{"shape", f.shape}, {"style", f.style}, {"text", f.text}};
}

// Works from the defaults of EncloseLook. A shrink triangle gets r 17, text 20 × 0.75 = 15 and dy
// 0.3 × 17 = 5.1; an enlarge triangle gets r 24, text 26 and dy 7.2; a shrink diamond gets text 15
// and dy 0.
EncloseLook detail::enclose_look(std::string_view style, std::string_view shape) {
    EncloseLook look;
    if (style == "none") {
        look.shape = false;
        look.r = 0;
        look.text_size = 26;
        return look;
    }
    if (style == "enlarge") {
        look.r = 24;
        look.text_size = 26;
    } else if (shape == "diamond" || shape == "triangle") {
        // Reached only when the style is not enlarge: a diamond or triangle has less room inside
        // than a circle or square of the same r, so the text shrinks further.
        look.text_size *= 0.75f;
    }
    // A triangle is widest at its base, so the text sits below the centre. This comes after r is
    // settled because the shift scales with it.
    if (shape == "triangle") look.dy = 0.3f * look.r;
    return look;
}

std::optional<Dialog> open_phonetic(dialogs::DialogContext& ctx, const OpenContext&) {
    const Json st = engine::cmd::phonetic::state(ctx.session);
    // A key that is absent or holds another type gives an empty string here and 0 in number below,
    // so an incomplete state still opens the dialog.
    auto text = [&](const char* name) {
        const auto it = st.find(name);
        return it != st.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    auto number = [&](const char* name) {
        const auto it = st.find(name);
        return it != st.end() && it->is_number() ? it->get<float>() : 0.0f;
    };
    PhoneticForm f;
    f.base = text("base");
    f.ruby = text("ruby");
    f.align = text("align");
    f.size = number("size");
    f.offset = number("offset");
    const auto existing = st.find("existing");
    f.existing = existing != st.end() && existing->is_boolean() && existing->get<bool>();
    return Dialog(std::move(f));
}

std::optional<Dialog> open_enclose(dialogs::DialogContext& ctx, const OpenContext&) {
    EncloseForm f;
    // Without a target the form keeps its defaults: shrink, circle and no text. A target that is
    // not enclosed yet fills in the text alone.
    if (auto target = engine::cmd::format::enclose_target(ctx.session)) {
        f.text = target->text;
        if (target->existing) {
            f.style = target->existing->style == doc::eq::EncloseStyle::enlarge ? "enlarge" : "shrink";
            f.shape = shape_word(target->existing->shape);
        }
    }
    return Dialog(std::move(f));
}

// The characters of a text the dialog shows, put in the interface's font atlas: the atlas holds
// only the characters asked for, so a base, guide or enclosed character from the document that no
// interface text uses would otherwise be drawn as a missing glyph.
void want_glyphs(dialogs::DialogContext& ctx, std::string_view text) {
    // The characters are asked for first, so this happens even without a host; the repaint request
    // needs both a true answer and a host.
    if (fonts::want(text) && ctx.host) ctx.host->request_repaint();
}

bool draw(dialogs::DialogContext& ctx, PhoneticForm& f) {
    // Guides are mostly East Asian: the interface fonts take in the East Asian faces while the
    // dialog is shown.
    ctx.cjk_wanted = true;
    // Runs on each frame with the current ruby, so characters typed into the field are asked for
    // as well as those the dialog opened with.
    want_glyphs(ctx, f.base + f.ruby);
    if (begin_grid("phonetic")) {
        fields::label("Base text:");
        fields::cell();
        dialog_fields::strong_text(f.base);
        mark_item("base");
        fields::label("Ruby text:");
        fields::cell();
        ImGui::SetNextItemWidth(220);
        widgets::line_field("##phonetic_ruby", f.ruby);
        mark_item("ruby");
        fields::label("Alignment:");
        fields::cell();
        // An alignment outside the table shows the first caption, but f.align itself changes only
        // when a row is picked.
        std::string shown = i18n::t(kRubyAligns[0].second);
        for (const auto& [value, english] : kRubyAligns)
            if (f.align == value) shown = i18n::t(english);
        ImGui::SetNextItemWidth(220);
        // The result is kept in a variable so that mark_item can follow the combo itself, open or
        // closed, before any row is drawn. combo_end is called only when the list is open.
        const bool listing = widgets::combo_begin("##phonetic_align", shown.c_str());
        mark_item("align");
        if (listing) {
            for (const auto& [value, english] : kRubyAligns) {
                if (widgets::selectable(i18n::t(english).c_str(), f.align == value)) f.align = value;
                mark_item(std::string("align.") + value);
            }
            widgets::combo_end();
        }
        fields::label("Offset (pt):");
        fields::cell();
        fields::number("##phonetic_offset", f.offset, 0.5f, -100, 100, "%.1f");
        mark_item("offset");
        fields::label("Size (pt):");
        fields::cell();
        fields::number("##phonetic_size", f.size, 0.5f, 1, 200, "%.1f");
        mark_item("size");
        end_grid();
    }
    // Stays false when the selection had no guide, since the Remove button is then not drawn.
    bool remove = false;
    if (f.existing) {
        widgets::space(4);
        remove = plain_button(i18n::t("Remove"));
        mark_item("remove");
    }
    // OK and Cancel are drawn even in the frame Remove is clicked, and Remove then takes
    // precedence over both. Returning true closes the dialog, false keeps it open.
    const auto [ok, cancel] = buttons(ctx, i18n::t("OK"));
    if (!remove && cancel) return true;
    if (!remove && !ok) return false;
    // The result is not looked at: the dialog closes either way.
    (void)ctx.run("format.phonetic", phonetic_args(f, remove));
    return true;
}

bool draw(dialogs::DialogContext& ctx, EncloseForm& f) {
    want_glyphs(ctx, f.text);
    dialog_fields::section_heading("Style");
    // Picking a style here takes effect in the same frame for the preview and the shape list,
    // which both come later.
    for (std::size_t i = 0; i < std::size(kStyles); ++i) {
        if (i > 0) ImGui::SameLine();
        if (widgets::radio(i18n::t(kStyles[i].second).c_str(), f.style == kStyles[i].first)) f.style = kStyles[i].first;
        mark_item(std::string("style.") + kStyles[i].first);
    }
    widgets::space(6);
    ImGui::BeginGroup();
    ImGui::TextUnformatted(i18n::t("Text:").c_str());
    // The field takes any text: format.enclose refuses what does not fit inside a shape.
    ImGui::SetNextItemWidth(110);
    widgets::line_field("##enclose_text", f.text);
    mark_item("text");
    widgets::space(6);
    // The shape list is drawn after this, so a newly clicked shape appears in the preview on the
    // next frame.
    enclose_preview(f.style, f.text, f.shape);
    ImGui::EndGroup();
    ImGui::SameLine(0, 12);
    ImGui::BeginGroup();
    ImGui::TextUnformatted(i18n::t("Enclosure").c_str());
    // With the style "none" the shapes are disabled but f.shape is kept, so switching back to
    // another style brings the earlier choice back.
    const bool shapes = f.style != "none";
    ImGui::BeginDisabled(!shapes);
    for (const auto& [value, english] : kShapes) {
        if (widgets::selectable(i18n::t(english).c_str(), f.shape == value)) f.shape = value;
        mark_item(std::string("shape.") + value, shapes);
    }
    ImGui::EndDisabled();
    ImGui::EndGroup();
    const auto [ok, cancel] = buttons(ctx, i18n::t("OK"));
    // Cancel is tested before OK and leaves without running the command, so the edits stay in the
    // form and never reach the document.
    if (cancel) return true;
    if (!ok) return false;
    // The result is not looked at: the dialog closes either way.
    (void)ctx.run("format.enclose", enclose_args(f));
    return true;
}

}  // namespace quirewell::interface::dialogs
