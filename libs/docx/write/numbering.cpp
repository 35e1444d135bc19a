// The numbering part: abstract lists with their levels, then list instances with their
// overrides.
#include <algorithm>
#include <array>
#include <cmath>
#include <set>

#include "docx/write/writer.hpp"

namespace quirewell::docx::write {

namespace numbering = doc::numbering;

void write_level(W& w, unsigned index, const numbering::Level& level) {
    w.open("w:lvl", {{"w:ilvl", std::to_string(index)}});
    w.val("w:start", std::to_string(level.start));
    w.val("w:numFmt", level.format.ooxml());
    if (!level.restart)
        w.val("w:lvlRestart", "0");
    else if (level.restartAfter && *level.restartAfter >= 1 && *level.restartAfter <= 9)
        w.val("w:lvlRestart", std::to_string(*level.restartAfter));
    if (level.style) w.val("w:pStyle", *level.style);
    if (level.legal) w.empty("w:isLgl");
    if (level.suffix == numbering::LevelSuffix::space) w.val("w:suff", "space");
    if (level.suffix == numbering::LevelSuffix::nothing) w.val("w:suff", "nothing");
    w.val("w:lvlText", level.text);
    static constexpr std::array<std::string_view, 5> jc{"left", "center", "right", "both", "distribute"};
    w.val("w:lvlJc", jc[static_cast<std::size_t>(level.align) % jc.size()]);
    w.open("w:pPr");
    if (level.tab && std::isfinite(*level.tab)) {
        w.open("w:tabs");
        w.empty("w:tab", {{"w:val", "num"}, {"w:pos", twips_text(*level.tab, -1584, 1584)}});
        w.close("w:tabs");
    }
    float hanging = std::isfinite(level.hanging) ? level.hanging : 0.0f;
    if (hanging >= 0)
        w.empty("w:ind",
                {{"w:left", twips_text(level.indent, -14'400, 14'400)}, {"w:hanging", twips_text(hanging, 0, 14'400)}});
    else
        w.empty("w:ind", {{"w:left", twips_text(level.indent, -14'400, 14'400)},
                          {"w:firstLine", twips_text(-hanging, 0, 14'400)}});
    w.close("w:pPr");
    hooks::rpr(w, level.chr);
    w.close("w:lvl");
}

std::string numbering_xml(const numbering::Numbering& n) {
    W w;
    declaration(w);
    w.open("w:numbering", body_ns());
    std::set<std::string, std::less<>> nsids;
    for (const numbering::AbstractNum& a : n.abstracts) {
        w.open("w:abstractNum", {{"w:abstractNumId", std::to_string(a.id)}});
        if (a.nsid && nsids.insert(*a.nsid).second) w.val("w:nsid", *a.nsid);
        if (a.multi_level_type)
            w.val("w:multiLevelType", *a.multi_level_type);
        else
            w.val("w:multiLevelType", a.levels.size() < 2 ? "singleLevel" : "multilevel");
        if (a.tmpl) w.val("w:tmpl", *a.tmpl);
        if (a.name) w.val("w:name", *a.name);
        for (std::size_t i = 0; i < a.levels.size() && i < 9; ++i)
            write_level(w, static_cast<unsigned>(i), a.levels[i]);
        w.close("w:abstractNum");
    }
    for (const numbering::Num& num : n.nums) {
        w.open("w:num", {{"w:numId", std::to_string(num.id)}});
        w.val("w:abstractNumId", std::to_string(num.abstractId));
        for (unsigned i = 0; i < 9; ++i) {
            auto idx = [](std::uint8_t l) { return std::min<unsigned>(l, 8); };
            const std::pair<std::uint8_t, std::uint32_t>* start = nullptr;
            for (const auto& e : num.startOverrides)
                if (idx(e.first) == i) {
                    start = &e;
                    break;
                }
            const std::pair<std::uint8_t, numbering::Level>* level = nullptr;
            for (const auto& e : num.levelOverrides)
                if (idx(e.first) == i) {
                    level = &e;
                    break;
                }
            if (!start && !level) continue;
            w.open("w:lvlOverride", {{"w:ilvl", std::to_string(i)}});
            if (start) w.val("w:startOverride", std::to_string(start->second));
            if (level) write_level(w, i, level->second);
            w.close("w:lvlOverride");
        }
        w.close("w:num");
    }
    w.close("w:numbering");
    return w.take();
}

}  // namespace quirewell::docx::write
