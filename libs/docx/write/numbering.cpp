// The numbering part: abstract lists with their levels, then list instances with their
// overrides.
#include <algorithm>
#include <array>
#include <cmath>
#include <set>

#include "docx/common/names.hpp"
#include "docx/write/embed.hpp"
#include "docx/write/writer.hpp"

namespace quirewell::docx::write {

namespace numbering = doc::numbering;

namespace {

// The picture frame type that VML pictures refer to.
constexpr std::string_view kPictureShapeType =
    "<v:shapetype id=\"_x0000_t75\" coordsize=\"21600,21600\" o:spt=\"75\" o:preferrelative=\"t\" "
    "path=\"m@4@5l@4@11@9@11@9@5xe\" filled=\"f\" stroked=\"f\"><v:stroke joinstyle=\"miter\"/><v:formulas>"
    "<v:f eqn=\"if lineDrawn pixelLineWidth 0\"/><v:f eqn=\"sum @0 1 0\"/><v:f eqn=\"sum 0 0 @1\"/>"
    "<v:f eqn=\"prod @2 1 2\"/><v:f eqn=\"prod @3 21600 pixelWidth\"/><v:f eqn=\"prod @3 21600 pixelHeight\"/>"
    "<v:f eqn=\"sum @0 0 1\"/><v:f eqn=\"prod @6 1 2\"/><v:f eqn=\"prod @7 21600 pixelWidth\"/>"
    "<v:f eqn=\"sum @8 21600 0\"/><v:f eqn=\"prod @7 21600 pixelHeight\"/><v:f eqn=\"sum @10 21600 0\"/>"
    "</v:formulas><v:path o:extrusionok=\"f\" gradientshapeok=\"t\" o:connecttype=\"rect\"/>"
    "<o:lock v:ext=\"edit\" aspectratio=\"t\"/></v:shapetype>";

}  // namespace

// Serves both the levels of an abstract list and the level overrides of a list instance. The child
// elements stand in the order the WordprocessingML schema fixes for w:lvl, so a new one has to go
// in at its schema position and not simply at the end.
void write_level(W& w, unsigned index, const numbering::Level& level) {
    Attrs attrs{{"w:ilvl", std::to_string(index)}};
    w.open("w:lvl", attrs);
    w.val("w:start", std::to_string(level.start));
    w.val("w:numFmt", level.format.ooxml());
    // Zero means the level never restarts. A restartAfter outside 1 to 9 writes no element, which
    // leaves the reader's default restart in force.
    if (!level.restart)
        w.val("w:lvlRestart", "0");
    else if (level.restartAfter && *level.restartAfter >= 1 && *level.restartAfter <= 9)
        w.val("w:lvlRestart", std::to_string(*level.restartAfter));
    if (level.style) w.val("w:pStyle", *level.style);
    if (level.legal) w.empty("w:isLgl");
    if (level.suffix == numbering::LevelSuffix::space) w.val("w:suff", "space");
    if (level.suffix == numbering::LevelSuffix::nothing) w.val("w:suff", "nothing");
    w.val("w:lvlText", level.text);
    if (level.picBullet) w.val("w:lvlPicBulletId", std::to_string(*level.picBullet));
    static constexpr std::array<std::string_view, 5> jc{"left", "center", "right", "both", "distribute"};
    // The remainder keeps the index inside the table: an align value of 5 would wrap to "left" and
    // not read past the end.
    w.val("w:lvlJc", jc[static_cast<std::size_t>(level.align) % jc.size()]);
    w.open("w:pPr");
    // A tab that is NaN or infinite is dropped altogether, unlike the indents below, which fall
    // back to 0.
    if (level.tab && std::isfinite(*level.tab)) {
        w.open("w:tabs");
        w.empty("w:tab", {{"w:val", "num"}, {"w:pos", twips_text(*level.tab, -1584, 1584)}});
        w.close("w:tabs");
    }
    // A length that is not a finite number is written as 0.
    const float indent = std::isfinite(level.indent) ? level.indent : 0.0f;
    const float hanging = std::isfinite(level.hanging) ? level.hanging : 0.0f;
    // The sign picks the attribute, since neither one is written with a negative value: hanging 18
    // gives w:hanging from 18, while hanging -18 gives w:firstLine from 18.
    if (hanging >= 0)
        w.empty("w:ind",
                {{"w:left", twips_text(indent, -14'400, 14'400)}, {"w:hanging", twips_text(hanging, 0, 14'400)}});
    else
        w.empty("w:ind",
                {{"w:left", twips_text(indent, -14'400, 14'400)}, {"w:firstLine", twips_text(-hanging, 0, 14'400)}});
    w.close("w:pPr");
    hooks::rpr(w, level.chr);
    w.close("w:lvl");
}

// Without a writer there are no media names to point at, so picture bullets are skipped and the
// local relationships stay empty; dropping them loses nothing.
std::string numbering_xml(const numbering::Numbering& n) {
    PartRels rels;
    return numbering_xml(n, nullptr, rels);
}

// Picture bullets come first, then abstract lists, then instances, as the schema orders them. The
// caller must file rels with the part, because the r:id values written here resolve only through
// it.
std::string numbering_xml(const numbering::Numbering& n, Writer* writer, PartRels& rels) {
    W w;
    declaration(w);
    w.open("w:numbering", body_ns());
    // Picture bullets as VML pictures, the form every reader of bullets knows. Left out, a re-saved
    // list shows its level's fallback symbol, a wrong glyph, where the file showed a picture.
    bool shape_type = false;
    for (std::size_t i = 0; i < n.picBullets.size(); ++i) {
        const numbering::PicBullet& b = n.picBullets[i];
        if (!writer) break;
        auto file = writer->media_files.find(b.media);
        // A bullet whose image has no file name is left out, since its relationship would have no
        // target.
        if (file == writer->media_files.end()) continue;
        // write_parts stores media only if marked as used or shared, so this mark must be set
        // before it reaches its media loop; otherwise the relationship could point at an image
        // that was not stored.
        writer->used_media.insert(b.media);
        std::string rid = rels.add(names::rel_image, "media/" + file->second);
        w.open("w:numPicBullet", {{"w:numPicBulletId", std::to_string(b.id)}});
        w.open("w:pict");
        // The shape type is written once, inside the first bullet that is actually output, and
        // later shapes refer to it by its id.
        if (!shape_type) {
            w.raw(kPictureShapeType);
            shape_type = true;
        }
        // A width or height that is zero, negative or NaN fails the comparison and becomes 9
        // points.
        std::string style = "width:" + embed::pt(b.width > 0 ? b.width : 9) +
                            "pt;height:" + embed::pt(b.height > 0 ? b.height : 9) + "pt";
        // Shape ids count up from 1025, so bullet id 3 gives "_x0000_i1028".
        w.open("v:shape", {{"id", "_x0000_i" + std::to_string(1025 + b.id % 100000)},
                           {"type", "#_x0000_t75"},
                           {"style", style},
                           {"o:bullet", "t"}});
        w.empty("v:imagedata", {{"r:id", rid}, {"o:title", ""}});
        w.close("v:shape");
        w.close("w:pict");
        w.close("w:numPicBullet");
    }
    std::set<std::string, std::less<>> nsids;
    for (const numbering::AbstractNum& a : n.abstracts) {
        w.open("w:abstractNum", {{"w:abstractNumId", std::to_string(a.id)}});
        // An nsid is written only for the first abstract list that carries it; a later list with
        // the same value goes out without one, so the values in the part stay unique.
        if (a.nsid && nsids.insert(*a.nsid).second) w.val("w:nsid", *a.nsid);
        // A stored type wins. Otherwise the level count decides: zero or one level gives
        // "singleLevel", two or more give "multilevel".
        if (a.multi_level_type)
            w.val("w:multiLevelType", *a.multi_level_type);
        else
            w.val("w:multiLevelType", a.levels.size() < 2 ? "singleLevel" : "multilevel");
        if (a.tmpl) w.val("w:tmpl", *a.tmpl);
        if (a.name) w.val("w:name", *a.name);
        // The format knows nine levels, 0 to 8, so further ones are not written.
        for (std::size_t i = 0; i < a.levels.size() && i < 9; ++i)
            write_level(w, static_cast<unsigned>(i), a.levels[i]);
        w.close("w:abstractNum");
    }
    for (const numbering::Num& num : n.nums) {
        w.open("w:num", {{"w:numId", std::to_string(num.id)}});
        w.val("w:abstractNumId", std::to_string(num.abstractId));
        // Walking the levels and not the stored overrides gives ascending output with at most one
        // w:lvlOverride per level, whatever the stored order or duplicates.
        for (unsigned i = 0; i < 9; ++i) {
            // Levels above 8 count as 8, and the first match wins: with start overrides stored for
            // levels 12 and 8, in that order, the one for 12 is written at level 8.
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
            // A start override and a replaced level for the same index share one element, with the
            // start first as the schema requires.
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
