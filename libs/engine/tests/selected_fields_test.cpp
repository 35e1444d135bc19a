// The fields the field commands take from a selection: those whose start mark lies inside it.
#include <gtest/gtest.h>

#include "doc/model/document.hpp"
#include "engine/cmd/fields/selected.hpp"
#include "engine/session/selection.hpp"

namespace quirewell::engine::cmd::fields {
namespace {

using doc::Path;
using doc::Pos;
using doc::StoryRef;

// Text of `len` bytes with field-start marks at the given offsets, each closed at once.
doc::para::Paragraph with_fields(std::size_t len, const std::vector<std::size_t>& starts) {
    doc::para::Paragraph p;
    (void)p.insert_text(0, std::string(len, 'x'), {});
    // From the back so that earlier offsets stay where they are.
    for (auto it = starts.rbegin(); it != starts.rend(); ++it) {
        (void)p.insert_object(*it, doc::para::obj::FieldEnd{}, {});
        (void)p.insert_object(*it, doc::para::obj::FieldStart{"PAGE " + std::to_string(*it), false}, {});
    }
    return p;
}

std::vector<std::string> codes(const std::vector<doc::fields::FieldRange>& ranges) {
    std::vector<std::string> out;
    for (const auto& r : ranges) out.push_back(r.instr);
    return out;
}

TEST(SelectedFields, StartMarksInsideTheSelectionCount) {
    // Fields at 3, 5, 19 and 20 of the text; each field adds two marks of 3 bytes, so the start
    // marks stand at 3, 5+6, 19+12 and 20+18 in the paragraph.
    doc::Document d;
    doc::Blocks body;
    body.push_back(doc::para_block(with_fields(30, {3, 5, 19, 20})));
    body.push_back(doc::para_block(with_fields(10, {0})));
    ASSERT_TRUE(d.set_story(StoryRef::Body(), std::move(body)));
    auto at = [](std::uint32_t block, std::uint64_t off) { return Pos{StoryRef::Body(), Path{block}, off}; };

    struct Case {
        const char* what;
        Selection selection;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"5 to 20: starts at 5 and 19 in, 20 (the end) and 3 (before) out",
         {at(0, 11), at(0, 38)},
         {"PAGE 5", "PAGE 19"}},
        {"the same selection made backwards", {at(0, 38), at(0, 11)}, {"PAGE 5", "PAGE 19"}},
        {"inside a field that started earlier", {at(0, 4), at(0, 10)}, {}},
        {"a caret on a start mark", Selection::caret(at(0, 11)), {}},
        {"across paragraphs, in story order", {at(0, 37), at(1, 1)}, {"PAGE 20", "PAGE 0"}},
        {"the whole story", {at(0, 0), at(1, 16)}, {"PAGE 3", "PAGE 5", "PAGE 19", "PAGE 20", "PAGE 0"}},
        {"a story that does not exist", {Pos{StoryRef::Part(7), Path{0}, 0}, Pos{StoryRef::Part(7), Path{0}, 5}}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(codes(selected(d, c.selection)), c.expected) << c.what;
}

}  // namespace
}  // namespace quirewell::engine::cmd::fields
