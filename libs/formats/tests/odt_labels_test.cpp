// OpenDocument list labels in the look the office suite gives them: the colour, size and font
// of a level's text style and text properties, pictures as bullets, and an item's own number.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "doc/model/document.hpp"
#include "formats/hub/flow.hpp"
#include "formats/odt/odt.hpp"
#include "testing/testdata.hpp"
#include "testing/zip_builder.hpp"

namespace quirewell::formats::odt {
// Its own namespace: these helpers would clash with the other reader tests' in one unit.
namespace labels_test {

namespace fs = std::filesystem;

std::string real_file(const char* name) {
    std::ifstream f(fs::path(testing::testdata_dir()) / "odt" / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

constexpr std::string_view kNs =
    R"(xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" )"
    R"(xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" )"
    R"(xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" xmlns:xlink="http://www.w3.org/1999/xlink" )"
    R"(xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0")";

std::string package(std::string_view styles, std::string_view body) {
    std::vector<testing::ZipItem> items;
    items.emplace_back("mimetype", "application/vnd.oasis.opendocument.text", 0);
    items.emplace_back("styles.xml", "<office:document-styles " + std::string(kNs) + "><office:styles>" +
                                         std::string(styles) + "</office:styles></office:document-styles>");
    items.emplace_back("content.xml", "<office:document-content " + std::string(kNs) + "><office:body><office:text>" +
                                          std::string(body) + "</office:text></office:body></office:document-content>");
    return testing::build_zip(items);
}

struct Item {
    std::string text, label;
    doc::numbering::Level level;
};

// The list items of the body: text, label in reading order and the level in force.
std::vector<Item> items(const doc::Document& d) {
    std::vector<Item> out;
    const auto flow = model::flow_of(d, false);
    std::size_t k = 0;
    for (const auto& b : d.body) {
        const auto* p = b->para();
        if (!p) continue;
        const auto& ref = p->props->numbering;
        std::string label;
        for (; k < flow.blocks.size(); ++k)
            if (const auto* fp = flow.blocks[k].para()) {
                label = fp->list_label;
                ++k;
                break;
            }
        if (!ref) continue;
        auto level = d.numbering.level(ref->num, ref->level);
        if (level) out.push_back({p->text, label, *level});
    }
    return out;
}

// feature_bullets_numbering: the green bullets of its text style, the "o" of level 2 in Courier
// New, the Symbol font's bullets in the text's own font; its picture bullets are the file's
// picture at 0.1388 in square.
TEST(OdtLabels, ARealFilesLabelsTakeTheirLevelsLook) {
    auto d = import(real_file("feature_bullets_numbering.odt"));
    ASSERT_TRUE(d) << d.error();
    const auto all = items(*d);
    ASSERT_GE(all.size(), 12u);
    // Reading order as the office suite shows the first twelve items' labels.
    EXPECT_EQ(all[1].label, "o");
    EXPECT_EQ(all[1].level.chr.font, std::optional<std::string>("Courier New"));
    EXPECT_EQ(all[0].label, "\u2022");
    EXPECT_FALSE(all[0].level.chr.font) << "a symbol font's bullet is shown as the character it stands for";
    EXPECT_FALSE(all[0].level.chr.color);
    // "Bullets with Colors", then "Bullets with Images".
    EXPECT_EQ(all[8].level.chr.color, std::optional(doc::props::TextColor::of({0x00, 0xB0, 0x50})));
    EXPECT_EQ(all[9].level.chr.color, std::optional(doc::props::TextColor::of({0x00, 0xB0, 0x50})));
    for (std::size_t i : {10u, 11u}) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(all[i].level.picBullet);
        const doc::numbering::PicBullet* pb = nullptr;
        for (const auto& b : d->numbering.picBullets)
            if (b.id == *all[i].level.picBullet) pb = &b;
        ASSERT_TRUE(pb);
        EXPECT_NEAR(pb->width, 0.1388f * 72, 0.01);
        EXPECT_NEAR(pb->height, 0.1388f * 72, 0.01);
        ASSERT_TRUE(d->media.contains(pb->media));
        const auto& bytes = *d->media.at(pb->media);
        ASSERT_GE(bytes.size(), 6u);
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 3), "GIF");
    }
}

