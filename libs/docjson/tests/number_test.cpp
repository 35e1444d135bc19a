// Number text of the JSON form: the shortest round-trip digits in the files' layout.
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "doc/model/paragraph.hpp"
#include "docjson/docjson.hpp"
#include "docjson/number.hpp"

namespace quirewell::docjson::detail {
// The compact snapshot written into memory (docjson/write.cpp).
std::expected<std::string, Error> snapshot_text(std::uint64_t budget, std::uint32_t version, const RecoveryInfo& info,
                                                std::uint64_t generation, const doc::Document& doc);
}  // namespace quirewell::docjson::detail

namespace {

using namespace quirewell;

std::string f32_text(float v) {
    std::string s;
    docjson::append_f32(s, v);
    return s;
}

TEST(NumberText, FloatsAreWrittenShortestInTheFileLayout) {
    struct Case {
        float v;
        const char* text;
    } cases[] = {
        {0.0f, "0.0"},
        {-0.0f, "-0.0"},
        {12.0f, "12.0"},
        {0.5f, "0.5"},
        {0.75f, "0.75"},
        {12.25f, "12.25"},
        {1234.5f, "1234.5"},
        {-36.0f, "-36.0"},
        {0.1f, "0.1"},
        {0.000001f, "0.000001"},
        {1e-7f, "1e-7"},
        {1.5e-7f, "1.5e-7"},
        {1e9f, "1000000000.0"},
        {1e12f, "1000000000000.0"},
        {1e13f, "1e+13"},
        {1e21f, "1e+21"},
        {FLT_MAX, "3.4028235e+38"},
        {std::numeric_limits<float>::denorm_min(), "1e-45"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(f32_text(c.v), c.text) << c.text;
        // The text reads back to exactly the same float.
        EXPECT_EQ(std::strtof(c.text, nullptr), c.v) << c.text;
    }
}

// Chart values keep 64-bit digits and a wider plain window than the 32-bit floats.
TEST(NumberText, DoublesAreWrittenShortestInTheirOwnWindow) {
    struct Case {
        double v;
        const char* text;
    } cases[] = {
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {3.0, "3.0"},
        {0.5, "0.5"},
        {0.1, "0.1"},
        {-12.25, "-12.25"},
        {0.00001, "0.00001"},
        {0.0000025, "2.5e-6"},
        {0.000001, "1e-6"},
        {1e13, "10000000000000.0"},
        {1e15, "1000000000000000.0"},
        {1e16, "1e+16"},
        {123456789012345678.0, "1.2345678901234568e+17"},
        {-1.5e300, "-1.5e+300"},
        {5e-324, "5e-324"},
    };
    for (const auto& c : cases) {
        std::string s;
        docjson::append_f64(s, c.v);
        EXPECT_EQ(s, c.text) << c.text;
        EXPECT_EQ(std::strtod(c.text, nullptr), c.v) << c.text;
    }
}

TEST(NumberText, ErrorsDescribeFloatsTheWayReadersPrintThem) {
    EXPECT_EQ(docjson::describe_f64(1.5), "1.5");
    EXPECT_EQ(docjson::describe_f64(100.0), "100.0");
    EXPECT_EQ(docjson::describe_f64(1e16), "1e16");
    EXPECT_EQ(docjson::describe_f64(1e-7), "1e-7");
}

// A float that must be there but is not finite has no number either: it is written null in both
// forms, and the write goes on.
TEST(NumberText, RequiredFloatsThatAreNotFiniteAreWrittenNull) {
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                      -std::numeric_limits<float>::infinity()}) {
        doc::Document d;
        d.settings.defaultTab = bad;
        auto native = docjson::write_native(d);
        ASSERT_TRUE(native) << native.error().message;
        EXPECT_NE(native->find("\"defaultTab\": null"), std::string::npos);
        EXPECT_TRUE(native->ends_with('}'));
        auto snap = docjson::detail::snapshot_text(docjson::kMaxSnapshotBytes, 1, {}, 1, d);
        ASSERT_TRUE(snap) << snap.error().message;
        EXPECT_NE(snap->find("\"defaultTab\":null"), std::string::npos);
    }
}

// An optional float that is not finite has no number to write: both forms write it null, and the
// document reads back with the member absent rather than failing to be written at all.
TEST(NumberText, OptionalFloatsThatAreNotFiniteAreWrittenNull) {
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                      -std::numeric_limits<float>::infinity()}) {
        doc::Document d;
        d.styles.defaultChr.size = bad;
        d.styles.defaultChr.bold = false;
        auto native = docjson::write_native(d);
        ASSERT_TRUE(native) << native.error().message;
        EXPECT_NE(native->find("\"size\": null"), std::string::npos);
        auto back = docjson::document_from_json(*native);
        ASSERT_TRUE(back) << back.error().message;
        EXPECT_FALSE(back->styles.defaultChr.size.has_value());
        EXPECT_EQ(back->styles.defaultChr.bold, false) << "a present false stays false";
        auto snap = docjson::detail::snapshot_text(docjson::kMaxSnapshotBytes, 1, {}, 1, d);
        ASSERT_TRUE(snap) << snap.error().message;
        EXPECT_NE(snap->find("\"size\":null"), std::string::npos);
    }
    doc::Document d;
    d.styles.defaultChr.size = 11.5f;
    auto native = docjson::write_native(d);
    ASSERT_TRUE(native);
    EXPECT_NE(native->find("\"size\": 11.5"), std::string::npos) << "a finite one is written as before";
}

