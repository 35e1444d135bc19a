#pragma once
// The XML tree, the XML writer and the ZIP package under the short names the word-processing
// layer uses for them.
#include "docx/common/error.hpp"
#include "xml/tree.hpp"
#include "xml/write.hpp"
#include "zip/package.hpp"

namespace quirewell::docx {

using xml::Attr;
using xml::Attrs;
using xml::AttrView;
using xml::Bindings;
using xml::body_ns;
using xml::El;
using xml::esc;
using xml::Node;
using xml::parse_ns;
using xml::push_text;
using xml::requirement_prefix;
using xml::utf16_to_utf8;
using xml::W;

using zip::ContentTypes;
using zip::Package;
using zip::PartList;
using zip::PartMap;
using zip::Rel;
using zip::rel_is;
using zip::relative;
using zip::Rels;
using zip::safe_part_name;
using zip::zip_entries;

}  // namespace quirewell::docx
