/*
 * Compiles the two conversions between records and in-memory JSON values for a fixed list of
 * types. The header only declares the templates, so a caller elsewhere links against the
 * instantiations made at the end here. Both templates hand straight over to the detail functions,
 * which do the conversion.
 */
#include "docjson/value.hpp"

#include "doc/drawing/shape_look.hpp"
#include "doc/drawing/wrap.hpp"
#include "docjson/position_codec.hpp"
#include "docjson/value_form_internal.hpp"

namespace quirewell::docjson {

template <class T>
nlohmann::json to_value(const T& record) {
    return detail::value_of(record);
}

// T appears only in the return type, so callers must name it, as in from_value<T>(value). A
// failure comes back in the expected, as record_of reports it.
template <class T>
std::expected<T, Error> from_value(const nlohmann::json& value) {
    return detail::record_of<T>(value);
}

// Instantiates both directions together, so a listed type can be written and read. The body ends
// in its own semicolon, which is why the uses below have none. The argument must hold no bare
// comma: a type such as std::pair<int, int> would be split into two macro arguments and needs an
// alias first.
#define QW_VALUE_FORM(T)                           \
    template nlohmann::json to_value<T>(const T&); \
    template std::expected<T, Error> from_value<T>(const nlohmann::json&);

namespace d = ::quirewell::doc;
// A type used with either template but absent from this list compiles and then fails to link. List
// each type once, also under another alias, since a second explicit instantiation definition is
// ill-formed.
QW_VALUE_FORM(d::para::Paragraph)
QW_VALUE_FORM(d::para::InlineObject)
QW_VALUE_FORM(d::para::Float)
QW_VALUE_FORM(d::para::Wrap)
QW_VALUE_FORM(d::para::ShapeKind)
QW_VALUE_FORM(d::para::AltText)
QW_VALUE_FORM(d::para::ShapeExtra)
QW_VALUE_FORM(d::props::CharProps)
QW_VALUE_FORM(d::props::ParaProps)
QW_VALUE_FORM(d::props::TableProps)
QW_VALUE_FORM(d::props::RowProps)
QW_VALUE_FORM(d::props::CellProps)
QW_VALUE_FORM(d::props::Border)
QW_VALUE_FORM(d::props::Borders)
QW_VALUE_FORM(d::props::TabStop)
QW_VALUE_FORM(std::vector<d::props::TabStop>)
QW_VALUE_FORM(d::props::LineSpacing)
QW_VALUE_FORM(d::props::NumRef)
QW_VALUE_FORM(d::props::TextFrame)
QW_VALUE_FORM(d::props::Rgb)
QW_VALUE_FORM(d::props::TextColor)
QW_VALUE_FORM(d::section::SectionProps)
QW_VALUE_FORM(d::section::Columns)
QW_VALUE_FORM(d::section::HeaderSet)
QW_VALUE_FORM(d::section::NoteProps)
QW_VALUE_FORM(d::math::Math)
QW_VALUE_FORM(d::math::MNode)
QW_VALUE_FORM(d::control::ContentControl)
QW_VALUE_FORM(d::graphic::Graphic)
QW_VALUE_FORM(d::effects::ShapeEffects)
QW_VALUE_FORM(d::wordart::TextEffects)
QW_VALUE_FORM(d::wordart::TextWarp)
QW_VALUE_FORM(d::chart::ChartSpec)
QW_VALUE_FORM(d::smart_art::SmartArtSpec)
QW_VALUE_FORM(d::freeform::Freeform)
QW_VALUE_FORM(d::wrap::WrapPolygon)
QW_VALUE_FORM(d::TextBody)
QW_VALUE_FORM(d::Source)
QW_VALUE_FORM(d::CustomProp)
QW_VALUE_FORM(d::CoreProps)
QW_VALUE_FORM(d::resolve::ResolvedChar)
QW_VALUE_FORM(d::resolve::ResolvedPara)
QW_VALUE_FORM(d::PartKind)
QW_VALUE_FORM(d::NumFormat)
QW_VALUE_FORM(d::StoryRef)
QW_VALUE_FORM(d::Path)
QW_VALUE_FORM(d::Pos)
QW_VALUE_FORM(d::math_edit::MathPos)
QW_VALUE_FORM(::quirewell::geom::Unit)
QW_VALUE_FORM(std::vector<float>)

}  // namespace quirewell::docjson