// An equation's run whose size is not a finite number is written null in both forms, as every
// optional float is, and reads back without a size.
TEST(NumberText, AnEquationRunsSizeThatIsNotFiniteIsWrittenNull) {
    doc::Document d = doc::Document::from_text("e");
    doc::para::obj::Equation eq;
    eq.linear = "x";
    doc::math::MRun run("x");
    run.size = std::numeric_limits<float>::quiet_NaN();
    eq.math.nodes.push_back(doc::math::MNode{run});
    ASSERT_TRUE(doc::unshare(d.body[0]).para()->insert_object(0, eq, {}));
    auto native = docjson::write_native(d);
    ASSERT_TRUE(native) << native.error().message;
    EXPECT_NE(native->find("\"size\": null"), std::string::npos) << *native;
    auto back = docjson::document_from_json(*native);
    ASSERT_TRUE(back) << back.error().message;
    const auto* read = std::get_if<doc::para::obj::Equation>(&back->body[0]->para()->objects[0].v);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->math.nodes.size(), 1u);
    EXPECT_FALSE(std::get<doc::math::MRun>(read->math.nodes[0].v).size.has_value());
    auto snap = docjson::detail::snapshot_text(docjson::kMaxSnapshotBytes, 1, {}, 1, d);
    ASSERT_TRUE(snap) << snap.error().message;
    EXPECT_NE(snap->find("\"size\":null"), std::string::npos);
}

// Every float is read back from the text written for it, also where rounding the text's nearest
// 64-bit value once more would give the neighbouring float (±7.038531e-26), in a member read
// from the text and in one read inside a block.
TEST(NumberText, FloatsReadBackAsTheyWereWritten) {
    const float bits_of_note = 0x1.5c87fap-84f;  // written "7.038531e-26"
    for (float v : {bits_of_note, -bits_of_note, 0.1f, FLT_MAX, -FLT_MIN, FLT_TRUE_MIN, 1.0f + 0x1p-23f}) {
        const std::string text = f32_text(v);
        auto d = docjson::document_from_json(R"({"settings": {"defaultTab": )" + text +
                                             R"(}, "body": [{"kind": "para", "text": "\ufffc", "runs": [],
            "objects": [{"type": "image", "media": "a", "w": )" +
                                             text + R"(, "h": 1}]}]})");
        ASSERT_TRUE(d) << text << ": " << d.error().text();
        EXPECT_EQ(std::bit_cast<std::uint32_t>(d->settings.defaultTab), std::bit_cast<std::uint32_t>(v)) << text;
        const auto* img = d->body[0]->para()->objects.at(0).as<doc::para::obj::Image>();
        ASSERT_TRUE(img) << text;
        EXPECT_EQ(std::bit_cast<std::uint32_t>(img->w), std::bit_cast<std::uint32_t>(v)) << text;
    }
    EXPECT_EQ(f32_text(bits_of_note), "7.038531e-26");
}

TEST(NumberText, FloatMembersReadIntegersDecimalsAndRefuseOverflow) {
    auto read_tab = [](const std::string& number) {
        return docjson::document_from_json(R"({"settings": {"defaultTab": )" + number + "}}");
    };
    struct Case {
        const char* text;
        float value;
    } ok[] = {{"7", 7.0f}, {"-0.0", -0.0f}, {"-0", -0.0f}, {"0.1", 0.1f}, {"1e-400", 0.0f}, {"3.4028235e38", FLT_MAX}};
    for (const auto& c : ok) {
        auto d = read_tab(c.text);
        ASSERT_TRUE(d) << c.text << ": " << d.error().text();
        EXPECT_EQ(d->settings.defaultTab, c.value) << c.text;
        EXPECT_EQ(std::signbit(d->settings.defaultTab), std::signbit(c.value)) << c.text;
    }
    for (const char* big : {"3.5e38", "1e39", "-1e300", "1e400"}) {
        auto d = read_tab(big);
        ASSERT_FALSE(d) << big;
        EXPECT_EQ(d.error().message, "number out of range") << big;
    }
    auto huge = read_tab(std::string(10000, '9'));
    ASSERT_FALSE(huge);
    EXPECT_EQ(huge.error().message, "number out of range");
}

}  // namespace
