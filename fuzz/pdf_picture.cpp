// Pictures written into a PDF: any bytes stored as a document's picture become an image (JPEG
// passed through, other pictures decoded), metafile vectors or the placeholder on a page, with a
// crop and under a rotation, and the file is finished without reading outside the bytes.
#include <cstddef>
#include <cstdint>
#include <set>
#include <vector>

#include "doc/model/document.hpp"
#include "pdf/exporter.hpp"
#include "pdf/writer/writer.hpp"
#include "picture_input.hpp"

namespace fuzz_pdf_picture {

using namespace quirewell;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    doc::Document document;
    const layout::display::DrawList draws = fuzzing::picture_draws(document, data, size);
    pdf::PdfOptions options;
    std::set<uint32_t> outlined;
    pdf::Exporter ex{document, nullptr, options, outlined};
    pdf::writer::Document out({.tagged = size % 3 == 0, .compress = true});
    pdf::writer::Surface& s = out.start_page(48, 40);
    for (const auto& d : draws) ex.draw(s, d);
    out.finish_page();
    auto bytes = out.finish();
    if (bytes && !bytes->starts_with("%PDF-")) __builtin_trap();
    return 0;
}

}  // namespace fuzz_pdf_picture
