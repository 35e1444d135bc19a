#pragma once
// The Columns dialog of the Insert family: presets, the number of columns, a line between them,
// per-column widths and spacings (or equal ones), a small page preview and how far the change
// reaches. OK runs `layout.columns`. Lengths in the form are in the interface's unit.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "interface/dialogs/context.hpp"
#include "interface/forward.hpp"

namespace quirewell::interface::dialogs_insert {

struct ColumnPreset {
    std::string_view name, caption;
    std::vector<float> widths;  // relative
};
extern const std::array<ColumnPreset, 5> COLUMN_PRESETS;  // in the order of the preset row

struct ColumnsForm {
    uint32_t count = 1;
    bool equal = true;
    std::vector<std::pair<float, float>> cols;  // width, spacing after (unit)
    bool separator = false;
    std::string apply = "document";
    float textWidth = 468;
    bool sections = false;

    // The form for the section at the caret.
    static ColumnsForm read(const dialogs::DialogContext& ctx);
    void even_out();
    void preset(std::string_view name);
    void rebalance(std::size_t index);
    nlohmann::json params() const;

private:
    // The step of `read` that builds the form from a section's columns and text width in points.
    static ColumnsForm of(uint32_t count, float space, bool separator,
                          const std::vector<std::pair<float, float>>& widths, float text_width_pt,
                          bool several_sections);
    // The preset tile the page shows selected this frame, if any.
    std::optional<std::string_view> current_preset() const;
    friend void columns_ui(ColumnsForm& f);
    friend struct ColumnsFormSteps;  // the tests' way to those steps
};

// Draws the Columns page without its buttons.
void columns_ui(ColumnsForm& f);

}  // namespace quirewell::interface::dialogs_insert
