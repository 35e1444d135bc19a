// The numbering part: list definitions, list instances, overrides and numbering-style links.
#include <algorithm>

#include "base/ascii.hpp"
#include "docx/common/embed.hpp"
#include "docx/common/units.hpp"
#include "docx/read/reader.hpp"

namespace quirewell::docx::read {

using doc::numbering::Level;

Level default_level(std::uint8_t) { return Level{}; }

namespace {

std::optional<std::uint32_t> clamped_int(std::optional<std::string_view> v) {
    if (!v) return std::nullopt;
    auto n = units::int_(*v);
    if (!n) return std::nullopt;
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(*n, 0, 4294967295));
}

std::optional<std::string> hex8(std::optional<std::string_view> v) {
    if (!v || v->size() != 8) return std::nullopt;
    std::string out;
    for (char c : *v) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
        out += base::ascii_upper(c);
    }
    return out;
}

}  // namespace

Level Reader::level(const El& lvl) {
    Level l = default_level(0);
    auto val = [](const El* e) { return e ? e->attr("w:val") : std::nullopt; };
    if (auto v = clamped_int(val(lvl.child("w:start")))) l.start = *v;
    if (auto v = val(lvl.child("w:numFmt"))) l.format = doc::NumFormat::from_ooxml(*v);
    if (const El* t = lvl.child("w:lvlText")) l.text = story::cut_chars(t->attr("w:val").value_or(""), 64);
    if (auto v = val(lvl.child("w:lvlJc"))) l.align = props::align(*v);
    if (const El* ppr = lvl.child("w:pPr")) {
        if (const El* ind = ppr->child("w:ind")) {
            auto left = units::tw(*ind, "w:left");
            if (!left) left = units::tw(*ind, "w:start");
            if (left) l.indent = *left;
            if (auto h = units::tw(*ind, "w:hanging"))
                l.hanging = *h;
            else if (auto f = units::tw(*ind, "w:firstLine"))
                l.hanging = -*f;
        }
        if (const El* tabs = ppr->child("w:tabs"))
            for (const El* t : tabs->children("w:tab"))
                if (t->attr("w:val") == std::optional<std::string_view>("num")) {
                    if (auto pos = units::tw(*t, "w:pos")) l.tab = std::clamp(*pos, -1584.0f, 1584.0f);
                    break;
                }
    }
    if (const El* rpr = lvl.child("w:rPr")) l.chr = memo.rpr(pc, *rpr);
    if (const El* s = lvl.child("w:suff")) {
        auto v = s->attr("w:val").value_or("");
        l.suffix = v == "nothing" ? doc::numbering::LevelSuffix::nothing
                   : v == "space" ? doc::numbering::LevelSuffix::space
                                  : doc::numbering::LevelSuffix::tab;
    }
    if (const El* g = lvl.child("w:isLgl")) l.legal = units::on_off(*g);
    if (const El* r = lvl.child("w:lvlRestart"))
        if (auto v = units::int_(r->attr("w:val").value_or(""))) {
            if (*v == 0)
                l.restart = false;
            else if (*v >= 1 && *v <= 9)
                l.restartAfter = static_cast<std::uint8_t>(*v);
        }
    if (auto v = val(lvl.child("w:pStyle")); v && !v->empty()) l.style = pc.style_id(*v);
    // Without the picture the label is the level's fallback text in a symbol font: a wrong glyph.
    if (auto v = clamped_int(val(lvl.child("w:lvlPicBulletId")))) l.picBullet = *v;
    return l;
}