// A level's text style and its own properties over it; a size as a share of the text's (not
// of the text style's); a
// symbol font's private bullet without the font; an item's own number is not read: the list
// counts on as before.
TEST(OdtLabels, LevelLooksAndAnItemsOwnNumber) {
    const std::string styles =
        R"(<style:default-style style:family="paragraph"><style:text-properties fo:font-size="10pt"/></style:default-style>)"
        R"(<style:style style:name="Red" style:family="text"><style:text-properties fo:color="#ff0000" fo:font-size="14pt" fo:font-family="Georgia"/></style:style>)"
        R"(<text:list-style style:name="L">)"
        R"(<text:list-level-style-bullet text:level="1" text:style-name="Red" text:bullet-char="*"/>)"
        R"(<text:list-level-style-bullet text:level="2" text:style-name="Red" text:bullet-char="-"><style:text-properties fo:color="#0000ff" fo:font-size="150%"/></text:list-level-style-bullet>)"
        "<text:list-level-style-bullet text:level=\"3\" text:bullet-char=\"\xEF\x82\xB7\"><style:text-properties "
        "fo:font-family=\"Symbol\"/></text:list-level-style-bullet>"
        R"(</text:list-style>)"
        R"(<text:list-style style:name="N"><text:list-level-style-number text:level="1" style:num-format="1" style:num-suffix="."/></text:list-style>)";
    const std::string body =
        R"(<text:list text:style-name="L"><text:list-item><text:p>a</text:p>)"
        R"(<text:list><text:list-item><text:p>b</text:p><text:list><text:list-item><text:p>c</text:p>)"
        R"(</text:list-item></text:list></text:list-item></text:list></text:list-item></text:list>)"
        R"(<text:list text:style-name="N"><text:list-item><text:p>one</text:p></text:list-item>)"
        R"(<text:list-item text:start-value="5"><text:p>five</text:p></text:list-item>)"
        R"(<text:list-item><text:p>six</text:p></text:list-item></text:list>)"
        R"(<text:list text:style-name="N" text:continue-numbering="true"><text:list-item><text:p>seven</text:p></text:list-item></text:list>)"
        R"(<text:list text:style-name="N"><text:list-item><text:p>anew</text:p></text:list-item></text:list>)";
    auto d = import(package(styles, body));
    ASSERT_TRUE(d) << d.error();
    const auto all = items(*d);
    ASSERT_EQ(all.size(), 8u);
    struct Want {
        const char* label;
        std::optional<doc::props::Rgb> color;
        std::optional<float> size;
        std::optional<std::string> font;
    };
    const Want want[] = {
        {"*", doc::props::Rgb{0xff, 0, 0}, 14, "Georgia"},    {"-", doc::props::Rgb{0, 0, 0xff}, 15, "Georgia"},
        {"\u2022", std::nullopt, std::nullopt, std::nullopt}, {"1.", std::nullopt, std::nullopt, std::nullopt},
        {"2.", std::nullopt, std::nullopt, std::nullopt},     {"3.", std::nullopt, std::nullopt, std::nullopt},
        {"4.", std::nullopt, std::nullopt, std::nullopt},     {"1.", std::nullopt, std::nullopt, std::nullopt},
    };
    for (std::size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(all[i].text);
        EXPECT_EQ(all[i].label, want[i].label);
        EXPECT_EQ(all[i].level.chr.color ? all[i].level.chr.color->rgb : std::nullopt, want[i].color);
        EXPECT_EQ(all[i].level.chr.size, want[i].size);
        EXPECT_EQ(all[i].level.chr.font, want[i].font);
    }
}

// Our own file keeps every label's colour, size and font and the picture bullets (the same
// picture at the same size): feature_bullets_numbering read, written and read again.
TEST(OdtLabels, OurOwnFileKeepsTheLabelsLook) {
    auto d = import(real_file("feature_bullets_numbering.odt"));
    ASSERT_TRUE(d) << d.error();
    auto bytes = export_(*d);
    ASSERT_TRUE(bytes) << bytes.error();
    auto again = import(*bytes);
    ASSERT_TRUE(again) << again.error();
    const auto a = items(*d), b = items(*again);
    ASSERT_EQ(a.size(), b.size());
    std::size_t pictures = 0, looks = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        SCOPED_TRACE(a[i].text.substr(0, 20) + " #" + std::to_string(i));
        EXPECT_EQ(b[i].label, a[i].label);
        EXPECT_EQ(b[i].level.chr.color, a[i].level.chr.color);
        EXPECT_EQ(b[i].level.chr.size, a[i].level.chr.size);
        EXPECT_EQ(b[i].level.chr.font, a[i].level.chr.font);
        if (a[i].level.chr.color || a[i].level.chr.font) ++looks;
        ASSERT_EQ(b[i].level.picBullet.has_value(), a[i].level.picBullet.has_value());
        if (!a[i].level.picBullet) continue;
        ++pictures;
        auto picture = [](const doc::Document& doc, std::uint32_t id) {
            for (const auto& pb : doc.numbering.picBullets)
                if (pb.id == id) return std::pair{pb, *doc.media.at(pb.media)};
            ADD_FAILURE() << "no picture bullet " << id;
            return std::pair<doc::numbering::PicBullet, std::vector<std::uint8_t>>{};
        };
        const auto [pa, ba] = picture(*d, *a[i].level.picBullet);
        const auto [pb, bb] = picture(*again, *b[i].level.picBullet);
        EXPECT_NEAR(pb.width, pa.width, 0.01);
        EXPECT_NEAR(pb.height, pa.height, 0.01);
        EXPECT_EQ(bb, ba);
    }
    EXPECT_EQ(pictures, 2u);
    EXPECT_GE(looks, 4u);
}

}  // namespace labels_test
}  // namespace quirewell::formats::odt
