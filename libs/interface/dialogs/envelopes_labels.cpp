#include "interface/dialogs/envelopes_labels.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <initializer_list>

#include <imgui.h>

#include "base/white_space.hpp"
#include "engine/cmd/mailings/merge_tables.hpp"
#include "engine/session.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/chrome/options.hpp"
#include "interface/dialogs/arm.hpp"
#include "interface/dialogs/context.hpp"
#include "interface/dialogs/family_steps.hpp"
#include "interface/dialogs/layout_numbers.hpp"
#include "interface/dialogs/number_fields.hpp"
#include "interface/widgets/measure.hpp"
#include "interface/widgets/widgets.hpp"
#include "interface/widgets/widgets_internal.hpp"

namespace quirewell::interface::dialogs_layout {

// Steps the tests reach as well (declared again in them).
namespace detail {
// The selected text as an address; empty for a caret.
std::string starting_text(const dialogs::DialogContext& ctx);
}  // namespace detail
using detail::starting_text;

// Steps the tests reach as well (declared again in them).
namespace detail {
// A text as an address: trimmed, every line break ("\r\n" or a lone "\r") a "\n".
std::string address_text(std::string_view text);
}  // namespace detail
using detail::address_text;

using Json = nlohmann::json;
using engine::cmd::mailings::LabelProduct;

const std::vector<LabelProduct>& LABEL_PRODUCTS = LabelProduct::all();

namespace {

constexpr float kAddressWidth = 340;

// The number in its shortest form: no trailing zeros, no point for a whole number.
std::string shortest(double value) {
    char buf[32];
    const auto end = std::to_chars(buf, buf + sizeof buf, value).ptr;
    return std::string(buf, end);
}

// Rounded half away from zero to `places` decimals, in its shortest form.
std::string rounded(double value, int places) {
    const double scale = std::pow(10.0, places);
    return shortest(std::round(value * scale) / scale);
}

std::string one_decimal(double value) {
    char buf[32];
    const auto end = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 1).ptr;
    return std::string(buf, end);
}

bool has_recipients(const dialogs::DialogContext& ctx) { return !ctx.session.merge.records.empty(); }

const LabelProduct* product_at(std::size_t index) {
    const auto& all = LABEL_PRODUCTS;
    return index < all.size() ? &all[index] : nullptr;
}

// Holds row and column to the chosen product's sheet (an unknown product is one by one).
void hold_to_sheet(LabelsForm& f) {
    const LabelProduct* p = product_at(f.product);
    f.row = std::clamp<std::uint32_t>(f.row, 1, p ? p->rows : 1);
    f.col = std::clamp<std::uint32_t>(f.col, 1, p ? p->columns : 1);
}

// A multi-line text field `rows` lines high and the address fields' width.
void address_field(const char* id, std::string& text, int rows) {
    const float height = ImGui::GetTextLineHeight() * static_cast<float>(rows) + ImGui::GetStyle().FramePadding.y * 2;
    widgets::text_area(id, text, kAddressWidth, height);
}

// The command of a confirming button: true on success, else the error in the status line.
bool run_mailing(dialogs::DialogContext& ctx, const char* id, const Json& args) {
    auto r = ctx.run(id, args);
    if (!r) ctx.status(std::string(r.error().message()));
    return r.has_value();
}

// A combo box over `count` entries shown by `label_of`; choosing one sets `chosen`.
template <class LabelOf>
void list_choice(const char* id, float width, std::size_t& chosen, std::size_t count, LabelOf label_of) {
    ImGui::SetNextItemWidth(width);
    const std::string shown = chosen < count ? label_of(chosen) : std::string();
    if (widgets::combo_begin((std::string("##") + id).c_str(), shown.c_str())) {
        for (std::size_t i = 0; i < count; ++i) {
            ImGui::PushID(static_cast<int>(i));
            if (widgets::selectable(label_of(i).c_str(), i == chosen)) chosen = i;
            ImGui::PopID();
            dialogs::mark_item(std::string(id) + "." + std::to_string(i));
        }
        widgets::combo_end();
    }
    dialogs::mark_item(id);
}

// Leaves 8 points above a row of buttons laid out from the right, as wide as the row, so that the
// window grows to hold labels that are longer in another language.
void button_row_room(std::initializer_list<std::string> labels) {
    const ImGuiStyle& style = ImGui::GetStyle();
    float width = 0;
    for (const std::string& l : labels) width += ImGui::CalcTextSize(l.c_str()).x + style.FramePadding.x * 2;
    width += style.ItemSpacing.x * static_cast<float>(labels.size() - 1);
    ImGui::Dummy(ImVec2(width, 8));
}

}  // namespace

