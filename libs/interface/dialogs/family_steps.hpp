#pragma once
// What the files of the dialog families share among themselves: the JSON of each inner form that
// scripts read and the family's JSON is made of, the inner forms' openers and bodies that a
// family's opener and body call, the references family's source pages, and whether the templates
// family can ask for a file. Only the dialogs' own files and their tests include this.
#include <optional>
#include <string_view>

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

namespace quirewell::interface::dialogs {
struct RefsDialog;
}

namespace quirewell::interface::dialogs_refs {

struct CaptionForm;
struct CrossRefForm;
struct IndexForm;
struct MarkForm;
struct SourceForm;
struct TocForm;

nlohmann::json caption_json(const CaptionForm& f);
nlohmann::json cross_ref_json(const CrossRefForm& f);
nlohmann::json index_json(const IndexForm& f);
nlohmann::json mark_json(const MarkForm& f);
nlohmann::json source_json(const SourceForm& f);
nlohmann::json toc_json(const TocForm& f);

// The family's two source pages: "sourceManager" and "createSource" open here (none for another
// name); drawing either page makes its transitions in the dialog. True when the dialog closes.
std::optional<dialogs::RefsDialog> open_sources(std::string_view name);
bool source_pages(dialogs::DialogContext& ctx, dialogs::RefsDialog& d);

}  // namespace quirewell::interface::dialogs_refs

namespace quirewell::interface::dialogs_templates {

// Whether the application can show its own file dialog now (the host has file dialogs and none is
// open): the Templates dialog's "Attach…" and the Organizer's "Browse…" are enabled only then.
bool can_pick_template(const dialogs::DialogContext& ctx);

}  // namespace quirewell::interface::dialogs_templates

namespace quirewell::interface::dialogs_review {

struct CompareForm;

// A grid of two columns with `x` points between its columns and `y` between its rows; the rows
// are the toolkit's table rows.
class FamilyGrid {
public:
    FamilyGrid(const char* id, float x, float y);
    ~FamilyGrid();
    FamilyGrid(const FamilyGrid&) = delete;
    FamilyGrid& operator=(const FamilyGrid&) = delete;
    bool open() const { return open_; }

private:
    bool open_ = false;
};

// The forms as scripts read them.
nlohmann::json compare_json(const CompareForm& f);
nlohmann::json autocorrect_json(const AutoCorrectForm& f);
// The AutoCorrect dialog's body; true when the dialog closes.
bool autocorrect_ui(dialogs::DialogContext& ctx, AutoCorrectForm& f);

}  // namespace quirewell::interface::dialogs_review

namespace quirewell::interface::dialogs_layout {

struct ManualForm;
struct LanguageForm;

// The forms as scripts read them.
nlohmann::json manual_json(const ManualForm& f);
nlohmann::json language_json(const LanguageForm& f);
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
// The Field dialog's body is this wide, whatever it holds.
inline constexpr float kFieldBodyWidth = 620;

}  // namespace quirewell::interface::dialogs_insert
