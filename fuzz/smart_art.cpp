// SmartArt parts both ways. The input is read as a drawing part and drawn in a few boxes, and as
// a data part whose editable description, when one is found, must write back to an equal part.
// It is also turned into a description (one item per line, the leading spaces of a line giving
// its level, the first byte choosing layout and colours) whose every part must be well-formed
// and whose data part must give the same description back.
// Seeds: the drawing part of Strict01.docx and a data part of SmartArt.docx (dotnet/Open-XML-SDK,
// MIT), parts this program writes, and hand-made outlines.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "charts/diagram/diagram.hpp"
#include "charts/smart_art/smart_art.hpp"
#include "xml/tree.hpp"

namespace fuzz_smart_art {

namespace {

namespace sa = quirewell::charts::smart_art;
using quirewell::xml::parse_ns;

void check(bool ok) {
    if (!ok) std::abort();
}

sa::SmartArtSpec spec_from(std::string_view bytes) {
    sa::SmartArtSpec art;
    if (!bytes.empty()) {
        const auto b = static_cast<unsigned char>(bytes[0]);
        art.layout = static_cast<sa::SmartArtLayout>(b % 8);
        art.colors = static_cast<sa::SmartArtColors>((b / 8) % 7);
        bytes.remove_prefix(1);
    }
    while (!bytes.empty() && art.items.size() < 150) {
        auto end = bytes.find('\n');
        std::string_view line = bytes.substr(0, end);
        bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
        std::size_t level = 0;
        while (level < line.size() && line[level] == ' ') ++level;
        art.items.push_back(
            {std::string(line.substr(level)), static_cast<std::uint8_t>(std::min<std::size_t>(level, 255))});
    }
    return art;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::vector<quirewell::doc::props::Rgb> theme;
    const quirewell::charts::diagram::PictureResolver none = [](std::string_view) {
        return std::optional<std::string>();
    };
    if (auto root = parse_ns(bytes)) {
        for (auto [w, h] : {std::pair{300.0f, 200.0f}, std::pair{0.0f, 25.0f}, std::pair{5000.0f, 3.0f}})
            (void)quirewell::charts::diagram::diagram_items(*root, theme, none, w, h);
        if (auto art = sa::spec_of(*root)) check(*art == sa::SmartArtSpec(*art).sanitized());
    }
    if (size > 4096) return 0;
    const sa::SmartArtSpec art = spec_from(bytes).sanitized();
    auto data_root = parse_ns(sa::data_xml(art, "rId1"));
    check(data_root.has_value());
    // Only U+FFFE and U+FFFF survive cleaning yet cannot be written; without them the description
    // comes back exactly.
    bool carried = true;
    for (const auto& item : art.items)
        if (item.text.find("\xEF\xBF\xBE") != std::string::npos || item.text.find("\xEF\xBF\xBF") != std::string::npos)
            carried = false;
    auto back = sa::spec_of(*data_root);
    if (carried) check(back && *back == art);
    if (back) {
        check(back->layout == art.layout && back->colors == art.colors && back->items.size() == art.items.size());
        for (std::size_t i = 0; i < art.items.size(); ++i) check(back->items[i].level == art.items[i].level);
    }
    check(parse_ns(sa::drawing_xml(art, 400, 300)).has_value());
    check(parse_ns(sa::layout_xml(art.layout)).has_value());
    check(parse_ns(sa::colors_xml(art.colors)).has_value());
    (void)sa::smart_art_items(art, theme, 120, 80);
    return 0;
}

}  // namespace fuzz_smart_art
