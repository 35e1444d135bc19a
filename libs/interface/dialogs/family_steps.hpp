#pragma once
// Steps the dialog families' own code takes through the files of their forms: what scripts read
// of each form the families hold, the references family's source pages, and whether the
// templates family can ask for a file.
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "interface/dialogs/context.hpp"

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

nlohmann::json compare_json(const CompareForm& f);

}  // namespace quirewell::interface::dialogs_review

namespace quirewell::interface::dialogs_layout {

struct ManualForm;

nlohmann::json manual_json(const ManualForm& f);

}  // namespace quirewell::interface::dialogs_layout
