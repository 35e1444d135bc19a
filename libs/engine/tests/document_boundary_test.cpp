// What the session keeps out of its document: floats that are not finite (from any importer)
// and revision references that name no revision (from property sets given to commands), so
// that the document can always be saved as JSON and its recovery snapshot verifies.
#include <limits>

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>

#include "doc/model/block.hpp"
#include "doc/model/paragraph.hpp"
#include "doc/styles/style_sheet.hpp"
#include "docjson/docjson.hpp"
#include "docjson/snapshot.hpp"
#include "engine/session.hpp"

namespace quirewell::docjson::detail {
// The compact snapshot written into memory (docjson/write.cpp).
std::expected<std::string, Error> snapshot_text(std::uint64_t budget, std::uint32_t version, const RecoveryInfo& info,
                                                std::uint64_t generation, const doc::Document& doc);
}  // namespace quirewell::docjson::detail

using namespace quirewell;
using namespace quirewell::engine;
using nlohmann::json;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

doc::Document with_bad_floats() {
    doc::Document d = doc::Document::from_text("text");
    d.lastSection.pageW = std::numeric_limits<float>::infinity();
    doc::props::CharProps c;
    c.size = kNaN;
    d.body.push_back(doc::SharedBlock(doc::Block(doc::para::Paragraph::with_text("more", c))));
    return d;
}

TEST(DocumentBoundary, DocumentsEnterTheSessionWithFiniteFloats) {
    // Written as they are, the floats are nulls where numbers must stand: the file would not read.
    auto raw = docjson::write_native(with_bad_floats());
    ASSERT_TRUE(raw);
    EXPECT_FALSE(docjson::document_from_json(*raw));
    Session s{with_bad_floats()};
    EXPECT_EQ(s.doc.lastSection.pageW, 0.0f);
    auto written = docjson::write_native(s.doc);
    ASSERT_TRUE(written) << written.error().message;
    EXPECT_TRUE(docjson::document_from_json(*written));

    s.set_document(with_bad_floats());
    EXPECT_TRUE(docjson::write_native(s.doc));
    auto snap = docjson::detail::snapshot_text(docjson::kMaxSnapshotBytes, 1, {"i", "n", "t"}, 1, s.doc);
    ASSERT_TRUE(snap);
    auto back = docjson::snapshot_from_json(std::make_unique<std::stringbuf>(std::string(*snap)));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->document, s.doc);
}

TEST(DocumentBoundary, PropertySetsCannotNameMissingRevisions) {
    Session s{doc::Document::from_text("text")};
    s.doc.revisions.push_back(doc::Revision{});
    s.selection = Selection{doc::Pos::body(0, 0), doc::Pos::body(0, 4)};
    auto r = s.run("format.set", json{{"props", {{"bold", true}, {"ins", 0}, {"del", 5}}}});
    ASSERT_TRUE(r) << r.error().message();
    const auto& props = s.doc.para(doc::StoryRef::Body(), doc::Path::top(0))->props_at(1);
    EXPECT_EQ(props.bold, true);
    EXPECT_EQ(props.ins, 0u);
    EXPECT_FALSE(props.del.has_value());
    r = s.run("format.set", json{{"props", {{"fmtChange", {{"rev", 3}, {"old", json::object()}}}}}});
    ASSERT_TRUE(r) << r.error().message();
    EXPECT_FALSE(s.doc.para(doc::StoryRef::Body(), doc::Path::top(0))->props_at(1).fmt_change);
}

TEST(DocumentBoundary, ParagraphAndStyleChangesCannotNameMissingRevisions) {
    Session s{doc::Document::from_text("text")};
    const json change = {{"rev", 3}, {"old", json::object()}};
    auto r = s.run("para.set", json{{"props", {{"fmtChange", change}}}});
    ASSERT_TRUE(r) << r.error().message();
    EXPECT_FALSE(s.doc.para(doc::StoryRef::Body(), doc::Path::top(0))->props->fmtChange);
    r = s.run("styles.modify",
              json{{"style", "Normal"}, {"para", {{"fmtChange", change}}}, {"chr", {{"bold", true}, {"del", 7}}}});
    ASSERT_TRUE(r) << r.error().message();
    const doc::styles::Style* normal = s.doc.styles.find("Normal");
    ASSERT_TRUE(normal);
    EXPECT_FALSE(normal->para.fmtChange);
    EXPECT_FALSE(normal->chr.del.has_value());
    EXPECT_EQ(normal->chr.bold, true);
}

}  // namespace
