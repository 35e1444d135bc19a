#include "interface/dialogs/recipient_list.hpp"

#include <algorithm>
#include <utility>

#include <imgui.h>

#include "base/ascii.hpp"
#include "base/white_space.hpp"
#include "engine/cmd/mailings/recipients.hpp"
#include "engine/session.hpp"
#include "interface/chrome/fonts.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/dialogs/arm.hpp"
#include "interface/dialogs/context.hpp"
#include "interface/dialogs/mail_merge.hpp"
#include "interface/dialogs/openers.hpp"
#include "interface/dialogs/recipient_filter_steps.hpp"
#include "interface/widgets/widgets.hpp"

namespace quirewell::interface::dialogs {

// Steps the tests reach as well (declared again in them).
namespace detail {
// The table's edits: a field appended with an empty cell in every row, an empty row appended,
// a field removed (never the last one) with its cell of every row, a row removed.
void add_field(RecipientListForm& form);
void add_row(RecipientListForm& form);
void remove_field(RecipientListForm& form, std::size_t index);
void remove_row(RecipientListForm& form, std::size_t index);
// Each row's 1-based place in the merge under the form's filter and sort (none for a row left
// out); none at all when the form has no condition or sort field.
std::optional<std::vector<std::optional<std::size_t>>> merge_numbers(const RecipientListForm& form);
// The width of the dialog's content for a number of fields and the horizontal item spacing:
// the table's width, at least 340 and at most 720 points.
float recipient_list_width(std::size_t fields, float spacing);
}  // namespace detail
using detail::add_field;
using detail::add_row;
using detail::merge_numbers;
using detail::recipient_list_width;
using detail::remove_field;
using detail::remove_row;

namespace {

using Json = nlohmann::json;
namespace mailings = engine::cmd::mailings;

constexpr float kNumberWidth = 34, kCellWidth = 120, kCellHeight = 20, kRowHeight = 24;

// The frame padding that makes a one-line control 20 points high.
ImVec2 cell_padding() {
    return ImVec2(ImGui::GetStyle().FramePadding.x, std::max(0.0f, (kCellHeight - ImGui::GetFontSize()) / 2));
}

// A single-line field bound to a text, `width` by 20 points. True when the text holds characters
// the interface's font atlas lacks: they are in it from the next frame on.
bool text_cell(const char* id, std::string& text, float width, const char* hint = nullptr) {
    const bool wanted = fonts::want(text);
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, cell_padding());
    ImGui::SetNextItemWidth(width);
    widgets::line_field(id, text, 0, hint);
    ImGui::PopStyleVar();
    return wanted;
}

bool remove_button(const char* tooltip, bool enabled, float& width) {
    ImGui::BeginDisabled(!enabled);
    const bool clicked = widgets::button("\u00D7", ImVec2(18, 18));
    ImGui::EndDisabled();
    width = std::max(18.0f, ImGui::GetItemRectSize().x);
    if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) widgets::tooltip("%s", i18n::t(tooltip).c_str());
    return clicked && enabled;
}

// The number column, each field's cell and "×", and the row's "×", with the spacing between.
float table_width(std::size_t fields, float s) {
    return s + kNumberWidth + static_cast<float>(fields) * (2 * s + 138) + 18 + 2 * s;
}

struct Requests {
    std::optional<std::size_t> field, row;
    bool glyphs = false;  // a name or a recipient shown needs characters the atlas lacks
};

