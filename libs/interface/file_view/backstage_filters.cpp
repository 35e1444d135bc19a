/*
 * Matches templates against a search text and draws the combo box that chooses a recipient field.
 * The filter works on plain values and keeps no state, while the combo box writes into the
 * caller's string in the frame an entry is clicked.
 */
#include "interface/file_view/backstage_filters.hpp"
#include "interface/file_view/backstage_internal.hpp"

#include <imgui.h>

#include "doc/text/unicode.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/dialogs/arm.hpp"
#include "interface/widgets/widgets.hpp"

namespace quirewell::interface {

namespace backstage {

const std::vector<TemplateEntry>& templates() {
    // Built on the first call and kept, so the returned reference stays valid. The order matters:
    // home_page shows the first four entries, which leaves out Report.
    static const std::vector<TemplateEntry> list{{"Blank document", "blank"},
                                                 {"Studio handbook (sample)", "sample"},
                                                 {"Letter", "letter"},
                                                 {"R\u00E9sum\u00E9", "resume"},
                                                 {"Report", "report"}};
    return list;
}

std::vector<TemplateEntry> matching_templates(std::string_view query, const std::vector<TemplateEntry>& entries) {
    std::vector<TemplateEntry> out;
    for (const auto& entry : entries) {
        const auto& [title, key] = entry;
        // Only the titles are lowered here, so the query must already be lower case. "hand" finds
        // the sample through its title, as its key is "sample".
        const bool match = query.empty() || key.find(query) != std::string::npos ||
                           doc::unicode::to_lower(title).find(query) != std::string::npos ||
                           doc::unicode::to_lower(i18n::t(title)).find(query) != std::string::npos;
        if (match) out.push_back(entry);
    }
    return out;
}

}  // namespace backstage

namespace dialogs_merge {

void field_combo(const char* id, std::size_t row, std::string& chosen, bool allow_none,
                 const std::vector<std::string>& fields) {
    const std::string none = i18n::t("(none)");
    const std::string combo_id = "##" + std::string(id) + std::to_string(row);
    // Scripts find the box as "<id>.<row>" and its entries under that and "." and the field name
    // ("(none)" with nothing after the dot).
    const std::string key = std::string(id) + "." + std::to_string(row);
    ImGui::SetNextItemWidth(130);
    const bool listing = widgets::combo_begin(combo_id.c_str(), chosen.empty() ? none.c_str() : chosen.c_str());
    // Marked before the early return, so the box is marked even while its list is closed.
    dialogs::mark_item(key);
    if (!listing) return;
    if (allow_none) {
        if (widgets::selectable(none.c_str(), chosen.empty())) chosen.clear();
        dialogs::mark_item(key + ".");
    }
    for (std::size_t i = 0; i < fields.size(); ++i) {
        // The index keeps two fields of the same name apart as ImGui items.
        ImGui::PushID(static_cast<int>(i));
        if (widgets::selectable(fields[i].c_str(), fields[i] == chosen)) chosen = fields[i];
        dialogs::mark_item(key + "." + fields[i]);
        ImGui::PopID();
    }
    widgets::combo_end();
}

}  // namespace dialogs_merge
}  // namespace quirewell::interface
