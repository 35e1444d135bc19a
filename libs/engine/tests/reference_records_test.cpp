// The reference command records run by id: every one reaches its handler, the outline level
// that Add Text sets, and Update Field turning the selected field codes back into results.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "command_fixture.hpp"
#include "doc/model/inline_object.hpp"

namespace quirewell::engine::testing {
namespace {

using nlohmann::json;

class ReferenceRecords : public CommandTest {};

TEST_F(ReferenceRecords, EveryRecordReachesItsHandler) {
    const char* ids[] = {"references.toc",          "references.updateToc",    "references.removeToc",
                         "references.addText",      "references.footnote",     "references.endnote",
                         "references.convertNotes", "references.nextFootnote", "references.notes",
                         "references.caption",      "references.updateFields", "references.noteOptions",
                         "insert.crossReference"};
    for (const char* id : ids) {
        load("Heading\nText");
        const std::string result = fails(id, {{"to", "swap"}});
        EXPECT_EQ(result.find("not built"), std::string::npos) << id << ": " << result;
    }
}

TEST_F(ReferenceRecords, AddTextSetsTheOutlineLevel) {
    const std::pair<json, std::uint8_t> cases[] = {
        {{{"level", 2}}, 1},   {{{"level", 0}}, 9},  {json::object(), 9},   {{{"level", 12}}, 8},
        {{{"level", 2.9}}, 1}, {{{"level", -3}}, 9}, {{{"level", "2"}}, 9}, {{{"level", 9.5}}, 8},
    };
    for (const auto& [args, level] : cases) {
        load("One\nTwo\nThree");
        select(0, 1, 1, 1);
        run("references.addText", args);
        EXPECT_EQ(para(0).props->outlineLevel, level) << args.dump();
        EXPECT_EQ(para(1).props->outlineLevel, level) << args.dump();
        EXPECT_FALSE(para(2).props->outlineLevel) << args.dump();
    }
}

TEST_F(ReferenceRecords, UpdateFieldShowsTheSelectedResults) {
    load("Number ");
    doc::para::obj::Field seq;
    seq.instr = "SEQ Figure";
    seq.code = true;
    (void)edit_para(0).insert_object(7, seq, {});
    select(0, 0, 0, 10);
    run("references.updateFields");
    const auto* f = para(0).objects[0].as<doc::para::obj::Field>();
    EXPECT_EQ(f->result, "1");
    EXPECT_FALSE(f->code);
}

// With changes tracked, a new table of contents and a caption are tracked insertions: rejecting
// every change gives the text back.
TEST_F(ReferenceRecords, InsertionsAreTrackedWhenChangesAre) {
    for (const char* id : {"references.toc", "references.caption"}) {
        load("Chapter\nText after");
        edit_para(0).props.mut().style = "Heading1";
        s.doc.settings.trackChanges = true;
        caret(1, 4);
        run(id);
        EXPECT_GT(s.doc.body.size(), 2u) << id;
        run("review.rejectAll");
        EXPECT_EQ(s.doc.story_text(doc::StoryRef::Body(), false), "Chapter\nText after") << id;
    }
}

}  // namespace
}  // namespace quirewell::engine::testing
