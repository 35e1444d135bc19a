// The readers and writers of the document root (its settings, parts, comments, revisions, sources
// and properties), the style sheet and numbering.
#include "docjson/records.hpp"

namespace quirewell::docjson::detail {

QW_DOCJSON_APART_CODEC(d::Document)
QW_DOCJSON_APART_CODEC(d::Comment)
QW_DOCJSON_APART_CODEC(d::Source)
QW_DOCJSON_APART_CODEC(d::CoreProps)
QW_DOCJSON_APART_CODEC(d::styles::StyleSheet)
QW_DOCJSON_APART_CODEC(d::styles::Style)
QW_DOCJSON_APART_CODEC(d::numbering::Numbering)
QW_DOCJSON_APART_CODEC(d::numbering::Level)

void Codec<d::styles::StyleList>::write(Writer& w, const d::styles::StyleList& v) { write_value(w, v.get()); }

void Codec<d::styles::StyleList>::read(Reader& r, d::styles::StyleList& v) {
    std::vector<d::styles::Style> list;
    read_value(r, list);
    v = std::move(list);
}

}  // namespace quirewell::docjson::detail
