// The colour tokens read well: the text colours of each set listed below, on the fills they are
// painted on, meet the WCAG AA contrast for body text (4.5:1), by relative luminance from sRGB.
// Disabled text is left out, as WCAG leaves it out.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "interface/chrome/theme.hpp"
#include "token_sets.hpp"

namespace quirewell::interface {
namespace {

using theme::Rgba;
using theme::Tokens;

double linear(uint8_t channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(Rgba c) { return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b); }

double contrast(Rgba a, Rgba b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A premultiplied colour laid over an opaque one.
Rgba over(Rgba top, Rgba under) {
    auto ch = [&](uint8_t t, uint8_t u) { return static_cast<uint8_t>(std::lround(t + u * (255.0 - top.a) / 255.0)); };
    return {ch(top.r, under.r), ch(top.g, under.g), ch(top.b, under.b), 255};
}

struct Pair {
    const char* where;
    Rgba text, fill;
};

// The text colours of a set on the fills they are painted on.
std::vector<Pair> pairs(const Tokens& t) {
    return {
        {"text on panels", t.text, t.panel},
        {"text on windows and dialogs", t.text, t.window},
        {"text in fields", t.text, t.field},
        {"text on the title bar", t.text, t.title_bar},
        {"text on the status bar", t.text, t.status_bar},
        {"text on a hovered control", t.text, t.hover},
        {"text on a pressed control", t.text, t.pressed},
        {"text on a selected item", t.text, t.accent_soft},
        {"text on striped rows", t.text, t.faint},
        {"text on the workspace", t.text, t.workspace},
        {"selected text in a field", t.text, over(t.selection, t.field)},
        {"secondary text on panels", t.text_muted, t.panel},
        {"secondary text on windows", t.text_muted, t.window},
        {"secondary text in fields", t.text_muted, t.field},
        {"secondary text on the title bar", t.text_muted, t.title_bar},
        {"secondary text on the status bar", t.text_muted, t.status_bar},
        {"secondary text on a hovered control", t.text_muted, t.hover},
        {"ribbon group titles", t.group_label, t.panel},
        {"status bar messages", t.accent_strong, t.status_bar},
        {"the chosen ribbon tab", t.accent_strong, t.title_bar},
        {"links on windows", t.accent_strong, t.window},
        {"header and footer labels", t.accent_strong, t.accent_soft},
        {"accent links on the File view", t.accent, t.panel},
        {"primary buttons and key tips", t.on_accent, t.accent},
        {"hovered primary buttons", t.on_accent, t.accent_strong},
        {"error lines in dialogs", t.red, t.window},
        {"error lines on panels", t.red, t.panel},
        {"ruler numbers over the text column", t.ruler_tick, t.ruler},
        {"File view navigation", theme::kNavigationText, theme::kNavigationFill},
    };
}

TEST(ThemeContrast, EveryTextColourReadsOnItsFillInBothSets) {
    for (const Tokens sets[] = {light_tokens(), dark_tokens()}; const Tokens* set : {&sets[0], &sets[1]}) {
        for (const Pair& p : pairs(*set)) {
            EXPECT_GE(contrast(p.text, p.fill), 4.5)
                << (set->dark ? "dark: " : "light: ") << p.where << " has a contrast of " << contrast(p.text, p.fill);
        }
    }
}

// The measure itself, on the figures WCAG gives: black on white 21:1, a colour on itself 1:1,
// and mid grey #777777 on white just under 4.5:1.
TEST(ThemeContrast, LuminanceFollowsSrgb) {
    EXPECT_NEAR(contrast({0, 0, 0, 255}, {255, 255, 255, 255}), 21.0, 1e-9);
    EXPECT_NEAR(contrast({0x3B, 0x5B, 0xDB, 255}, {0x3B, 0x5B, 0xDB, 255}), 1.0, 1e-9);
    EXPECT_NEAR(contrast({0x77, 0x77, 0x77, 255}, {255, 255, 255, 255}), 4.48, 0.01);
    EXPECT_EQ(over({0, 0, 0, 0}, {10, 20, 30, 255}), (Rgba{10, 20, 30, 255}));
    EXPECT_EQ(over({0x11, 0x1A, 0x3E, 0x48}, {255, 255, 255, 255}), (Rgba{0xC8, 0xD1, 0xF5, 255}));
}

}  // namespace
}  // namespace quirewell::interface
