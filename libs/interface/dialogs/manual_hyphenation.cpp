#include "interface/dialogs/manual_hyphenation.hpp"

#include <limits>

#include <imgui.h>

#include "base/utf8.hpp"
#include "engine/cmd/position_json.hpp"
#include "engine/session.hpp"
#include "interface/chrome/fonts.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/chrome/theme.hpp"
#include "interface/dialogs/arm.hpp"
#include "interface/dialogs/context.hpp"
#include "interface/dialogs/family_steps.hpp"
#include "interface/host.hpp"
#include "interface/widgets/widgets.hpp"

namespace quirewell::interface::dialogs_layout {

using Json = nlohmann::json;

namespace {

// The byte offset of the `chars`-th character of a text (its length when it has fewer).
std::size_t char_offset(const std::string& text, std::uint64_t chars) {
    return base::utf8::first_chars(text, static_cast<std::size_t>(chars)).size();
}

constexpr float kManualWordSize = 16;  // points: the offered word and its "-" buttons

// A manual_whole number of at least 0, in either of the forms JSON numbers take.
bool manual_whole(const Json& v) {
    return v.is_number_unsigned() || (v.is_number_integer() && v.get<std::int64_t>() >= 0);
}

// The position's "off" when it is a manual_whole number of at least 0, else 0.
std::uint64_t manual_base_off(const Json& pos) {
    const auto it = pos.is_object() ? pos.find("off") : pos.end();
    return it != pos.end() && manual_whole(*it) ? it->get<std::uint64_t>() : 0;
}

std::uint64_t manual_add_saturating(std::uint64_t a, std::uint64_t b) {
    return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

// The characters of the word from the `from`-th to the `to`-th.
std::string manual_chars_between(const std::string& word, std::uint64_t from, std::uint64_t to) {
    if (to <= from) return {};
    const std::size_t a = char_offset(word, from), b = char_offset(word, to);
    return word.substr(a, b - a);
}

// One step of the walk through the interface's command entry; false (said in the status line)
// when it was refused.
bool manual_walk_step(dialogs::DialogContext& ctx, const char* id, const Json& args) {
    auto r = ctx.run(id, args);
    if (!r) ctx.status(std::string(r.error().message()));
    return r.has_value();
}

void manual_word_piece(const std::string& text) {
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(text.c_str());
    ImGui::SameLine();
}

// The form of an answer of layout.manualHyphenation.
ManualForm manual_form_of(const Json& reply) {
    ManualForm f;
    if (!reply.is_object()) {
        f.done = true;
        return f;
    }
    if (const auto it = reply.find("points"); it != reply.end() && it->is_array())
        for (const Json& p : *it)
            if (manual_whole(p)) f.points.push_back(p.get<std::uint64_t>());
    const auto word = reply.find("zuva");
    if (word != reply.end() && word->is_string()) f.zuva = word->get<std::string>();
    if (const auto pos = reply.find("pos"); pos != reply.end()) f.pos = *pos;
    if (const auto it = reply.find("suggest"); it != reply.end() && manual_whole(*it))
        f.choice = it->get<std::uint64_t>();
    else if (!f.points.empty())
        f.choice = f.points.back();
    const auto done = reply.find("done");
    f.done = (done != reply.end() && *done == true) || word == reply.end();
    return f;
}

}  // namespace

Json with_off(const Json& pos, std::uint64_t off) {
    Json out = pos.is_object() ? pos : Json::object();
    out["off"] = off;
    return out;
}

ManualForm ManualForm::start(dialogs::DialogContext& ctx) {
    const engine::Selection& sel = ctx.session.selection;
    if (!sel.is_caret()) {
        Json from = engine::cmd::pos_json(sel.ordered().first);
        if (!from.is_null()) return next(ctx, from);
    }
    return next(ctx, Json{{"block", 0}, {"off", 0}});
}

ManualForm ManualForm::next(dialogs::DialogContext& ctx, const Json& from) {
    auto r = ctx.session.run("layout.manualHyphenation", Json{{"from", from}});
    const Json reply = r ? std::move(*r) : Json{{"done", true}};
    ManualForm f = manual_form_of(reply);
    // The offered word is selected; a reply without a position selects nothing.
    if (reply.is_object() && reply.contains("pos") && reply.contains("zuva") && reply["zuva"].is_string()) {
        const std::uint64_t end = manual_add_saturating(manual_base_off(f.pos), f.zuva.size());
        (void)ctx.session.run("select.range", Json{{"anchor", f.pos}, {"focus", with_off(f.pos, end)}});
    }
    if (ctx.host) ctx.host->request_repaint();
    return f;
}

void ManualForm::skip(dialogs::DialogContext& ctx) {
    *this = next(ctx, with_off(pos, manual_add_saturating(manual_base_off(pos), zuva.size())));
}

void ManualForm::accept(dialogs::DialogContext& ctx) {
    const std::uint64_t base = manual_base_off(pos);
    if (!manual_walk_step(ctx, "caret.set",
                          Json{{"pos", with_off(pos, manual_add_saturating(base, char_offset(zuva, choice)))}}))
        return;
    if (!manual_walk_step(ctx, "text.optionalHyphen", Json::object())) return;
    // Past the word and the two bytes of the hyphen now in it.
    *this = next(ctx, with_off(pos, manual_add_saturating(base, manual_add_saturating(zuva.size(), 2))));
}

// Members in declaration order; scripts read them sorted by name, as every reply object is written.
Json manual_json(const ManualForm& f) {
    return Json{{"zuva", f.zuva}, {"pos", f.pos}, {"points", f.points}, {"choice", f.choice}, {"done", f.done}};
}

bool manual_ui(dialogs::DialogContext& ctx, ManualForm& f) {
    if (f.done) {
        ImGui::TextUnformatted(i18n::t("Manual hyphenation is complete.").c_str());
        return dialogs::close_button();
    }
    ImGui::TextUnformatted(i18n::t("Hyphenate at:").c_str());
    if (fonts::want(f.zuva) && ctx.host) ctx.host->request_repaint();
    fonts::push(fonts::Family::proportional, kManualWordSize);
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, ImGui::GetStyle().ItemSpacing.y));
    const theme::Tokens& t = theme::Tokens::get();
    std::uint64_t previous = 0;
    for (std::size_t i = 0; i < f.points.size(); ++i) {
        const std::uint64_t p = f.points[i];
        manual_word_piece(manual_chars_between(f.zuva, previous, p));
        const bool chosen = p == f.choice;
        if (chosen) {
            ImGui::PushStyleColor(ImGuiCol_Button, t.accent.packed());
            ImGui::PushStyleColor(ImGuiCol_Text, t.on_accent.packed());
        }
        if (widgets::small_button(("-##point" + std::to_string(i)).c_str())) f.choice = p;
        if (chosen) ImGui::PopStyleColor(2);
        dialogs::mark_item("manual.point" + std::to_string(i));
        ImGui::SameLine();
        previous = std::max(previous, p);
    }
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(f.zuva.substr(char_offset(f.zuva, previous)).c_str());
    ImGui::PopStyleVar();
    fonts::pop();

    widgets::space(8);
    bool cancel = dialogs::escape_pressed();
    bool no = false, yes = false;
    {
        dialogs::RightToLeft row;
        if (row.button(i18n::t("Cancel"))) cancel = true;
        dialogs::mark_item("cancel");
        no = row.button(i18n::t("No"));
        dialogs::mark_item("manual.no");
        yes = row.primary(i18n::t("Yes"));  // Enter neither accepts nor skips
        dialogs::mark_item("confirm");
    }
    if (cancel) return true;
    if (no) f.skip(ctx);
    if (yes) f.accept(ctx);
    return false;
}

}  // namespace quirewell::interface::dialogs_layout
