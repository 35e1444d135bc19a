// The readers and writers of a story's blocks (paragraphs and their runs, tables with their rows
// and cells), content controls and equations.
#include "docjson/records.hpp"

namespace quirewell::docjson::detail {

QW_DOCJSON_APART_CODEC(d::Block)
QW_DOCJSON_APART_CODEC(d::para::Paragraph)
QW_DOCJSON_APART_CODEC(d::table::Table)
QW_DOCJSON_APART_CODEC(d::control::ContentControl)
QW_DOCJSON_APART_CODEC(d::math::Math)
QW_DOCJSON_APART_CODEC(d::math::MNode)

}  // namespace quirewell::docjson::detail
