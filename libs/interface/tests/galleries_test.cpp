// The rendered galleries driven through the toolkit without a window, on a host that keeps its
// textures: the quick-style list and the strip's paging, tiles that show the document's own
// styles and apply them, a hanging first line and an aligned or spaced sample drawn from the
// tile's top left, style sets rendered in a scratch session, table-style tiles, and hovering that leaves the document alone.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include <imgui.h>

#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "engine/layout_service.hpp"
#include "engine/services.hpp"
#include "engine/session.hpp"
#include "gallery_frames.hpp"
#include "interface/app.hpp"
#include "interface/previews/galleries.hpp"
#include "interface/previews/galleries_internal.hpp"
#include "interface/previews/preview_cache.hpp"
#include "interface/widgets/memory.hpp"

namespace quirewell::interface {
namespace {

using engine::Json;

// The first column of the picture with ink (a channel below 128), or its width when none.
std::uint32_t first_inked_column(const previews::Image& image) {
    // Columns are the outer loop, so the first dark pixel found has the smallest x. Pixels are
    // four bytes each, row by row, and only the first channel is read, which is enough for dark
    // text on a light ground.
    for (std::uint32_t x = 0; x < image.width; ++x)
        for (std::uint32_t y = 0; y < image.height; ++y)
            if (image.rgba[(std::size_t{y} * image.width + x) * 4] < 128) return x;
    // One past the last column, so a blank picture cannot pass for one with ink at the left edge.
    return image.width;
}

// The first row of the picture with ink, or its height when none.
std::uint32_t first_inked_row(const previews::Image& image) {
    // Here rows are the outer loop, so the topmost ink is found whatever its column.
    for (std::uint32_t y = 0; y < image.height; ++y)
        for (std::uint32_t x = 0; x < image.width; ++x)
            if (image.rgba[(std::size_t{y} * image.width + x) * 4] < 128) return y;
    return image.height;
}

TEST(GalleryStrip, PagingClampsToTheListAndMovesBySix) {
    using previews::detail::strip_down, previews::detail::strip_first, previews::detail::strip_up;
    // Each entry holds the stored first index, the number of items and the index to use. A stored
    // 20 in a list of 14 falls back to the last item, 13, and an empty list gives 0.
    const std::tuple<std::size_t, std::size_t, std::size_t> firsts[] = {
        {12, 14, 12}, {20, 14, 13}, {0, 0, 0}, {5, 0, 0}};
    for (const auto& [stored, count, want] : firsts) EXPECT_EQ(strip_first(stored, count), want) << stored;
    // The indices are unsigned, so going up six from 4 has to stop at 0 instead of wrapping round.
    EXPECT_EQ(strip_up(4), 0u);
    EXPECT_EQ(strip_up(10), 4u);
    // 10 + 6 = 16 is past the end and stops at 13. With no items the answer is 0, as count - 1
    // would wrap.
    EXPECT_EQ(strip_down(10, 14), 13u);
    EXPECT_EQ(strip_down(0, 14), 6u);
    EXPECT_EQ(strip_down(0, 0), 0u);
}

TEST(GalleryStrip, OnlyVisibleQuickStylesAreListedByPriorityThenName) {
    // Starting from an empty sheet keeps built-in styles out of the expected list.
    doc::styles::StyleSheet sheet = doc::styles::StyleSheet::empty();
    const auto add = [&](std::string id, doc::styles::StyleKind kind, std::optional<std::uint32_t> priority, bool quick,
                         bool hidden) {
        doc::styles::Style s;
        s.id = id;
        s.name = id;
        s.kind = kind;
        s.priority = priority;
        s.quick = quick;
        s.hidden = hidden;
        sheet.upsert(std::move(s));
    };
    using K = doc::styles::StyleKind;
    // Zed is added before Alpha with the same priority, so only sorting by name can put Alpha
    // first. The style without a priority has to land between 98 and 100. The last three have
    // priority 1 and would lead the list if the hidden, table or not-quick test let them through.
    add("Zed", K::paragraph, 98, true, false);
    add("NoPriority", K::character, std::nullopt, true, false);
    add("Late", K::paragraph, 100, true, false);
    add("Alpha", K::paragraph, 98, true, false);
    add("Hidden", K::paragraph, 1, true, true);
    add("Tabular", K::table, 1, true, false);
    add("NotQuick", K::paragraph, 1, false, false);
    std::vector<std::string> ids;
    for (const auto& item : previews::detail::quick_styles(sheet)) ids.push_back(item.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"Alpha", "Zed", "NoPriority", "Late"}));
}

