/*
 * Turns a finished layout into text: a header with the width, ascent and descent, then the items,
 * then the caret slots, in the order the layout holds them. A visitor picks the form of an item's
 * line by its type; a screen-only wrapper is opened by recursion and adds no line of its own. The
 * string being built is the only state carried along.
 */
#include "layout/math/dump.hpp"

#include <cstdio>

namespace quirewell::layout::math {

namespace {

std::string num(float v) {
    char buf[32];
    // Negative zero compares equal to 0, so it prints as 0.00 and not as -0.00.
    std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(v) == 0 ? 0.0 : static_cast<double>(v));
    return buf;
}

std::string colour(const Rgb& c) {
    // Black gives no suffix, so a colour shows in a line only when it differs from black.
    if (c == Rgb{0, 0, 0}) return "";
    char buf[16];
    std::snprintf(buf, sizeof buf, " #%02x%02x%02x", c.r, c.g, c.b);
    return buf;
}

}  // namespace

std::string dump(const MathLayout& ml) {
    std::string out = "equation w=" + num(ml.width) + " a=" + num(ml.ascent) + " d=" + num(ml.descent) + "\n";
    // An item of the editing view only reads as the item it holds, marked "screen".
    auto item = [&](const MItem& it, bool screen, auto& self) -> void {
        std::visit(
            [&](const auto& x) {
                using T = std::decay_t<decltype(x)>;
                if constexpr (std::is_same_v<T, ScreenOnly>) {
                    // The lambda is handed itself because it cannot name itself in its own body;
                    // an empty wrapper prints nothing.
                    if (x.item) self(*x.item, true, self);
                    return;
                } else {
                    if constexpr (std::is_same_v<T, Glyphs>) {
                        out += "glyphs \"" + x.text + "\" " + num(x.size) + "pt";
                        for (const MGlyph& g : x.glyphs) out += " " + num(g.x) + "," + num(g.y);
                    } else if constexpr (std::is_same_v<T, Rect>) {
                        out += "rect " + num(x.x) + "," + num(x.y) + " " + num(x.w) + "x" + num(x.h);
                    } else {
                        out += "line " + num(x.x0) + "," + num(x.y0) + " " + num(x.x1) + "," + num(x.y1) +
                               " w=" + num(x.width) + (x.dotted ? " dotted" : "");
                    }
                    out += colour(x.color);
                    if (screen) out += " screen";
                    out += "\n";
                }
            },
            it);
    };
    for (const MItem& it : ml.items) item(it, false, item);
    for (const Slot& s : ml.slots) {
        // A path of (0, 1) and (2, 0) at offset 3 reads "slot [0.1 2.0] 3".
        out += "slot [";
        for (std::size_t i = 0; i < s.path.size(); ++i)
            out += (i ? " " : "") + std::to_string(s.path[i].first) + "." + std::to_string(s.path[i].second);
        out += "] " + std::to_string(s.off) + " x=" + num(s.x) + " y=" + num(s.y) + " a=" + num(s.a) +
               " d=" + num(s.d) + "\n";
    }
    return out;
}

}  // namespace quirewell::layout::math