void table(RecipientListForm& form, const std::optional<std::vector<std::optional<std::size_t>>>& numbers,
           Requests& req) {
    float remove_width = 18;
    const bool can_remove_field = form.fields.size() >= 2;
    ImGui::Dummy(ImVec2(kNumberWidth, kCellHeight));
    for (std::size_t f = 0; f < form.fields.size(); ++f) {
        ImGui::SameLine();
        ImGui::PushID(static_cast<int>(f));
        req.glyphs |= text_cell("##field", form.fields[f], kCellWidth, i18n::t("Field name").c_str());
        mark_item("field." + std::to_string(f));
        ImGui::SameLine(0, 2);
        if (remove_button("Remove field", can_remove_field, remove_width)) req.field = f;
        mark_item("removeField." + std::to_string(f), can_remove_field);
        ImGui::PopID();
    }
    ImGui::Separator();
    const float line = kRowHeight + ImGui::GetStyle().ItemSpacing.y;
    const float height = std::max(line, std::min(260.0f, line * static_cast<float>(form.rows.size()) + 4));
    const float width = kNumberWidth +
                        static_cast<float>(form.fields.size()) * (kCellWidth + 22 + ImGui::GetStyle().ItemSpacing.x) +
                        30;
    if (ImGui::BeginChild("recipients_v", ImVec2(width, height), false)) {
        ImGuiListClipper clipper;
        clipper.Begin(static_cast<int>(form.rows.size()), line);
        while (clipper.Step())
            for (int r = clipper.DisplayStart; r < clipper.DisplayEnd; ++r) {
                auto& row = form.rows[static_cast<std::size_t>(r)];
                ImGui::PushID(r);
                // Every row is 24 points high, its fields centred in it, as the clipper counts.
                const float top = ImGui::GetCursorPosY();
                ImGui::SetCursorPosY(top + (kRowHeight - kCellHeight) * 0.5f);
                std::string number = std::to_string(r + 1);
                if (numbers) {
                    const auto& n = (*numbers)[static_cast<std::size_t>(r)];
                    number = n ? std::to_string(*n) : "\u2013";
                }
                // The number in a cell of 34 by 20 points, its text centred down the cell.
                ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, cell_padding());
                ImGui::AlignTextToFramePadding();
                ImGui::PopStyleVar();
                ImGui::TextDisabled("%s", number.c_str());
                // A row the filter leaves out: its dash struck through.
                if (numbers && !(*numbers)[static_cast<std::size_t>(r)]) {
                    const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
                    const float y = (a.y + b.y) * 0.5f;
                    ImGui::GetWindowDrawList()->AddLine(ImVec2(a.x - 1, y), ImVec2(b.x + 1, y),
                                                        ImGui::GetColorU32(ImGuiCol_TextDisabled), 1.0f);
                }
                ImGui::SameLine(kNumberWidth + ImGui::GetStyle().ItemSpacing.x);
                for (std::size_t c = 0; c < row.size(); ++c) {
                    if (c > 0) ImGui::SameLine();
                    ImGui::PushID(static_cast<int>(c));
                    req.glyphs |= text_cell("##cell", row[c], kCellWidth);
                    mark_item("cell." + std::to_string(r) + "." + std::to_string(c));
                    ImGui::SameLine(0, 2);
                    ImGui::Dummy(ImVec2(remove_width, 18));
                    ImGui::PopID();
                }
                ImGui::SameLine();
                float unused = 0;
                if (remove_button("Remove recipient", true, unused)) req.row = static_cast<std::size_t>(r);
                mark_item("removeRow." + std::to_string(r));
                ImGui::SetCursorPosY(top + line);
                ImGui::PopID();
            }
    }
    ImGui::EndChild();
}

}  // namespace

// The session's list ("recipientList" with a list loaded), else five default fields and one
// empty row.
std::optional<Dialog> open_recipient_list(dialogs::DialogContext& ctx, const OpenContext& c) {
    RecipientListForm f;
    const engine::cmd::mailings::MergeState& merge = ctx.session.merge;
    if (c.name != "newRecipientList" && !merge.fields.empty()) {
        f.fields = merge.fields;
        f.rows = merge.all;
        f.filter = RecipientFilter::from_session(merge);
        return Dialog(std::move(f));
    }
    f.fields = {"First Name", "Last Name", "Address", "City", "Postal Code"};
    f.rows = {std::vector<std::string>(f.fields.size())};
    return Dialog(std::move(f));
}

void detail::add_field(RecipientListForm& form) {
    form.fields.emplace_back();
    for (auto& row : form.rows) row.emplace_back();
}

void detail::add_row(RecipientListForm& form) { form.rows.emplace_back(form.fields.size()); }

void detail::remove_field(RecipientListForm& form, std::size_t index) {
    if (form.fields.size() < 2 || index >= form.fields.size()) return;
    form.fields.erase(form.fields.begin() + static_cast<std::ptrdiff_t>(index));
    for (auto& row : form.rows)
        if (row.size() > index) row.erase(row.begin() + static_cast<std::ptrdiff_t>(index));
}

void detail::remove_row(RecipientListForm& form, std::size_t index) {
    if (index < form.rows.size()) form.rows.erase(form.rows.begin() + static_cast<std::ptrdiff_t>(index));
}

std::expected<Json, UiError> recipient_table(const std::vector<std::string>& fields,
                                             const std::vector<std::vector<std::string>>& rows) {
    if (fields.empty()) return std::unexpected(std::string("Add at least one field."));
    std::vector<std::string> names;
    for (const std::string& f : fields) {
        std::string name(base::trim_white_space(f));
        if (name.empty()) return std::unexpected(std::string("Every field needs a name."));
        if (std::any_of(names.begin(), names.end(), [&](const std::string& n) { return base::ascii_iequal(n, name); }))
            return std::unexpected(std::string("Field names must be different."));
        names.push_back(std::move(name));
    }
    Json kept = Json::array();
    for (const auto& row : rows)
        if (std::any_of(row.begin(), row.end(),
                        [](const std::string& c) { return !base::trim_white_space(c).empty(); }))
            kept.push_back(row);
    if (kept.empty()) return std::unexpected(std::string("Type at least one recipient."));
    return Json{{"fields", names}, {"rows", std::move(kept)}};
}