TEST(GalleryPictures, AHangingFirstLineStartsAtTheTilesLeftEdge) {
    auto s = laid_out_session("x");
    for (const auto& [name, first] : {std::pair{"Hanging", -18.0f}, std::pair{"Indented", 36.0f}}) {
        ASSERT_TRUE(s->run("styles.create", Json{{"name", name}}));
        ASSERT_TRUE(
            s->run("styles.modify", Json{{"style", name}, {"para", Json{{"indentLeft", 36}, {"indentFirst", first}}}}))
            << name;
    }
    const auto hanging = previews::snippet(*s, "Hanging", "MMMM", false, 220, 30, 1, 1);
    const auto indented = previews::snippet(*s, "Indented", "MMMM", false, 220, 30, 1, 1);
    ASSERT_TRUE(hanging && indented);
    EXPECT_LE(first_inked_column(*hanging), 4u) << "the left indent of 18 makes up for the hanging 18";
    EXPECT_GE(first_inked_column(*indented), 36u) << "a first-line indent is kept, the style's left indent is not";
    // Were the left indent of 36 kept as well, the ink would start near 72. The upper bound rules
    // that out.
    EXPECT_LT(first_inked_column(*indented), 44u);
}

// The strip shows a tile's top left 68 × 32 points of a 220 × 30 point sample: a centred,
// right-aligned or right-to-left style starts its sample at the left edge as Normal does, and a
// style with space before it at the top, or the tile is blank or shows the tops of the letters.
TEST(GalleryPictures, AnAlignedSpacedOrRightToLeftStyleStartsAtTheTilesTopLeft) {
    auto s = laid_out_session("x");
    // Each style changes a single paragraph property, so a failure points at the one that moved
    // the sample.
    const std::pair<const char*, Json> styles[] = {
        {"Centred", Json{{"align", "center"}}},    {"Righted", Json{{"align", "right"}}},
        {"Spread", Json{{"align", "distribute"}}}, {"RightToLeft", Json{{"bidi", true}}},
        {"Spaced", Json{{"spaceBefore", 24}}},     {"SpacedInLines", Json{{"spaceBeforeLines", 2}}}};
    // Normal is the yardstick: comparing with it cancels the small gaps the font itself leaves
    // beside and above the letters.
    const auto normal = previews::snippet(*s, "Normal", "MMMM", false, 220, 30, 1, 1);
    ASSERT_TRUE(normal);
    for (const auto& [name, para] : styles) {
        SCOPED_TRACE(name);
        // The style has to exist before it can be modified, and it is addressed by the name it was
        // created with.
        ASSERT_TRUE(s->run("styles.create", Json{{"name", name}}));
        ASSERT_TRUE(s->run("styles.modify", Json{{"style", name}, {"para", para}}));
        const auto tile = previews::snippet(*s, name, "MMMM", false, 220, 30, 1, 1);
        ASSERT_TRUE(tile);
        EXPECT_EQ(first_inked_column(*tile), first_inked_column(*normal));
        EXPECT_EQ(first_inked_row(*tile), first_inked_row(*normal));
    }
}

