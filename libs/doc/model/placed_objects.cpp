#include "doc/model/placed_objects.hpp"

#include <string>

#include "doc/text/chars.hpp"

namespace quirewell::doc::para {

std::vector<PlacedObject> placed_objects(const Paragraph& p) {
    std::vector<PlacedObject> out;
    // Without objects the text is not searched: a paragraph may hold megabytes.
    if (p.objects.empty()) return out;
    std::size_t k = 0;
    for (std::size_t at = p.text.find(chars::kObject); at != std::string::npos && k < p.objects.size();
         at = p.text.find(chars::kObject, at + chars::kObjectLen))
        out.push_back({at, &p.objects[k++]});
    return out;
}

}  // namespace quirewell::doc::para