std::string detail::address_text(std::string_view text) {
    const std::string_view trimmed = base::trim_white_space(text);
    std::string out;
    out.reserve(trimmed.size());
    for (std::size_t i = 0; i < trimmed.size(); ++i) {
        if (trimmed[i] != '\r') {
            out += trimmed[i];
            continue;
        }
        out += '\n';
        if (i + 1 < trimmed.size() && trimmed[i + 1] == '\n') ++i;
    }
    return out;
}

std::string detail::starting_text(const dialogs::DialogContext& ctx) {
    if (ctx.session.selection.is_caret()) return {};
    return address_text(ctx.session.selected_text());
}

std::string with_decimal(std::string_view text) { return widgets::with_decimal(text, options::DECIMAL); }

std::string envelope_label(std::string_view name, float width, float height) {
    constexpr std::string_view kPrefix = "Envelope ";
    if (name.starts_with(kPrefix)) name.remove_prefix(kPrefix.size());
    const bool inches = name.starts_with('#') || name == "Monarch";
    const auto length = [&](float points) {
        return with_decimal(inches ? rounded(points / 72.0, 2) : rounded(points * 25.4 / 72.0, 0));
    };
    return i18n::fmt(i18n::t(inches ? "{name}   {height} × {width} in" : "{name}   {height} × {width} mm"),
                     {{"name", name}, {"height", length(height)}, {"width", length(width)}});
}

std::string product_label(std::size_t index) {
    const LabelProduct* p = product_at(index);
    if (!p) return {};
    const std::string kind = i18n::t(p->kind == "shipping" ? "Shipping labels"
                                     : p->kind == "return" ? "Return address labels"
                                                           : "Address labels");
    std::string size;
    if (p->paper.starts_with("A4")) {
        size = i18n::fmt(i18n::t("{width} × {height} mm"),
                         {{"width", with_decimal(one_decimal(p->width * 25.4 / 72.0))},
                          {"height", with_decimal(one_decimal(p->height * 25.4 / 72.0))}});
    } else {
        size = with_decimal(rounded(p->width / 72.0, 3)) + "\" × " + with_decimal(rounded(p->height / 72.0, 3)) + "\"";
    }
    return i18n::fmt(i18n::t("{kind}, {columns} × {rows}, {size} ({paper})"), {{"kind", kind},
                                                                               {"columns", std::to_string(p->columns)},
                                                                               {"rows", std::to_string(p->rows)},
                                                                               {"size", size},
                                                                               {"paper", i18n::t(p->paper)}});
}

EnvelopeForm EnvelopeForm::read(const dialogs::DialogContext& ctx) {
    EnvelopeForm f;
    f.delivery = starting_text(ctx);
    return f;
}

Json EnvelopeForm::params(bool add) const {
    const std::string_view name = size < ENVELOPE_SIZES.size() ? ENVELOPE_SIZES[size].name : ENVELOPE_SIZES[0].name;
    return Json{{"delivery", delivery}, {"return", omitReturn ? std::string() : ret}, {"size", name}, {"add", add}};
}

// Members in declaration order; scripts read them sorted by name, as every reply object is written.
Json envelope_json(const EnvelopeForm& f) {
    return Json{{"delivery", f.delivery}, {"ret", f.ret}, {"omitReturn", f.omitReturn}, {"size", f.size}};
}

LabelsForm LabelsForm::read(const dialogs::DialogContext& ctx) {
    LabelsForm f;
    f.text = starting_text(ctx);
    f.recipients = has_recipients(ctx);
    return f;
}

Json LabelsForm::params() const {
    const LabelProduct* p = product_at(product);
    Json out{
        {"text", text}, {"product", p ? p->id : LABEL_PRODUCTS.front().id}, {"fromRecipients", recipients && !single}};
    if (single) out["single"] = Json{{"row", row}, {"col", col}};
    return out;
}

