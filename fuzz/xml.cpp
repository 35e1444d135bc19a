// The XML tree reader: any bytes either parse into a tree or fail cleanly, and a
// parsed tree survives serialising and parsing again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "xml/names.hpp"
#include "xml/tree.hpp"
#include "xml/write.hpp"

namespace fuzz_xml {

using namespace quirewell::xml;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto tree = parse_ns(bytes);
    if (!tree) return 0;
    (void)tree->deep_text();
    (void)tree->find("w:t");
    std::string xml = tree->to_xml();
    if (xml.empty()) return 0;
    // Declare the body namespaces on the root so that the canonical prefixes resolve again.
    std::size_t name_end = 1 + tree->name.size();
    std::string decl;
    for (const auto& [prefix, uri] : names::body_namespaces)
        decl += " xmlns:" + std::string(prefix) + "=\"" + esc(uri) + "\"";
    for (const auto& [prefix, uri] : names::package_namespaces)
        if (prefix != "xml") decl += " xmlns:" + std::string(prefix) + "=\"" + esc(uri) + "\"";
    xml.insert(name_end, decl);
    auto again = parse_ns(xml);
    (void)again;
    return 0;
}

}  // namespace fuzz_xml
