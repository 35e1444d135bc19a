/*
 * Edits the conditions and sort order of a mail merge's recipients and turns them into the
 * arguments of the filter command. from_session copies the session's merge state into a form,
 * filter_panel draws that form and changes it in place each frame, and params builds the arguments
 * from it through merge_forms. Nothing here writes to the session or runs the command, so edits
 * stay in the form until a caller uses them. An empty field name marks an unused condition or sort
 * slot: the panel and filter_json keep it, while merge_forms leaves it out.
 */
#include "interface/dialogs/recipient_filter.hpp"
#include "interface/dialogs/recipient_filter_steps.hpp"

#include <algorithm>
#include <optional>

#include <imgui.h>
#include <nlohmann/json.hpp>

#include "base/ascii.hpp"
#include "base/white_space.hpp"
#include "engine/cmd/mailings/merge_tables.hpp"
#include "engine/session.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/dialogs/arm.hpp"
#include "interface/file_view/backstage_filters.hpp"
#include "interface/widgets/widgets.hpp"

namespace quirewell::interface::dialogs {

// Steps the tests reach as well (declared again in them).
namespace detail {
// "Add Condition": a condition on the first name offered (none when none is), below 64 only.
void add_condition(RecipientFilter& form, const std::vector<std::string>& fields);
// "Clear All": no condition and three empty ascending slots; the panel stays as it is.
void clear_filter(RecipientFilter& form);
}  // namespace detail
using detail::add_condition;
using detail::clear_filter;

namespace {

using Json = nlohmann::json;
namespace mailings = engine::cmd::mailings;

// "Add Condition" adds no condition past this many.
constexpr std::size_t kMaxConditions = 64;

// The comparisons' labels, in the order of their words.
constexpr const char* kOpLabels[] = {"Equal to",           "Not equal to",          "Less than", "Greater than",
                                     "Less than or equal", "Greater than or equal", "Is blank",  "Is not blank",
                                     "Contains",           "Does not contain"};
// Only the count is checked here. The order has to match too, because filter_panel uses one index
// for the label, the code and the FilterOp value: index 6 shows "Is blank", so it must also be the
// value and the code of the blank comparison.
static_assert(std::size(kOpLabels) == mailings::kFilterOpCodes.size());

bool takes_no_value(mailings::FilterOp op) {
    return op == mailings::FilterOp::blank || op == mailings::FilterOp::notBlank;
}

// A combo box of two choices; true when the second is chosen.
// A box of two choices; scripts find it as "<key>.<index>" and its entries under that and "."
// and the English choice in lower case.
void two_way(const char* id, const char* key, int index, float width, bool& second, const char* first_label,
             const char* second_label, bool enabled = true) {
    ImGui::PushID(index);
    ImGui::SetNextItemWidth(width);
    const std::string a = i18n::t(first_label), b = i18n::t(second_label);
    // The name is built from the English text, not the translated one, so it is the same in every
    // interface language: key "rs_dir", index 1 and "Descending" give "rs_dir.1.descending".
    const std::string name = std::string(key) + "." + std::to_string(index);
    const bool listing = widgets::combo_begin(id, second ? b.c_str() : a.c_str());
    mark_item(name, enabled);
    if (listing) {
        if (widgets::selectable(a.c_str(), !second)) second = false;
        mark_item(name + "." + base::ascii_lower(first_label));
        if (widgets::selectable(b.c_str(), second)) second = true;
        mark_item(name + "." + base::ascii_lower(second_label));
        widgets::combo_end();
    }
    ImGui::PopID();
}

}  // namespace

RecipientFilter RecipientFilter::from_session(const engine::cmd::mailings::MergeState& merge) {
    RecipientFilter out;
    // Stops at the shorter of the two lists: slots past the session's last key stay empty, and
    // keys past the last slot are dropped and so are missing from what params gives later.
    for (std::size_t i = 0; i < merge.sort.size() && i < out.sort.size(); ++i)
        out.sort[i] = {merge.sort[i].field, merge.sort[i].descending};
    for (const mailings::FilterRule& rule : merge.rules)
        out.rules.push_back({rule.field, rule.op, rule.value, rule.or_});
    // The panel starts unfolded when the session already has a condition or a sort key, so an
    // active filter is in view.
    out.open = !merge.rules.empty() || !merge.sort.empty();
    return out;
}

// Drops the entries without a field and closes the gaps, keeping the order. Sort slots "", "City",
// "" give one key, so City becomes the first key although it stood in the second slot. A value
// typed before the comparison became "Is blank" still goes along. FilterRule takes its comparison
// last, whereas FilterRow takes it second.
std::pair<std::vector<mailings::FilterRule>, std::vector<mailings::SortKey>> merge_forms(const RecipientFilter& form) {
    std::vector<mailings::FilterRule> out_rules;
    for (const FilterRow& r : form.rules)
        if (!r.field.empty()) out_rules.push_back({r.field, r.value, r.or_, r.op});
    std::vector<mailings::SortKey> keys;
    for (const auto& [field, descending] : form.sort)
        if (!field.empty()) keys.push_back({field, descending});
    return {std::move(out_rules), std::move(keys)};
}

Json RecipientFilter::params() const {
    // The conditions go under "rules", the member the filter command reads: under any other
    // name it would clear the filter and still answer success.
    const auto [out_rules, keys] = merge_forms(*this);
    return Json{{"rules", mailings::rules_json(out_rules)}, {"sort", mailings::sort_json(keys)}};
}

// True exactly when merge_forms would return at least one condition or sort key.
bool names_a_field(const RecipientFilter& form) {
    return std::any_of(form.rules.begin(), form.rules.end(), [](const FilterRow& r) { return !r.field.empty(); }) ||
           std::any_of(form.sort.begin(), form.sort.end(), [](const auto& s) { return !s.first.empty(); });
}

// Unlike params, this gives the form as it stands: conditions without a field are included, and
// the sort list has one [field, descending] pair for each slot, so positions in it match the
// panel's indexes.
Json filter_json(const RecipientFilter& form) {
    Json rows = Json::array();
    for (const FilterRow& r : form.rules)
        rows.push_back({{"field", r.field}, {"op", mailings::code(r.op)}, {"value", r.value}, {"or", r.or_}});
    Json slots = Json::array();
    for (const auto& [field, descending] : form.sort) slots.push_back(Json::array({field, descending}));
    return Json{{"open", form.open}, {"rules", std::move(rows)}, {"sort", std::move(slots)}};
}

// Trims each name and skips those that are then empty; order and duplicates stay. " City ", "  ",
// "City" give "City", "City".
std::vector<std::string> offered_fields(const std::vector<std::string>& fields) {
    std::vector<std::string> out;
    for (const std::string& f : fields) {
        const std::string_view t = base::trim_white_space(f);
        if (!t.empty()) out.emplace_back(t);
    }
    return out;
}

void detail::add_condition(RecipientFilter& form, const std::vector<std::string>& fields) {
    // The 64th condition is still added, at 63 rows; with 64 or more, which from_session can load,
    // the call does nothing.
    if (form.rules.size() >= kMaxConditions) return;
    form.rules.push_back({fields.empty() ? std::string() : fields.front(), mailings::FilterOp::equal, {}, false});
}

// Afterwards names_a_field is false and merge_forms returns two empty lists.
void detail::clear_filter(RecipientFilter& form) {
    form.rules.clear();
    form.sort.fill({});
}

void filter_panel(RecipientFilter& form, const std::vector<std::string>& fields) {
    ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(3, 2));
    // Holds the clicked row until the table is finished. Erasing inside the loop would move the
    // later rows down one index: with row 1 of three removed, the old row 2 would become row 1 and
    // be skipped in this frame.
    std::optional<std::size_t> remove;
    if (ImGui::BeginTable("recipient_filter", 5, ImGuiTableFlags_SizingFixedFit)) {
        ImGui::TableNextRow();
        ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
        ImGui::TableSetColumnIndex(1);
        ImGui::TextUnformatted(i18n::t("Field").c_str());
        ImGui::TableSetColumnIndex(2);
        ImGui::TextUnformatted(i18n::t("Comparison").c_str());
        ImGui::TableSetColumnIndex(3);
        ImGui::TextUnformatted(i18n::t("Compare to").c_str());
        ImGui::PopStyleColor();
        for (std::size_t i = 0; i < form.rules.size(); ++i) {
            FilterRow& row = form.rules[i];
            const int index = static_cast<int>(i);
            ImGui::TableNextRow();
            ImGui::TableSetColumnIndex(0);
            // The first condition has nothing before it to join, so it gets no And/Or box.
            if (i > 0) two_way("##rf_join", "rf_join", index, 60, row.or_, "And", "Or");
            ImGui::TableSetColumnIndex(1);
            // A condition left at "(none)" is not sent.
            dialogs_merge::field_combo("rf_field", i, row.field, true, fields);
            ImGui::TableSetColumnIndex(2);
            // The comparison box, value box and remove button have the same labels in every row;
            // the row's index in the id stack keeps them apart.
            ImGui::PushID(index);
            ImGui::SetNextItemWidth(150);
            const std::string op_key = "rf_op." + std::to_string(i);
            const bool listing =
                widgets::combo_begin("##rf_op", i18n::t(kOpLabels[static_cast<std::size_t>(row.op)]).c_str());
            mark_item(op_key);
            if (listing) {
                for (std::size_t op = 0; op < std::size(kOpLabels); ++op) {
                    const auto choice = mailings::FilterOp(static_cast<mailings::FilterOp::Value>(op));
                    if (widgets::selectable(i18n::t(kOpLabels[op]).c_str(), row.op == choice)) row.op = choice;
                    mark_item(op_key + "." + std::string(mailings::kFilterOpCodes[op]));
                }
                widgets::combo_end();
            }
            ImGui::TableSetColumnIndex(3);
            // Read after the comparison box, so a choice made in this frame takes effect at once.
            // EndDisabled must follow even when the argument is false.
            ImGui::BeginDisabled(takes_no_value(row.op));  // the typed value is kept
            ImGui::SetNextItemWidth(130);
            widgets::line_field("##rf_value", row.value);
            mark_item("rf_value." + std::to_string(i), !takes_no_value(row.op));
            ImGui::EndDisabled();
            ImGui::TableSetColumnIndex(4);
            if (widgets::button("\u00D7")) remove = i;
            mark_item("rf_remove." + std::to_string(i));
            if (ImGui::IsItemHovered()) widgets::tooltip("%s", i18n::t("Remove condition").c_str());
            ImGui::PopID();
        }
        ImGui::EndTable();
    }
    if (remove && *remove < form.rules.size())
        form.rules.erase(form.rules.begin() + static_cast<std::ptrdiff_t>(*remove));
    // Adding may reallocate the rules, so it happens after the loop, where no reference to a row
    // is held any more.
    if (widgets::button(i18n::t("Add Condition").c_str())) add_condition(form, fields);
    mark_item("addCondition");
    ImGui::SameLine();
    if (widgets::button(i18n::t("Clear All").c_str())) clear_filter(form);
    mark_item("clearAll");
    widgets::space(4);
    if (ImGui::BeginTable("recipient_sort", 3, ImGuiTableFlags_SizingFixedFit)) {
        for (std::size_t slot = 0; slot < form.sort.size(); ++slot) {
            auto& [field, descending] = form.sort[slot];
            ImGui::TableNextRow();
            ImGui::TableSetColumnIndex(0);
            ImGui::AlignTextToFramePadding();
            ImGui::TextUnformatted(i18n::t(slot == 0 ? "Sort by" : "Then by").c_str());
            ImGui::TableSetColumnIndex(1);
            dialogs_merge::field_combo("rs_field", slot, field, true, fields);
            ImGui::TableSetColumnIndex(2);
            // Tests the field after its combo box has run, so choosing or clearing a field
            // switches the direction box in the same frame.
            ImGui::BeginDisabled(field.empty());  // the direction is kept
            two_way("##rs_dir", "rs_dir", static_cast<int>(slot), 110, descending, "Ascending", "Descending",
                    !field.empty());
            ImGui::EndDisabled();
        }
        ImGui::EndTable();
    }
    // Matches the push at the top, which covers both tables; a return added in between would leave
    // the style stack unbalanced.
    ImGui::PopStyleVar();
}

}  // namespace quirewell::interface::dialogs