std::optional<std::vector<std::optional<std::size_t>>> detail::merge_numbers(const RecipientListForm& form) {
    if (!names_a_field(form.filter)) return std::nullopt;
    const auto [rules, sort] = merge_forms(form.filter);
    std::vector<std::optional<std::size_t>> out(form.rows.size());
    const auto selected = mailings::select_records(form.fields, form.rows, rules, sort);
    for (std::size_t k = 0; k < selected.size(); ++k)
        if (selected[k] < out.size()) out[selected[k]] = k + 1;
    return out;
}

float detail::recipient_list_width(std::size_t fields, float s) {
    return std::clamp(table_width(fields, s), 340.0f, 720.0f);
}

Json json(const RecipientListForm& f) {
    return Json{{"fields", f.fields}, {"rows", f.rows}, {"message", f.message}, {"filter", filter_json(f.filter)}};
}

bool draw(dialogs::DialogContext& ctx, RecipientListForm& form) {
    const auto numbers = merge_numbers(form);
    const ImGuiStyle& style = ImGui::GetStyle();
    const float width = recipient_list_width(form.fields.size(), style.ItemSpacing.x);
    ImGui::TextUnformatted(i18n::t("Type the recipients, or load them from a file.").c_str());
    const bool existing = plain_button(i18n::t("Use an Existing List\u2026"));
    mark_item("useExisting");
    if (existing) {
        (void)ctx.run("ui.openRecipientList", Json::object());
        return true;
    }
    widgets::space(6);
    const float line = kRowHeight + style.ItemSpacing.y;
    const float rows_height = std::max(line, std::min(260.0f, line * static_cast<float>(form.rows.size()) + 4));
    // Room for the sideways scroll bar only when the table is wider than the dialog.
    const bool wide = width < table_width(form.fields.size(), style.ItemSpacing.x);
    const float table_height = kCellHeight + 3 * style.ItemSpacing.y + rows_height + (wide ? style.ScrollbarSize : 0);
    Requests req;
    if (ImGui::BeginChild("recipients_h", ImVec2(width, table_height), false, ImGuiWindowFlags_HorizontalScrollbar)) {
        ImGui::BeginGroup();
        table(form, numbers, req);
        ImGui::EndGroup();
    }
    ImGui::EndChild();
    if (req.glyphs && ctx.host) ctx.host->request_repaint();
    if (req.field) remove_field(form, *req.field);
    if (req.row) remove_row(form, *req.row);
    if (plain_button(i18n::t("New Entry"))) add_row(form);
    mark_item("newEntry");
    ImGui::SameLine();
    if (plain_button(i18n::t("Add Field"))) add_field(form);
    mark_item("addField");
    widgets::space(4);
    // A button that stays in while the panel is open.
    if (widgets::toggle_button(i18n::t("Filter and Sort").c_str(), form.filter.open))
        form.filter.open = !form.filter.open;
    mark_item("filterSort");
    if (form.filter.open) filter_panel(form.filter, offered_fields(form.fields));
    if (numbers) {
        const auto count = std::count_if(numbers->begin(), numbers->end(), [](const auto& n) { return n.has_value(); });
        ImGui::TextUnformatted(
            i18n::fmt(i18n::t("{count} of {total} recipients will be merged."),
                      {{"count", std::to_string(count)}, {"total", std::to_string(form.rows.size())}})
                .c_str());
    }
    message_line(form.message);
    const auto [ok, cancel] = buttons(ctx, i18n::t("OK"));
    if (cancel) return true;
    if (!ok) return false;
    auto table_args = recipient_table(form.fields, form.rows);
    if (!table_args) {
        form.message = i18n::t(table_args.error().message());
        return false;
    }
    if (auto loaded = ctx.services.load_recipients(*table_args); !loaded) {
        form.message = loaded.error().message();
        return false;
    }
    if (names_a_field(form.filter)) {
        if (auto filtered = ctx.run("mailings.filterRecipients", form.filter.params()); !filtered) {
            form.message = filtered.error().message();
            return false;
        }
    }
    return true;
}

}  // namespace quirewell::interface::dialogs
