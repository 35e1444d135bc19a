// Helpers over DrawingML and markup-compatibility elements shared by the drawing readers.
#include <algorithm>
#include <cctype>
#include <cmath>

#include "base/white_space.hpp"
#include "charts/drawingml/shape_style.hpp"
#include "doc/drawing/shape_look.hpp"
#include "docx/common/names.hpp"
#include "docx/common/text_util.hpp"
#include "docx/common/units.hpp"
#include "docx/read/reader.hpp"

namespace quirewell::docx::read::story {

namespace {

bool requires_ok(std::optional<std::string_view> req) {
    static constexpr std::string_view known[] = {"v",   "wps", "wpg",  "wpc",   "wpi",    "w14",    "w15",
                                                 "w16", "a14", "wp14", "w16se", "w16cid", "w16cex", "w16sdtdh"};
    if (!req) return true;
    for (std::string_view tok : base::white_space_words(*req))
        if (std::find(std::begin(known), std::end(known), tok) == std::end(known)) return false;
    return true;
}

float angle_of(std::optional<std::string_view> v) {
    if (!v) return 0;
    auto n = units::int_(*v);
    if (!n) return 0;
    std::int64_t r = *n % 21600000;
    if (r < 0) r += 21600000;
    return static_cast<float>(static_cast<double>(r) / 60000.0);
}

float emu_of(const El& el, std::string_view name) {
    auto v = el.attr(name);
    if (!v) return 0;
    return units::measure(*v, units::emus).value_or(0);
}

}  // namespace

bool drawing_on_off(std::optional<std::string_view> v) {
    if (!v) return false;
    return !(*v == "false" || *v == "off" || *v == "0");
}

const El* children_of_choice(const El& alternate) {
    for (const El* c : alternate.children("mc:Choice"))
        if (requires_ok(c->attr("Requires"))) return c;
    if (const El* f = alternate.child("mc:Fallback")) return f;
    return alternate.child("mc:Choice");
}

Spin xfrm_spin(const El* el) {
    Spin s;
    if (!el) return s;
    if (el->name != "w14:xfrm" && el->name != "a:xfrm") {
        el = el->child("a:xfrm");
        if (!el) return s;
    }
    float rot = angle_of(el->attr("rot"));
    rot = std::fmod(rot, 360.0f);
    if (!(rot >= 0 && rot < 360)) rot = 0;
    s.rot = rot;
    s.flipH = drawing_on_off(el->attr("flipH"));
    s.flipV = drawing_on_off(el->attr("flipV"));
    return s;
}

NvAlt nv_alt(const El* el) {
    NvAlt out;
    if (!el) return out;
    std::string title = cut_chars(el->attr("title").value_or(""), 10000);
    auto descr = el->attr("descr");
    out.descr = descr && !descr->empty() ? cut_chars(*descr, 10000) : title;
    out.alt.title = std::move(title);
    if (const El* ext_lst = el->child("a:extLst"))
        for (const El* ext : ext_lst->children("a:ext")) {
            if (!ascii_iequals(ext->attr("uri").value_or(""), "{C183D7F6-B498-43B3-948B-1728B52AA6E4}")) continue;
            // Every extension with this uri counts, not only the first.
            for (const El* d : ext->els())
                if (d->local() == "decorative") {
                    auto v = d->attr("val");
                    if (v && drawing_on_off(v)) out.alt.decorative = true;
                }
        }
    return out;
}

EffectColor effect_color(const El& effect) {
    EffectColor out;
    for (const El* c : effect.els()) {
        const std::string_view n = c->name;
        if (n == "a:srgbClr")
            out.color = doc::props::Rgb::parse(c->attr("val").value_or(""));
        else if (n == "a:sysClr")
            out.color = doc::props::Rgb::parse(c->attr("lastClr").value_or(""));
        else if (n == "a:prstClr") {
            const std::string_view v = c->attr("val").value_or("");
            if (v == "black")
                out.color = doc::props::Rgb{0, 0, 0};
            else if (v == "white")
                out.color = doc::props::Rgb{255, 255, 255};
            else if (v == "gray" || v == "grey")
                out.color = doc::props::Rgb{128, 128, 128};
        } else if (n != "a:schemeClr" && n != "a:scrgbClr" && n != "a:hslClr")
            continue;
        float alpha = 100;
        if (const El* a = c->child("a:alpha"))
            if (auto v = units::int_(a->attr("val").value_or("")))
                alpha = static_cast<float>(std::clamp<std::int64_t>(*v, 0, 100000)) / 1000.0f;
        out.transparency = 100 - alpha;
        return out;
    }
    return out;
}

doc::effects::ShapeEffects effect_list(const El& list) {
    doc::effects::ShapeEffects fx;
    if (const El* s = list.child("a:outerShdw")) {
        doc::effects::Shadow sh;
        auto c = effect_color(*s);
        sh.color = c.color.value_or(doc::props::Rgb{0, 0, 0});
        sh.transparency = c.transparency;
        sh.angle = angle_of(s->attr("dir"));
        auto rws = s->attr("rotWithShape");
        sh.rotWithShape = rws ? drawing_on_off(rws) : true;
        sh.blur = emu_of(*s, "blurRad");
        sh.distance = emu_of(*s, "dist");
        fx.shadow = sh;
    }
    if (const El* g = list.child("a:glow")) {
        doc::effects::Glow gl;
        auto c = effect_color(*g);
        gl.color = c.color.value_or(doc::props::Rgb{21, 96, 130});
        gl.transparency = c.transparency;
        gl.size = emu_of(*g, "rad");
        fx.glow = gl;
    }
    if (const El* e = list.child("a:softEdge")) fx.softEdge = emu_of(*e, "rad");
    return fx.sanitized();
}

}  // namespace quirewell::docx::read::story
