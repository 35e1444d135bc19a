// The preview cache against a host that counts its textures: pictures made once under their key,
// the budget of nine a frame, emptying past 400 pictures that destroys every texture it held,
// the styles key, the pixel sizes of a snippet (capped at 16,000 a side) and unmultiplying; and
// a snippet rendered with the document's own styles and with revision markup shown.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include <imgui.h>
#include <imgui_internal.h>

#include "base/siphash.hpp"
#include "doc/model/document.hpp"
#include "docjson/docjson.hpp"
#include "engine/layout_service.hpp"
#include "engine/services.hpp"
#include "engine/session.hpp"
#include "interface/host.hpp"
#include "interface/previews/preview_cache.hpp"
#include "texture_host.hpp"
#include "toolkit_context.hpp"

namespace quirewell::interface {
namespace {

using engine::Json;
using previews::Image;
using previews::Previews;

std::optional<Image> pixel() { return Image{1, 1, {1, 2, 3, 255}}; }

// The toolkit context in force with its frame count at `frame`.
ImGuiContext& at_frame(std::size_t frame) {
    ImGuiContext& context = *ImGui::GetCurrentContext();
    context.FrameCount = static_cast<int>(frame);
    return context;
}

TEST(Previews, APictureIsMadeOnceAndCachedPicturesCostNoBudget) {
    const ToolkitContext toolkit;
    TextureHost host;
    Previews cache(&host);
    int made = 0;
    auto make = [&] {
        ++made;
        return pixel();
    };
    const auto first = cache.get_or(at_frame(1), "style:1:Normal", make);
    ASSERT_TRUE(first);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(host.names[first->id], "style:1:Normal") << "the texture is named by its key";
    for (int i = 0; i < 8; ++i) ASSERT_TRUE(cache.get_or(at_frame(1), "k" + std::to_string(i), make));
    EXPECT_FALSE(cache.get_or(at_frame(1), "tenth", make)) << "nine pictures a frame";
    EXPECT_EQ(host.repaints, 1) << "and a repaint to go on";
    const auto again = cache.get_or(at_frame(1), "style:1:Normal", make);
    ASSERT_TRUE(again) << "a cached picture even with the budget spent";
    EXPECT_EQ(again->id, first->id);
    EXPECT_TRUE(cache.get_or(at_frame(2), "tenth", make)) << "the next frame makes it";
    EXPECT_EQ(made, 10);
}

TEST(Previews, AFailedPictureSpendsItsBudgetAndIsTriedAgain) {
    const ToolkitContext toolkit;
    TextureHost host;
    Previews cache(&host);
    for (int i = 0; i < 9; ++i) EXPECT_FALSE(cache.get_or(at_frame(1), "bad", [] { return std::optional<Image>(); }));
    EXPECT_FALSE(cache.get_or(at_frame(1), "good", pixel)) << "the failures spent the frame's budget";
    EXPECT_EQ(cache.size(), 0u);
    EXPECT_FALSE(cache.get_or(at_frame(2), "short", [] {
        return std::optional<Image>(Image{2, 2, {0, 0, 0, 0}});
    })) << "a picture whose bytes do not match its size is refused";
    EXPECT_TRUE(host.textures.empty());
}

// Emptying the cache destroys the textures it held once the frame is over: after 1,000 pictures
// at most 401 are alive.
TEST(Previews, EmptyingDestroysEveryTextureItHeld) {
    const ToolkitContext toolkit;
    TextureHost host;
    {
        Previews cache(&host);
        for (int i = 0; i < 1000; ++i) ASSERT_TRUE(cache.get_or(at_frame(i), "p" + std::to_string(i), pixel)) << i;
        EXPECT_EQ(host.textures.size(), cache.size());
        EXPECT_LE(host.textures.size(), Previews::kMaxEntries + 1);
        EXPECT_EQ(cache.size(), 1000u % (Previews::kMaxEntries + 1));
    }
    EXPECT_TRUE(host.textures.empty()) << "a dropped cache leaves no texture behind";
    EXPECT_EQ(host.unknown_destroyed, 0) << "and destroys none twice";

    // 400 pictures are kept with one more; with 401 the next empties the cache and stays alone.
    Previews cache(&host);
    for (std::size_t i = 0; i < Previews::kMaxEntries; ++i)
        ASSERT_TRUE(cache.get_or(at_frame(i), "q" + std::to_string(i), pixel));
    ASSERT_TRUE(cache.get_or(at_frame(9998), "the 401st", pixel));
    EXPECT_EQ(cache.size(), 401u);
    ASSERT_TRUE(cache.get_or(at_frame(9999), "one more", pixel));
    EXPECT_EQ(cache.size(), 1u);
    EXPECT_EQ(host.textures.size(), 402u) << "pictures drawn earlier in the frame keep their textures";
    ASSERT_TRUE(cache.get_or(at_frame(10000), "one more", pixel));
    EXPECT_EQ(host.textures.size(), 1u) << "the next frame destroys them";
}

TEST(Previews, TheStylesKeyFollowsStylesAndThemeColoursOnly) {
    Previews cache(nullptr);
    engine::Session s(doc::Document::from_text("one"));
    std::uint64_t token = s.edit_generation;
    const uint64_t key = cache.styles_key(s.doc, token);
    auto text = docjson::style_key_text(s.doc);
    ASSERT_TRUE(text);
    EXPECT_EQ(key, base::siphash13({}, *text + '\xFF')) << "the hash of the text and the closing byte";

    ASSERT_TRUE(s.run("text.insert", Json{{"text", "more words "}}));
    ASSERT_NE(s.edit_generation, token);
    token = s.edit_generation;
    EXPECT_EQ(cache.styles_key(s.doc, token), key) << "a body edit keeps the key";

    s.doc.settings.themeColors[4].r ^= 1;
    EXPECT_EQ(cache.styles_key(s.doc, token), key) << "the same edit counter gives the kept key";
    const uint64_t colour = cache.styles_key(s.doc, ++token);
    EXPECT_NE(colour, key) << "a theme colour";

    s.doc.styles.defaultChr.size = 13;
    const uint64_t defaults = cache.styles_key(s.doc, ++token);
    EXPECT_NE(defaults, colour) << "the document defaults";

    ASSERT_TRUE(s.run("select.all", Json::object()));
    ASSERT_TRUE(s.run("styles.create", Json{{"name", "Mine"}}));
    EXPECT_NE(cache.styles_key(s.doc, s.edit_generation), defaults) << "a new style";

    doc::Document other = doc::Document::from_text("another body");
    other.styles = s.doc.styles;
    other.settings.themeColors = s.doc.settings.themeColors;
    Previews fresh(nullptr);
    EXPECT_EQ(fresh.styles_key(other, 1), cache.styles_key(s.doc, s.edit_generation))
        << "equal styles and colours, equal keys, from the first call of a session";
}

// A key worked out where the file was read stands for the document opened, even when the new
// session's edit counter is the one the key before was kept for; it stands for that sheet only.
TEST(Previews, AnAdoptedStylesKeyStandsForItsOwnSheetOnly) {
    Previews cache(nullptr);
    engine::Session before(doc::Document::from_text("one"));
    const uint64_t old_key = cache.styles_key(before.doc, 5);
    doc::Document opened = doc::Document::from_text("two");
    opened.styles.defaultChr.size = 15;
    const uint64_t key = previews::styles_key_of(opened);
    ASSERT_NE(key, old_key);
    Previews fresh(nullptr);
    EXPECT_EQ(key, fresh.styles_key(opened, 1)) << "the key the cache works out itself";

    cache.adopt_styles_key(opened, key);
    EXPECT_EQ(cache.styles_key(opened, 5), key) << "the counter of the key before does not keep it";
    opened.styles.defaultChr.size = 16;
    const uint64_t changed = cache.styles_key(opened, 6);
    EXPECT_NE(changed, key);
    EXPECT_EQ(changed, previews::styles_key_of(opened));
}

TEST(SnippetPictures, SizesAreCeiledScaledAndCapped) {
    using previews::snippet_pixels;
    EXPECT_EQ(snippet_pixels(220, 30, 1, 2), (std::pair<uint32_t, uint32_t>{444, 62}));
    for (float bad : {0.0f, -2.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
        EXPECT_EQ(snippet_pixels(220, 30, 1, bad), (std::pair<uint32_t, uint32_t>{222, 31})) << bad;
    EXPECT_EQ(snippet_pixels(16000, 16000, 0, 1), (std::pair<uint32_t, uint32_t>{16000, 16000}));
    EXPECT_EQ(snippet_pixels(9000, 15999.5f, 0, 2), (std::pair<uint32_t, uint32_t>{16000, 16000}));
    EXPECT_EQ(snippet_pixels(7000, 7000, 1, 1), (std::pair<uint32_t, uint32_t>{7002, 7001}));
    EXPECT_EQ(snippet_pixels(1e30f, 10, 0, 1e30f).first, previews::kMaxPreviewSide);
    EXPECT_EQ(snippet_pixels(-50, -50, 0, 1), (std::pair<uint32_t, uint32_t>{1, 1}));
}

TEST(SnippetPictures, UnmultiplyingRoundsAndKeepsOpaqueAndClearPixels) {
    std::vector<uint8_t> rgba = {64, 0, 128, 128, 10, 20, 30, 255, 5, 5, 5, 0, 200, 0, 0, 100};
    previews::unpremultiply(rgba);
    EXPECT_EQ(rgba, (std::vector<uint8_t>{128, 0, 255, 128, 10, 20, 30, 255, 5, 5, 5, 0, 255, 0, 0, 100}));
}

TEST(SnippetPictures, ASnippetIsRenderedWithTheDocumentsStyles) {
    engine::Session s(doc::Document::from_text("x"));
    engine::Services services;
    services.layout = engine::page_layout_service();
    s.set_services(std::move(services));
    const auto normal = previews::snippet(s, "Normal", "AaBbCc", false, 220, 30, 2, 1);
    ASSERT_TRUE(normal);
    EXPECT_EQ(normal->width, 444u);
    EXPECT_EQ(normal->height, 62u);
    ASSERT_EQ(normal->rgba.size(), std::size_t{444} * 62 * 4);
    const auto heading = previews::snippet(s, "Heading1", "AaBbCc", false, 220, 30, 2, 1);
    ASSERT_TRUE(heading);
    EXPECT_NE(heading->rgba, normal->rgba) << "the style shows";
    std::size_t inked = 0;
    for (std::size_t i = 0; i < normal->rgba.size(); i += 4) inked += normal->rgba[i] < 128;
    EXPECT_GT(inked, 20u) << "the text is drawn";
}

// The sample is drawn with revision markup shown, as on the page: text marked deleted in a
// sample block is struck through, not left out.
TEST(SnippetPictures, ASnippetShowsTrackedDeletions) {
    // A session without services of its own: the preview is laid out by the page layout.
    engine::Session s(doc::Document::from_text("x"));
    // Pixels clearly off the white paper, in whatever colour the markup gives the text.
    auto inked = [](const Image& image) {
        std::size_t n = 0;
        for (std::size_t i = 0; i < image.rgba.size(); i += 4)
            n += std::min({image.rgba[i], image.rgba[i + 1], image.rgba[i + 2]}) < 160;
        return n;
    };
    for (const bool deleted : {false, true}) {
        doc::props::CharProps props;
        if (deleted) props.del = 1;
        std::vector<doc::Block> blocks;
        blocks.emplace_back(doc::para::Paragraph::with_text("Struck words", props));
        const auto image = previews::snippet_blocks(s.doc, std::move(blocks), false, 220, 30, 2, 1);
        ASSERT_TRUE(image) << deleted;
        EXPECT_GT(inked(*image), 20u) << (deleted ? "the deleted text is drawn" : "the text is drawn");
    }
}

}  // namespace
}  // namespace quirewell::interface