TEST(GalleryPictures, SamplesShowNoProofingMarks) {
    auto s = laid_out_session("x");
    // The second word is one no dictionary should hold, so proofing would have a reason to mark
    // it.
    const auto sample = previews::snippet(*s, "Normal", "AaBbCcDd Qzxvk", false, 220, 30, 2, 1);
    ASSERT_TRUE(sample);
    std::size_t red = 0;
    // One step is one pixel. A pixel counts as red only when the first channel is high and the
    // next two are low, so black, white and grey text pixels are left out.
    for (std::size_t i = 0; i < sample->rgba.size(); i += 4)
        red += sample->rgba[i] > 180 && sample->rgba[i + 1] < 100 && sample->rgba[i + 2] < 100;
    EXPECT_EQ(red, 0u) << "no squiggle under words the dictionary lacks";
}

// Draws into a window 200 points high, which limits how many table-style tiles are in view. The
// helper picks out the controls with one id in the order they were drawn, which separates the
// tiles from the strip's arrows.
class Galleries : public GalleryFrames {
protected:
    Galleries() : GalleryFrames(200) {}
    static std::vector<std::string> labels(const std::vector<ZuvaApp::RibbonControl>& drawn, std::string_view id) {
        std::vector<std::string> out;
        for (const auto& c : drawn)
            if (c.id == id) out.push_back(c.label);
        return out;
    }
};

TEST_F(Galleries, TheStripShowsSixRenderedStylesMarksTheCurrentOneAndPages) {
    // Asked afresh on every call, so the strip drawn after a click sees the style that click
    // applied.
    const auto state = [&] { return app.session->run("format.state", Json::object()).value(); };
    const auto draw = [&] { previews::style_gallery(app, state()); };
    std::vector<std::string> all;
    for (const auto& item : previews::detail::quick_styles(app.session->doc.styles)) all.push_back(item.id);
    // The paging check below reads the seventh style, so the list has to reach beyond the first
    // page of six.
    ASSERT_GT(all.size(), 7u);
    const auto drawn = frame(draw);
    const auto tiles = labels(drawn, "para.style");
    EXPECT_EQ(tiles, std::vector<std::string>(all.begin(), all.begin() + 6));
    // Runs over all the controls, arrows included: Normal's tile is checked and nothing else is.
    for (const auto& c : drawn) EXPECT_EQ(c.checked, c.id == "para.style" && c.label == "Normal") << c.label;
    EXPECT_EQ(host.textures.size(), 6u) << "every tile a picture";
    // Each picture is the rendering of the style's sample, as the snippet renders it.
    const auto normal = previews::snippet(*app.session, "Normal", "AaBbCcDd", false, 220, 30, 1, 1);
    ASSERT_TRUE(normal);
    bool found = false;
    // Textures are not tied to style names here, so the picture is looked for by its bytes among
    // all of them.
    for (const auto& [id, t] : host.textures) found = found || t.rgba == normal->rgba;
    EXPECT_TRUE(found) << "the Normal tile holds the page renderer's picture";

    frame(draw);
    EXPECT_EQ(host.textures.size(), 6u) << "a second frame renders nothing again";

    // Hovering a tile changes nothing; clicking applies its style.
    const uint64_t before = app.session->edit_generation;
    // The tiles are drawn before the arrows, so index 1 is the second style's tile. Its place
    // stays valid because the strip does not scroll until the arrow is clicked.
    const ScreenRect second = drawn[1].rect;
    frame(draw, [&](ImGuiIO& io) { io.MousePos = ImVec2(second.x + 5, second.y + 5); });
    // A second frame with the pointer at rest also covers a hover that takes effect only one frame
    // after the pointer arrives.
    frame(draw, [&](ImGuiIO& io) { io.MousePos = ImVec2(second.x + 5, second.y + 5); });
    EXPECT_EQ(app.session->edit_generation, before);
    EXPECT_TRUE(app.session->undo_stack.empty());
    click(draw, second);
    EXPECT_EQ(state()["style"], all[1]);
    // The click's own frames may have been drawn with the old state, so the mark is read from a
    // new frame.
    const auto marked = frame(draw);
    EXPECT_TRUE(marked[1].checked);

    // The down arrow pages by six.
    ScreenRect down{};
    for (const auto& c : marked)
        if (c.label == "chevronDown") down = c.rect;
    click(draw, down);
    const auto paged = labels(frame(draw), "para.style");
    ASSERT_FALSE(paged.empty());
    // The first index goes from 0 to 6, so the seventh style now leads the strip.
    EXPECT_EQ(paged.front(), all[6]);
}

