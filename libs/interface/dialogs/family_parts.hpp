#pragma once
// What the files of the family dialogs share among themselves: the inner forms' openers and
// bodies that a family's opener and body call, and the JSON of each inner form that the family's
// JSON is made of. Only the dialogs' own files and their tests include this.
#include <optional>

#include <nlohmann/json.hpp>

#include "interface/dialogs/autocorrect.hpp"
#include "interface/dialogs/context.hpp"
#include "interface/dialogs/envelopes_labels.hpp"
#include "interface/dialogs/insert_chart.hpp"
#include "interface/dialogs/insert_columns.hpp"
#include "interface/dialogs/insert_field.hpp"
#include "interface/dialogs/insert_smart_art.hpp"
#include "interface/dialogs/insert_symbol.hpp"
#include "interface/dialogs/layout_numbers.hpp"

namespace quirewell::interface::dialogs_review {

// The AutoCorrect form as scripts read it.
nlohmann::json autocorrect_json(const AutoCorrectForm& f);
// The AutoCorrect dialog's body; true when the dialog closes.
bool autocorrect_ui(dialogs::DialogContext& ctx, AutoCorrectForm& f);

}  // namespace quirewell::interface::dialogs_review

namespace quirewell::interface::dialogs_layout {

// The forms as scripts read them.
nlohmann::json envelope_json(const EnvelopeForm& f);
nlohmann::json labels_json(const LabelsForm& f);
nlohmann::json line_numbers_json(const LineNumbersForm& f);
nlohmann::json hyphenation_json(const HyphenationForm& f);

}  // namespace quirewell::interface::dialogs_layout

namespace quirewell::interface::dialogs_chart {

// The form for "insertChart" (change false) or "changeChartType" (change true, none without
// exactly one selected chart).
std::optional<ChartTypeForm> chart_type_form(const dialogs::DialogContext& ctx, bool change);
// The form of the selected chart; none without one.
std::optional<ChartDataForm> chart_data_form(const dialogs::DialogContext& ctx);
// The forms as scripts read them.
nlohmann::json chart_type_json(const ChartTypeForm& f);
nlohmann::json chart_data_json(const ChartDataForm& f);

}  // namespace quirewell::interface::dialogs_chart

namespace quirewell::interface::dialogs_smart_art {

// The form as scripts read it.
nlohmann::json smart_art_json(const SmartArtForm& f);

}  // namespace quirewell::interface::dialogs_smart_art

namespace quirewell::interface::dialogs_insert {

// The forms as scripts read them.
nlohmann::json columns_json(const ColumnsForm& f);
nlohmann::json field_json(const FieldForm& f);
nlohmann::json symbol_json(const SymbolForm& f);
// Draws the Symbol dialog (tab strip, the current tab, its buttons); true when it closes.
bool symbol_dialog(dialogs::DialogContext& ctx, SymbolForm& f);

}  // namespace quirewell::interface::dialogs_insert
