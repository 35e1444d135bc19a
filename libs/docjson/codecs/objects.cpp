// The readers and writers of the inline objects (pictures, shapes, groups, fields, marks, equations,
// ruby, opaque markup), a shape's text body, extra settings and free-form drawing.
#include "docjson/records.hpp"

namespace quirewell::docjson::detail {

QW_DOCJSON_APART_CODEC(d::para::InlineObject)
QW_DOCJSON_APART_CODEC(d::TextBody)
QW_DOCJSON_APART_CODEC(d::para::ShapeExtra)
QW_DOCJSON_APART_CODEC(d::freeform::Freeform)

}  // namespace quirewell::docjson::detail