TEST_F(Galleries, StyleSetTilesAreRenderedInAScratchSessionAndAClickAppliesTheSet) {
    const auto draw = [&] { previews::style_set_gallery(app); };
    const uint64_t before = app.session->edit_generation;
    const auto drawn = frame(draw);
    // The order matters further down: index 5, centered, is used both to compare pictures and to
    // click.
    EXPECT_EQ(labels(drawn, "design.styleSet"),
              (std::vector<std::string>{"default", "basic", "lines", "shaded", "casual", "centered", "minimalist"}));
    // Seven tiles of 56 × 66 side by side, one point apart: the 398 points of the Design tab's box.
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        SCOPED_TRACE(drawn[i].label);
        EXPECT_FLOAT_EQ(drawn[i].rect.x, drawn[0].rect.x + 57.0f * float(i));
        EXPECT_FLOAT_EQ(drawn[i].rect.y, drawn[0].rect.y);
        EXPECT_FLOAT_EQ(drawn[i].rect.w, 56);
        EXPECT_FLOAT_EQ(drawn[i].rect.h, 66);
    }
    ASSERT_EQ(host.textures.size(), 7u);
    std::vector<std::vector<uint8_t>> pictures;
    // The pictures are taken in the order the host lists its textures, and the comparison below
    // reads that as the order of the tiles.
    for (const auto& [id, t] : host.textures) pictures.push_back(t.rgba);
    EXPECT_NE(pictures[0], pictures[5]) << "default and centered differ";
    EXPECT_EQ(app.session->edit_generation, before) << "rendering leaves the document alone";
    click(draw, drawn[5].rect);
    // A click takes three frames and a set can touch many styles, yet a single undo entry must
    // come out of it.
    EXPECT_EQ(app.session->undo_stack.size(), 1u) << "centered was applied once";
}

TEST_F(Galleries, TableStyleTilesShowTheDocumentsTableStylesAndApplyOne) {
    // The click at the end needs a table in the document to give its style to.
    ASSERT_TRUE(app.session->run("insert.table", Json{{"rows", 2}, {"cols", 2}}));
    const auto draw = [&] { previews::table_style_gallery(app); };
    const auto drawn = frame(draw);
    const auto tiles = labels(drawn, "table.style");  // those in view
    ASSERT_GE(tiles.size(), 2u);
    // Counts what the gallery can offer, table styles that are not hidden. This may be more than
    // the tiles in view.
    std::size_t styles = 0;
    for (const auto& st : app.session->doc.styles.styles)
        styles += st.kind == doc::styles::StyleKind::table && !st.hidden;
    ASSERT_GE(styles, tiles.size());
    EXPECT_EQ(host.textures.size(), std::min<std::size_t>(styles, 9)) << "nine a frame";
    const std::size_t made = host.textures.size();
    // The edit comes while tiles may still be missing. With 12 styles, the first frame makes 9 and
    // the next only the other 3, giving 12; pictures dropped by the edit would be made again and
    // bring the count to 18.
    app.session->run("text.insert", Json{{"text", "x"}}).value();
    frame(draw);
    EXPECT_EQ(host.textures.size(), std::min<std::size_t>(styles, 2 * made))
        << "an edit of the text keeps the pictures; only the missing ones are made";
    const std::string wanted = tiles[1];
    ScreenRect second{};
    // The tile's place is found by its label, which is also the value the table's style is
    // compared with at the end.
    for (const auto& c : drawn)
        if (c.label == wanted) second = c.rect;
    click(draw, second);
    const doc::table::Table* table = nullptr;
    // Keeps the first table found in the body; blocks that are not tables give null and are passed
    // over.
    for (const auto& b : app.session->doc.body)
        if (!table) table = b->table();
    ASSERT_TRUE(table);
    EXPECT_EQ(table->props->style, wanted);
}