void Reader::read_numbering() {
    auto name = part_of_type("http://schemas.openxmlformats.org/officeDocument/2006/relationships/numbering");
    if (!name) return;
    auto parsed = pkg.tree(*name);
    if (!parsed) return warn_unreadable("numbering", parsed.error());
    if (!*parsed) return;
    const El& root = **parsed;
    doc::numbering::Numbering out;
    std::vector<std::pair<std::uint32_t, std::string>> links;
    int count = 0;
    // Picture bullets: a VML picture ("v:imagedata") or a DrawingML one ("a:blip"). Read because
    // a level that shows one would otherwise draw its fallback symbol-font glyph instead.
    Rels rels = pkg.rels(*name);
    for (const El* b : root.children("w:numPicBullet")) {
        if (++count > 1000) break;
        auto id = clamped_int(b->attr("w:numPicBulletId"));
        if (!id) continue;
        doc::numbering::PicBullet pb;
        pb.id = *id;
        std::optional<std::string> media;
        if (const El* data = b->find("v:imagedata")) {
            if (auto rid = data->attr("r:id")) media = media_for(rels, *rid);
            if (const El* shape = b->find("v:shape")) {
                std::string_view style = shape->attr("style").value_or("");
                auto length = [&](std::string_view what) {
                    auto v = story::vml_style(style, what);
                    return v ? std::clamp(units::measure(*v, units::points).value_or(0), 0.0f, 1584.0f) : 0.0f;
                };
                pb.width = length("width");
                pb.height = length("height");
            }
        } else if (const El* blip = b->find("a:blip")) {
            if (auto rid = blip->attr("r:embed")) media = media_for(rels, *rid);
            if (const El* ext = b->find("wp:extent")) {
                auto emu = [&](std::string_view a) {
                    return std::clamp(units::measure(ext->attr(a).value_or(""), units::emus).value_or(0), 0.0f,
                                      1584.0f);
                };
                pb.width = emu("cx");
                pb.height = emu("cy");
            }
        }
        if (!media) continue;
        pb.media = std::move(*media);
        out.picBullets.push_back(std::move(pb));
    }
    count = 0;
    for (const El* a : root.children("w:abstractNum")) {
        if (++count > 10000) break;
        auto id = clamped_int(a->attr("w:abstractNumId"));
        if (!id) continue;
        doc::numbering::AbstractNum an;
        an.id = *id;
        for (std::uint8_t i = 0; i < 9; ++i) an.levels.push_back(default_level(i));
        for (const El* lvl : a->children("w:lvl")) {
            // Clamped as every integer of the part is: a negative number is level 0.
            std::uint32_t n = clamped_int(lvl->attr("w:ilvl")).value_or(0);
            if (n <= 8) an.levels[n] = level(*lvl);
        }
        if (const El* link = a->child("w:numStyleLink"))
            if (auto v = link->attr("w:val")) links.emplace_back(an.id, std::string(*v));
        if (const El* n = a->child("w:name"))
            if (auto v = n->attr("w:val")) an.name = std::string(*v);
        an.nsid = hex8(a->child("w:nsid") ? a->child("w:nsid")->attr("w:val") : std::nullopt);
        an.tmpl = hex8(a->child("w:tmpl") ? a->child("w:tmpl")->attr("w:val") : std::nullopt);
        if (const El* m = a->child("w:multiLevelType"))
            if (auto v = m->attr("w:val"); v && (*v == "singleLevel" || *v == "hybridMultilevel"))
                an.multi_level_type = std::string(*v);
        out.abstracts.push_back(std::move(an));
    }
    count = 0;
    for (const El* n : root.children("w:num")) {
        if (++count > 10000) break;
        auto id = clamped_int(n->attr("w:numId"));
        const El* aid_el = n->child("w:abstractNumId");
        auto aid = clamped_int(aid_el ? aid_el->attr("w:val") : std::nullopt);
        if (!id || !aid) continue;
        doc::numbering::Num num;
        num.id = *id;
        num.abstractId = *aid;
        int overrides = 0;
        for (const El* o : n->children("w:lvlOverride")) {
            if (++overrides > 9) break;
            std::int64_t lv = 0;
            if (auto v = o->attr("w:ilvl"))
                if (auto x = units::int_(*v)) lv = std::clamp<std::int64_t>(*x, 0, 8);
            auto l8 = static_cast<std::uint8_t>(lv);
            const El* lvl = o->child("w:lvl");
            const El* so = o->child("w:startOverride");
            if (auto v = clamped_int(so ? so->attr("w:val") : std::nullopt))
                num.startOverrides.emplace_back(l8, *v);
            else if (lvl)
                if (const El* st = lvl->child("w:start"))
                    if (auto v2 = clamped_int(st->attr("w:val"))) num.startOverrides.emplace_back(l8, *v2);
            if (lvl) num.levelOverrides.emplace_back(l8, level(*lvl));
        }
        out.nums.push_back(std::move(num));
    }
    for (const auto& [a, style_name] : links) {
        const doc::styles::Style* st = doc.styles.get(pc.style_id(style_name));
        if (!st || !st->para.numbering) continue;
        auto inst = std::find_if(out.nums.begin(), out.nums.end(),
                                 [&](const auto& n) { return n.id == st->para.numbering->num; });
        if (inst == out.nums.end() || inst->abstractId == a) continue;
        auto b = std::find_if(out.abstracts.begin(), out.abstracts.end(),
                              [&](const auto& d) { return d.id == inst->abstractId; });
        if (b == out.abstracts.end()) continue;
        auto levels = b->levels;
        auto target =
            std::find_if(out.abstracts.begin(), out.abstracts.end(), [&](const auto& d) { return d.id == a; });
        if (target != out.abstracts.end()) target->levels = std::move(levels);
    }
    doc.numbering = std::move(out);
}

}  // namespace quirewell::docx::read
