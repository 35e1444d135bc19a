// The DOCX writer on drawings: the input is the main document part of the package the drawing
// readers' target uses (a chart, a SmartArt diagram, a picture, an ink part and an embedded
// object under fixed relationship ids). Whatever document the reader makes of it is written;
// every written XML part must be well-formed and the written package must read again.
// Seeds: those of the drawing readers' target.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "docx/common/container.hpp"
#include "docx/read/read.hpp"
#include "docx/write/write.hpp"

#include "doc/model/document.hpp"
#include "drawing_package.hpp"

namespace fuzz_docx_drawing_write {

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const quirewell::docx::Package base = drawing_fuzz::base_package();
    quirewell::docx::Package p = base;
    p.parts["word/document.xml"] = std::string(reinterpret_cast<const char*>(data), size);
    auto doc = quirewell::docx::read::read_opened(p);
    if (!doc) return 0;
    auto entries = quirewell::docx::write::write_parts(*doc, quirewell::docx::Flavor::Document);
    if (!entries) std::abort();
    quirewell::docx::Package written;
    for (const auto& [name, bytes] : *entries) {
        bool xml = name.ends_with(".xml") || name.ends_with(".rels");
        if (xml && !quirewell::docx::parse_ns(bytes)) std::abort();
        written.parts[name] = bytes;
    }
    if (!quirewell::docx::read::read_opened(written)) std::abort();
    return 0;
}

}  // namespace fuzz_docx_drawing_write
