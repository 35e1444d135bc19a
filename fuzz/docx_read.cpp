// The whole DOCX reader: any bytes either give a document or fail cleanly, within the reader's
// depth and count limits. The same bytes go to the single-file XML entry as well, so that
// flat packages reach the part readers with their XML mutated directly (a ZIP package's
// checksums turn away most mutations of its parts). What was read goes on into the interchange
// flow that every lightweight writer and the copy start from.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "doc/model/document.hpp"
#include "docx/forms/xml_entry.hpp"
#include "docx/read/read.hpp"
#include "formats/hub/flow.hpp"

namespace fuzz_docx_read {

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (auto doc = quirewell::docx::read::read(bytes)) (void)quirewell::formats::model::flow_of(*doc, true, true, true);
    if (auto doc = quirewell::docx::read_xml(bytes)) (void)quirewell::formats::model::flow_of(*doc, true, true, true);
    return 0;
}

}  // namespace fuzz_docx_read
