// Round trips of real documents: each DOCX of the test data read, written as a native JSON
// document and as a recovery snapshot, read back into an equal model, and written again into
// the same bytes.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "doc/model/paragraph.hpp"
#include "docjson/docjson.hpp"
#include "docjson/snapshot.hpp"
#include "docx/read/read.hpp"
#include "testing/testdata.hpp"

namespace quirewell::docjson::detail {
// The compact snapshot written into memory (docjson/write.cpp).
std::expected<std::string, Error> snapshot_text(std::uint64_t budget, std::uint32_t version, const RecoveryInfo& info,
                                                std::uint64_t generation, const doc::Document& doc);
}  // namespace quirewell::docjson::detail

namespace {

using namespace quirewell;
namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<fs::path> docx_files() {
    std::vector<fs::path> out;
    for (const auto& e : fs::recursive_directory_iterator(quirewell::testing::testdata_dir()))
        if (e.is_regular_file() && e.path().extension() == ".docx") out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

TEST(RoundTrip, EveryDocxSurvivesTheNativeFormAndTheSnapshot) {
    std::size_t read = 0;
    for (const auto& path : docx_files()) {
        SCOPED_TRACE(path.string());
        auto original = docx::read::read(slurp(path));
        if (!original) continue;  // encrypted packages need their password
        ++read;

        auto text = docjson::write_native(*original);
        ASSERT_TRUE(text) << text.error().message;
        auto back = docjson::document_from_json(*text);
        ASSERT_TRUE(back) << back.error().text();
        EXPECT_TRUE(*back == *original);
        auto again = docjson::write_native(*back);
        ASSERT_TRUE(again);
        EXPECT_TRUE(*again == *text);

        docjson::RecoveryInfo info{"0123456789abcdef0123456789abcdef", path.filename().string(),
                                   "2026-01-01T00:00:00Z"};
        auto snap = docjson::detail::snapshot_text(docjson::kMaxSnapshotBytes, 1, info, 42, *original);
        ASSERT_TRUE(snap) << snap.error().message;
        auto snap_back = docjson::snapshot_from_json(std::make_unique<std::stringbuf>(std::string(*snap)));
        ASSERT_TRUE(snap_back) << snap_back.error().text();
        EXPECT_EQ(snap_back->version, 1u);
        EXPECT_EQ(snap_back->info, info);
        EXPECT_EQ(snap_back->generation, 42u);
        EXPECT_TRUE(snap_back->document == *original);
        auto snap_again = docjson::detail::snapshot_text(docjson::kMaxSnapshotBytes, 1, info, 42, snap_back->document);
        ASSERT_TRUE(snap_again);
        EXPECT_TRUE(*snap_again == *snap);

        EXPECT_EQ(docjson::drop_dangling(*back), 0u);
    }
    EXPECT_GE(read, 30u);
}

// A table's and a cell's shading survive the native form as the colours they show.
TEST(RoundTrip, TableAndCellShadingSurvive) {
    doc::Document d = doc::Document::from_text("x");
    doc::table::Table t(1, 1, 100);
    t.props.mut().shading = doc::props::Rgb{0xDF, 0xDF, 0xBF};
    t.rows[0].cells[0].props.mut().shading = doc::props::Rgb{0x7F, 0x7F, 0xBF};
    d.body.push_back(doc::SharedBlock(doc::Block(std::move(t))));
    auto text = docjson::write_native(d);
    ASSERT_TRUE(text) << text.error().message;
    auto back = docjson::document_from_json(*text);
    ASSERT_TRUE(back) << back.error().text();
    EXPECT_TRUE(*back == d);
}

TEST(RoundTrip, ANativeFileOnDiskReadsBack) {
    auto original = docx::read::read(slurp(fs::path(quirewell::testing::testdata_dir()) / "docx" / "equation.docx"));
    ASSERT_TRUE(original);
    auto text = docjson::write_native(*original);
    ASSERT_TRUE(text);
    fs::path file = fs::temp_directory_path() / ("docjson_roundtrip_" + std::to_string(::getpid()) + ".json");
    std::ofstream(file, std::ios::binary) << *text;
    auto back = docjson::document_from_json(slurp(file));
    fs::remove(file);
    ASSERT_TRUE(back) << back.error().text();
    EXPECT_TRUE(*back == *original);
}

// The shares of the text width that horizontal rules span, in body order.
std::vector<float> rule_shares(const doc::Document& d) {
    std::vector<float> out;
    for (const auto& b : d.body)
        if (const auto* p = b->para())
            for (const auto& o : p->objects)
                if (const auto* s = o.as<doc::para::obj::Shape>(); s && s->extra.rulePct)
                    out.push_back(*s->extra.rulePct);
    return out;
}

// A horizontal rule is stored zero wide and spans its share of the text width; a native file
// that dropped the share would draw the reopened rules as nothing.
TEST(RoundTrip, HorizontalRulesKeepTheirShareOfTheWidth) {
    auto original = docx::read::read(slurp(fs::path(quirewell::testing::testdata_dir()) / "docx" / "drawing.docx"));
    ASSERT_TRUE(original);
    const auto shares = rule_shares(*original);
    ASSERT_EQ(shares, std::vector<float>(4, 100.0f)) << "the four rules of its body paragraphs span the whole width";
    auto text = docjson::write_native(*original);
    ASSERT_TRUE(text) << text.error().message;
    auto back = docjson::document_from_json(*text);
    ASSERT_TRUE(back) << back.error().text();
    EXPECT_EQ(rule_shares(*back), shares);

    // A rule whose only extra setting is its share still has extras to store.
    auto half = docjson::document_from_json(
        R"({"body": [{"kind": "para", "text": "\uFFFC", "runs": [{"len": 3}], "objects": [
            {"type": "shape", "kind": "rectangle", "w": 0, "h": 1.5, "fill": [170, 168, 153], "stroke": null,
             "extra": {"rulePct": 37.5}}]}]})");
    ASSERT_TRUE(half) << half.error().text();
    ASSERT_EQ(rule_shares(*half), std::vector<float>{37.5f});
    auto half_text = docjson::write_native(*half);
    ASSERT_TRUE(half_text) << half_text.error().message;
    EXPECT_NE(half_text->find(R"("rulePct": 37.5)"), std::string::npos) << *half_text;
    auto half_back = docjson::document_from_json(*half_text);
    ASSERT_TRUE(half_back) << half_back.error().text();
    EXPECT_EQ(rule_shares(*half_back), std::vector<float>{37.5f});
}

}  // namespace
