#pragma once
// The face of the package layer towards the file layer for the two single-file XML forms: the
// flat package and the 2003 XML document.
#include <string_view>

#include "doc/forward.hpp"
#include "docx/common/error.hpp"

namespace quirewell::docx {

// The document of a whole single-file XML document. The form is recognised by the root element;
// either form becomes a package held in memory, which the DOCX reader reads like any package.
// Files over 1 GiB are refused; XML of neither form fails with "not a Dore XML document".
DocxResult<doc::Document> read_xml(std::string_view bytes);

namespace flat {
// The document of a flat single-file package.
DocxResult<doc::Document> read(std::string_view bytes);
}  // namespace flat

}  // namespace quirewell::docx