// Members in declaration order; scripts read them sorted by name, as every reply object is written.
Json labels_json(const LabelsForm& f) {
    return Json{{"text", f.text}, {"product", f.product}, {"single", f.single},
                {"row", f.row},   {"col", f.col},         {"recipients", f.recipients}};
}

bool envelopes_ui(dialogs::DialogContext& ctx, EnvelopeForm& f) {
    ImGui::TextUnformatted(i18n::t("Delivery address:").c_str());
    address_field("##env_delivery", f.delivery, 4);
    dialogs::mark_item("envelopes.delivery");

    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(i18n::t("Return address:").c_str());
    ImGui::SameLine();
    dialogs::check("Omit", f.omitReturn);
    dialogs::mark_item("envelopes.omit");
    ImGui::BeginDisabled(f.omitReturn);
    address_field("##env_return", f.ret, 3);
    ImGui::EndDisabled();
    dialogs::mark_item("envelopes.return", !f.omitReturn);

    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(i18n::t("Envelope size:").c_str());
    ImGui::SameLine();
    list_choice("env_size", 220, f.size, ENVELOPE_SIZES.size(), [&](std::size_t i) {
        return envelope_label(ENVELOPE_SIZES[i].name, ENVELOPE_SIZES[i].width, ENVELOPE_SIZES[i].height);
    });

    // Cancel, New Document and Add to Document from the right edge; no Enter, which the address
    // fields take for a new line.
    const bool printable = !base::is_blank(f.delivery);
    button_row_room({i18n::t("Cancel"), i18n::t("New Document"), i18n::t("Add to Document")});
    bool cancel = false, add = false, fresh = false;
    {
        dialogs::RightToLeft row;
        cancel = row.button(i18n::t("Cancel"));
        dialogs::mark_item("cancel");
        if (!ctx.colors_dialog && dialogs::escape_pressed()) cancel = true;
        ImGui::BeginDisabled(!printable);
        fresh = row.button(i18n::t("New Document"));
        dialogs::mark_item("envelopes.newDocument", printable);
        add = row.primary(i18n::t("Add to Document"));
        dialogs::mark_item("confirm", printable);
        ImGui::EndDisabled();
    }
    if (printable && (add || fresh)) return run_mailing(ctx, "mailings.envelopes", f.params(add));
    return cancel;
}

bool labels_ui(dialogs::DialogContext& ctx, LabelsForm& f) {
    const bool listed = has_recipients(ctx);
    if (listed) {
        dialogs::check("One label per recipient", f.recipients);
        dialogs::mark_item("labels.recipients");
    }
    // The labels take the recipients' addresses while there are recipients, `recipients` is on
    // and `single` off.
    const bool from_recipients = listed && f.recipients && !f.single;
    ImGui::BeginDisabled(from_recipients);
    ImGui::TextUnformatted(i18n::t("Address:").c_str());
    address_field("##labels_text", f.text, 4);
    ImGui::EndDisabled();
    dialogs::mark_item("labels.text", !from_recipients);

    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(i18n::t("Label:").c_str());
    ImGui::SameLine();
    list_choice("label_product", 300, f.product, LABEL_PRODUCTS.size(),
                [&](std::size_t i) { return product_label(i); });

    heading("Print");
    if (dialogs::radio("Full page of the same label", !f.single)) f.single = false;
    dialogs::mark_item("labels.fullPage");
    if (dialogs::radio("Single label", f.single)) f.single = true;
    dialogs::mark_item("labels.single");
    const LabelProduct* product = product_at(f.product);
    ImGui::SameLine();
    ImGui::BeginDisabled(!f.single);
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(i18n::t("Row:").c_str());
    ImGui::SameLine();
    dialogs::count_field("##labels_row", f.row, 1, product ? product->rows : 1);
    dialogs::mark_item("labels.row", f.single);
    ImGui::SameLine();
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(i18n::t("Column:").c_str());
    ImGui::SameLine();
    dialogs::count_field("##labels_col", f.col, 1, product ? product->columns : 1);
    dialogs::mark_item("labels.col", f.single);
    ImGui::EndDisabled();
    hold_to_sheet(f);

    const bool printable = (listed && f.recipients && !f.single) || !base::is_blank(f.text);
    const auto [ok, cancel] = buttons(ctx, "New Document", printable);
    if (printable && ok) return run_mailing(ctx, "mailings.labels", f.params());
    return cancel;
}

}  // namespace quirewell::interface::dialogs_layout
