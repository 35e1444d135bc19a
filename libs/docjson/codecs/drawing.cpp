// The readers and writers of floating placement, graphics (charts, SmartArt, embedded parts),
// shape effects and text effects.
#include "docjson/records.hpp"

namespace quirewell::docjson::detail {

QW_DOCJSON_APART_CODEC(d::para::Float)
QW_DOCJSON_APART_CODEC(d::graphic::Graphic)
QW_DOCJSON_APART_CODEC(d::effects::ShapeEffects)
QW_DOCJSON_APART_CODEC(d::wordart::TextEffects)
QW_DOCJSON_APART_CODEC(d::chart::ChartSpec)
QW_DOCJSON_APART_CODEC(d::smart_art::SmartArtSpec)
QW_DOCJSON_APART_CODEC(d::wrap::WrapPolygon)
QW_DOCJSON_APART_CODEC(d::wordart::TextWarp)

}  // namespace quirewell::docjson::detail
