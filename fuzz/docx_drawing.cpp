// The drawing readers: the input is the main document part of a package that also holds a chart,
// a SmartArt diagram with its drawing, a picture and an ink part under fixed relationship ids
// (rChart, rData, rLayout, rDrawing, rImage, rInk, rOle), so that drawings of every kind reach
// parts they can resolve. Any bytes either give a document or fail cleanly.
// Seeds: the main parts of the fixtures test_text_box.docx and test_charts.docx (apache/tika,
// Apache-2.0) and SmartArt.docx (dotnet/Open-XML-SDK, MIT), their relationship ids renamed to
// the ones above, and a small hand-made part with one drawing of each kind.
#include <cstddef>
#include <cstdint>
#include <string>

#include "docx/common/container.hpp"
#include "docx/read/read.hpp"

#include "doc/model/document.hpp"
#include "drawing_package.hpp"

namespace fuzz_docx_drawing {

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const quirewell::docx::Package base = drawing_fuzz::base_package();
    quirewell::docx::Package p = base;
    p.parts["word/document.xml"] = std::string(reinterpret_cast<const char*>(data), size);
    auto doc = quirewell::docx::read::read_opened(p);
    if (doc) (void)doc->paragraph_count();
    return 0;
}

}  // namespace fuzz_docx_drawing