// Every table-style tile is made once; text edits keep them all, a change to any style makes
// every tile again (nine a frame), as the styles' key is part of each tile's name.
TEST_F(Galleries, TableStyleTilesAreMadeAgainOnlyWhenAStyleChanges) {
    ASSERT_TRUE(app.session->run("insert.table", Json{{"rows", 2}, {"cols", 2}}));
    const auto draw = [&] { previews::table_style_gallery(app); };
    std::size_t styles = 0;
    for (const auto& st : app.session->doc.styles.styles)
        styles += st.kind == doc::styles::StyleKind::table && !st.hidden;
    ASSERT_GE(styles, 2u);
    // The counts below add old and new pictures together, so the cache must hold two full sets
    // without dropping any.
    ASSERT_LE(2 * styles, previews::Previews::kMaxEntries) << "the cache keeps both generations";
    // Frames until nothing more is made; how many frames that took.
    const auto settle = [&] {
        // The last frame is the one that makes nothing, so it is not counted. The limit of 100
        // ends the loop if pictures never stop being made.
        std::size_t frames = 0, before = 0;
        do {
            before = host.textures.size();
            frame(draw);
            ++frames;
        } while (host.textures.size() != before && frames < 100);
        return frames - 1;
    };
    // Adding 8 before dividing rounds up: 20 styles take 28 / 9 = 3 frames, of 9, 9 and 2 tiles.
    EXPECT_EQ(settle(), (styles + 8) / 9) << "nine tiles a frame";
    EXPECT_EQ(host.textures.size(), styles);
    app.session->run("text.insert", Json{{"text", "more words"}}).value();
    settle();
    EXPECT_EQ(host.textures.size(), styles) << "a text edit makes no tile again";
    // Normal is not a table style, yet changing it renews all the table tiles, because their key
    // covers the whole style sheet and not just their own style.
    app.session->run("styles.modify", Json{{"style", "Normal"}, {"para", Json{{"indentLeft", 36}}}}).value();
    EXPECT_EQ(settle(), (styles + 8) / 9);
    EXPECT_EQ(host.textures.size(), 2 * styles) << "every tile made again after a style changed";
    // The pictures made after the style change must outlast a text edit just as the first ones
    // did.
    app.session->run("text.insert", Json{{"text", " and more"}}).value();
    settle();
    EXPECT_EQ(host.textures.size(), 2 * styles);
}

TEST_F(Galleries, TheStylePreviewRendersInsideItsFrameOncePerStyleKindAndSize) {
    frame([&] { previews::style_preview(app, "Heading1", "paragraph", 388, 40); });
    ASSERT_EQ(host.textures.size(), 1u);
    EXPECT_EQ(host.textures.begin()->second.w, 384u) << "4 points inside the frame each side";
    EXPECT_EQ(host.textures.begin()->second.h, 36u);
    // The same style, kind and size as before, so the stored picture is found and no texture is
    // added.
    frame([&] { previews::style_preview(app, "Heading1", "paragraph", 388, 40); });
    EXPECT_EQ(host.textures.size(), 1u) << "drawn from the cache";
    // Only the kind differs, which shows that the style's name and the size alone do not identify
    // a picture.
    frame([&] { previews::style_preview(app, "Heading1", "character", 388, 40); });
    EXPECT_EQ(host.textures.size(), 2u) << "another kind, another picture";
    frame([&] { previews::style_preview(app, "TableGrid", "table", 388, 64); });
    ASSERT_EQ(host.textures.size(), 3u);
    std::size_t tall = 0;
    // Heights tell the pictures apart: the two 40-point previews are 36 high, and only the
    // 64-point table preview is 60.
    for (const auto& [id, t] : host.textures) tall += t.h == 60;
    EXPECT_EQ(tall, 1u);
}

}  // namespace
}  // namespace quirewell::interface
