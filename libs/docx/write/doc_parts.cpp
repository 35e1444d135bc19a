// The theme part and the core and extended document properties.
#include <algorithm>
#include <array>

#include "base/utf8.hpp"
#include "docx/common/names.hpp"
#include "docx/write/writer.hpp"

namespace quirewell::docx::write {

// Builds the whole theme from the settings. Only the name, the colours and the two Latin fonts
// vary; the format scheme is fixed.
std::string theme_xml(const doc::Settings& s) {
    // The order is that of the schema and also the index into the defaults and the settings'
    // themeColors, so moving a name would give colours to the wrong slots.
    static constexpr std::array<std::string_view, 12> slots{"dk1",     "lt1",     "dk2",     "lt2",
                                                            "accent1", "accent2", "accent3", "accent4",
                                                            "accent5", "accent6", "hlink",   "folHlink"};
    static constexpr std::array<std::uint32_t, 12> defaults{0x000000, 0xFFFFFF, 0x0E2841, 0xE8E8E8, 0x156082, 0xE97132,
                                                            0x196B24, 0x0F9ED5, 0xA02B93, 0x4EA72E, 0x467886, 0x96607D};
    // A view into the settings or a literal, used for the theme and for its three schemes alike.
    std::string_view name = s.themeName.empty() ? std::string_view("Tolvane") : std::string_view(s.themeName);
    W w;
    declaration(w);
    w.open("a:theme", {{"xmlns:a", names::ns_drawingml}, {"name", name}});
    w.open("a:themeElements");
    w.open("a:clrScheme", {{"name", name}});
    for (std::size_t i = 0; i < slots.size(); ++i) {
        // Splits 0xRRGGBB by shifting and cutting to a byte: 0x0E2841 gives 0x0E, 0x28 and 0x41.
        doc::props::Rgb c{static_cast<std::uint8_t>(defaults[i] >> 16), static_cast<std::uint8_t>(defaults[i] >> 8),
                          static_cast<std::uint8_t>(defaults[i])};
        // A short colour list replaces only the first slots and the rest keep their defaults;
        // entries past the twelfth are never read.
        if (i < s.themeColors.size()) c = s.themeColors[i];
        std::string el = "a:" + std::string(slots[i]);
        w.open(el).empty("a:srgbClr", {{"val", hex(c)}}).close(el);
    }
    w.close("a:clrScheme");
    w.open("a:fontScheme", {{"name", name}});
    for (auto [el, font] : {std::pair<std::string_view, std::string_view>{"a:majorFont", s.majorFont},
                            std::pair<std::string_view, std::string_view>{"a:minorFont", s.minorFont}}) {
        w.open(el);
        w.empty("a:latin", {{"typeface", font}});
        w.empty("a:ea", {{"typeface", ""}});
        w.empty("a:cs", {{"typeface", ""}});
        w.close(el);
    }
    w.close("a:fontScheme");
    w.open("a:fmtScheme", {{"name", name}});
    // "phClr" is the placeholder that takes the colour of whatever refers to the style, so these
    // fills follow each shape's own colour.
    constexpr std::string_view solid = "<a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>";
    // The schema asks for at least three entries in each of the four style lists, which is why
    // identical ones are repeated here and below.
    w.open("a:fillStyleLst").raw(solid).raw(solid).raw(solid).close("a:fillStyleLst");
    w.open("a:lnStyleLst");
    // Widths in EMU at 12,700 to the point: 0.5, 1 and 1.5 points.
    for (std::string_view width : {"6350", "12700", "19050"}) {
        w.open("a:ln", {{"w", width}, {"cap", "flat"}, {"cmpd", "sng"}, {"algn", "ctr"}});
        w.raw(solid).empty("a:prstDash", {{"val", "solid"}}).empty("a:miter", {{"lim", "800000"}});
        w.close("a:ln");
    }
    w.close("a:lnStyleLst");
    w.open("a:effectStyleLst");
    for (int i = 0; i < 3; ++i) w.open("a:effectStyle").empty("a:effectLst").close("a:effectStyle");
    w.close("a:effectStyleLst");
    w.open("a:bgFillStyleLst").raw(solid).raw(solid).raw(solid).close("a:bgFillStyleLst");
    w.close("a:fmtScheme");
    w.close("a:themeElements");
    w.empty("a:objectDefaults").empty("a:extraClrSchemeLst");
    w.close("a:theme");
    return w.take();
}

// Writes only the properties that have a value. Removing personal information drops the creator
// and the last editor; title, subject, keywords, description and category stay.
std::string core_xml(const doc::Document& d) {
    const doc::CoreProps& c = d.core;
    bool anon = d.settings.removePersonalInfo;
    W w;
    declaration(w);
    w.open("cp:coreProperties", {{"xmlns:cp", names::ns_core_props},
                                 {"xmlns:dc", names::ns_dc},
                                 {"xmlns:dcterms", names::ns_dcterms},
                                 {"xmlns:dcmitype", names::ns_dcmitype},
                                 {"xmlns:xsi", names::ns_xsi}});
    // An empty value or a false condition writes no element at all, rather than an empty one.
    auto text = [&](std::string_view el, const std::string& v, bool when = true) {
        if (when && !v.empty()) w.leaf(el, {}, v);
    };
    text("dc:title", c.title);
    text("dc:subject", c.subject);
    text("dc:creator", c.creator, !anon);
    text("cp:keywords", c.keywords);
    text("dc:description", c.description);
    text("cp:lastModifiedBy", c.lastModifiedBy, !anon);
    text("cp:category", c.category);
    // Zero stands for no revision number.
    if (c.revision != 0) w.leaf("cp:revision", {}, std::to_string(c.revision));
    // The package format requires this type on both dates. The text is written as stored, without
    // being checked or converted.
    if (!c.created.empty()) w.leaf("dcterms:created", {{"xsi:type", "dcterms:W3CDTF"}}, c.created);
    if (!c.modified.empty()) w.leaf("dcterms:modified", {{"xsi:type", "dcterms:W3CDTF"}}, c.modified);
    w.close("cp:coreProperties");
    return w.take();
}

// Writes the computed properties first, then those carried over from the document's kept property
// text, which holds one name, a tab and a value per line.
std::string app_xml(const doc::Document& d) {
    W w;
    declaration(w);
    w.open("Properties", {{"xmlns", names::ns_extended_props}, {"xmlns:vt", names::ns_vt}});
    w.leaf("Application", {}, "Velmarrow Dore");
    // Counts the body story alone; text in other stories is not included.
    w.leaf("Words", {}, std::to_string(d.story_zuva_count(doc::StoryRef::Body())));
    w.leaf("Paragraphs", {}, std::to_string(d.paragraph_count()));
    w.leaf("DocSecurity", {}, "0");
    if (auto it = d.passthrough.find("quirewell:app.kept"); it != d.passthrough.end()) {
        const auto& bytes = *it->second;
        // The kept bytes may hold anything, so they are made valid UTF-8 before they go into the
        // XML. The views taken below point into this string.
        std::string text =
            base::utf8::sanitize(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        // Names become element names unchanged, so only these are let through; a line with another
        // name is dropped.
        static constexpr std::array<std::string_view, 8> carried{"Template",      "Manager",          "Company",
                                                                 "HyperlinkBase", "ScaleCrop",        "LinksUpToDate",
                                                                 "SharedDoc",     "HyperlinksChanged"};
        std::size_t start = 0;
        // Stops after eight lines, one for each carried name. Blank and rejected lines count
        // towards the eight.
        for (int line = 0; line < 8 && start < text.size(); ++line) {
            std::size_t end = text.find('\n', start);
            bool last = end == std::string::npos;
            std::string_view l = std::string_view(text).substr(start, last ? std::string::npos : end - start);
            // A last line without a line break moves the start to the end of the text, which ends
            // the loop.
            start = last ? text.size() : end + 1;
            // Lines may end in CR LF: "ScaleCrop\tfalse\r" loses the CR, the tab is found at 9,
            // and the element ScaleCrop gets "false".
            if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
            std::size_t tab = l.find('\t');
            // A line without a tab has no value and is skipped.
            if (tab == std::string_view::npos) continue;
            std::string_view name = l.substr(0, tab);
            if (std::find(carried.begin(), carried.end(), name) == carried.end()) continue;
            // These two can identify people or their employer, so they go the same way as the
            // creator in core_xml.
            if (d.settings.removePersonalInfo && (name == "Manager" || name == "Company")) continue;
            // Everything after the first tab is the value, further tabs included.
            w.leaf(name, {}, l.substr(tab + 1));
        }
    }
    w.close("Properties");
    return w.take();
}

}  // namespace quirewell::docx::write
