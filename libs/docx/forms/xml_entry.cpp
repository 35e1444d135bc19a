/*
 * Turns the bytes of a single-file XML document into a document: the sniffed form selects a
 * conversion to an in-memory package, which then goes to the DOCX reader.
 */
#include "docx/forms/xml_entry.hpp"

#include <fmt/core.h>

#include "base/try.hpp"
#include "doc/model/document.hpp"
#include "docx/forms/flat.hpp"
#include "docx/forms/forms_internal.hpp"
#include "docx/forms/wordml2003.hpp"
#include "docx/read/read.hpp"

namespace quirewell::docx {

namespace {
constexpr std::size_t kMaxXmlFile = 1'073'741'824;
}  // namespace

DocxResult<doc::Document> flat::read(std::string_view bytes) { return read::read_opened(QW_TRY(read_package(bytes))); }

DocxResult<doc::Document> read_xml(std::string_view bytes) {
    // The size is checked before sniffing, so an oversized input is refused without being looked
    // at; exactly 1'073'741'824 bytes still passes.
    if (bytes.size() > kMaxXmlFile)
        return std::unexpected(DocxError::limit(fmt::format("XML file of {} bytes", bytes.size())));
    switch (flat::sniff_xml(bytes)) {
    case flat::XmlKind::Flat:
        return flat::read(bytes);
    case flat::XmlKind::Zuva2003:
        return read::read_opened(QW_TRY(wordml2003::convert(bytes)));
    case flat::XmlKind::Neither:
        break;
    }
    return std::unexpected(DocxError::not_zuva_xml());
}

}  // namespace quirewell::docx
