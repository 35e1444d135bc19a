// The readers and writers of character, paragraph, table, row, cell and section properties (with
// borders, tab stops and text frames) and of the resolved character and paragraph formatting.
#include "docjson/records.hpp"

namespace quirewell::docjson::detail {

QW_DOCJSON_APART_CODEC(d::props::CharProps)
QW_DOCJSON_APART_CODEC(d::props::ParaProps)
QW_DOCJSON_APART_CODEC(d::props::TextFrame)
QW_DOCJSON_APART_CODEC(d::props::Border)
QW_DOCJSON_APART_CODEC(d::props::Borders)
QW_DOCJSON_APART_CODEC(d::props::TabStop)
QW_DOCJSON_APART_CODEC(d::props::TableProps)
QW_DOCJSON_APART_CODEC(d::props::RowProps)
QW_DOCJSON_APART_CODEC(d::props::CellProps)
QW_DOCJSON_APART_CODEC(d::section::SectionProps)
QW_DOCJSON_APART_CODEC(d::resolve::ResolvedChar)
QW_DOCJSON_APART_CODEC(d::resolve::ResolvedPara)

}  // namespace quirewell::docjson::detail
