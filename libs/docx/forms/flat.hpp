#pragma once
// The flat single-file package: one XML document whose root pkg:package holds one pkg:part per
// package part, with its XML inline (pkg:xmlData) or its bytes in Base64 (pkg:binaryData).
#include <string>
#include <string_view>

#include "doc/forward.hpp"
#include "docx/common/error.hpp"
#include "docx/common/forward.hpp"

namespace quirewell::docx::flat {

enum class XmlKind { Flat, Zuva2003, Neither };

// Which single-file XML form the bytes hold, judged by their first element. Never fails.
XmlKind sniff_xml(std::string_view bytes);

// The flat package of a document: the parts a saved plain .docx would hold, each wrapped in
// writing order (XML parts inline, the others in Base64; "[Content_Types].xml" supplies the
// content types and is not written as a part; parts whose names `safe_part_name` refuses are left
// out). The only error is one passed on from the package writer.
DocxResult<std::string> write(const doc::Document& document);

}  // namespace quirewell::docx::flat
