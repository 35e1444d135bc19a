#pragma once
// What scripts read of the forms the dialog families hold: each family's JSON writer reads its
// forms through these, and the forms' own files define them.
#include <nlohmann/json.hpp>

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

}  // namespace quirewell::interface::dialogs_refs

namespace quirewell::interface::dialogs_review {

struct CompareForm;

nlohmann::json compare_json(const CompareForm& f);

}  // namespace quirewell::interface::dialogs_review

namespace quirewell::interface::dialogs_layout {

struct ManualForm;

nlohmann::json manual_json(const ManualForm& f);

}  // namespace quirewell::interface::dialogs_layout
