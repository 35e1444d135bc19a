// Document protection through the full registry: a protected document refuses what its mode
// forbids, before anything changes, and lets through what protection never stops.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/cmd/protect/check.hpp"
#include "engine/cmd/records.hpp"
#include "engine/session.hpp"

// Which commands the protection check lets through without looking at the document.
namespace quirewell::engine::cmd::protect::detail {
bool always_allowed(std::string_view id);
bool comment_command(std::string_view id);
}  // namespace quirewell::engine::cmd::protect::detail

using namespace quirewell;
using namespace quirewell::engine;
using nlohmann::json;

namespace {

struct ProtectCase {
    const char* mode;  // nullptr: not protected
    bool formatting;   // protectFormatting
    const char* id;
    json args;
    const char* refusal;  // the text after "not available: <id>", or nullptr when protection lets it run
};

doc::Document protected_document(const ProtectCase& c) {
    doc::Document d = doc::Document::from_text("keep this\nand this");
    if (c.mode) d.settings.protection = c.mode;
    d.settings.protectFormatting = c.formatting;
    doc::styles::Style locked;
    locked.id = "Quote";
    locked.name = "Intense Quote";
    locked.locked = true;
    d.styles.styles.push_back(locked);
    return d;
}

TEST(Protection, ProtectedDocumentsRefuseWhatTheirModeForbids) {
    const json new_text = {{"text", "replaced"}};
    const ProtectCase cases[] = {
        {nullptr, true, "document.setText", new_text, nullptr},
        {"readOnly", false, "document.setText", new_text, ": the document is protected (read only)"},
        {"forms", false, "document.setText", new_text, ": the document is protected (read only)"},
        {"comments", false, "document.setText", new_text, ": only comments are allowed in this document"},
        {"comments", false, "review.newComment", json{{"text", "a note"}}, nullptr},
        {"comments", false, "review.reply", json::object(), nullptr},
        {"readOnly", false, "review.restrict", json{{"stop", true}}, nullptr},
        {"readOnly", false, "file.exportPdf", json{{"path", "/tmp/x.pdf"}}, nullptr},
        {"trackedChanges", false, "document.setText", new_text, nullptr},
        {"none", false, "document.setText", new_text, nullptr},
        {"somethingElse", false, "document.setText", new_text, nullptr},
        {"none", false, "developer.properties", json{{"lockEdit", false}},
         ": stop protection before changing a content control's locks"},
        {"none", true, "format.bold", json::object(), ": formatting is limited to the document's styles"},
        {"none", true, "para.style", json::object(), ": formatting is limited to the document's styles"},
        {"none", true, "para.style", json{{"style", "intense QUOTE"}},
         ": the style \"intense QUOTE\" is locked in this document"},
        {"none", true, "format.charStyle", json{{"style", "Quote"}},
         ": the style \"Quote\" is locked in this document"},
        {"none", true, "para.style", json{{"style", "Heading1"}}, nullptr},
        {"none", true, "format.changeCase", json::object(), nullptr},
        {"readOnly", true, "para.heading1", json::object(), ": the document is protected (read only)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mode ? c.mode : "unprotected") + " " + c.id);
        Session s{protected_document(c)};
        const doc::Document before = s.doc;
        auto r = s.run(c.id, c.args);
        const std::string refused_prefix = std::string("not available: ") + c.id + ": ";
        if (c.refusal) {
            ASSERT_FALSE(r);
            EXPECT_EQ(r.error().message(), std::string("not available: ") + c.id + c.refusal);
            EXPECT_EQ(s.doc, before);
            EXPECT_TRUE(s.undo_stack.empty());
            EXPECT_FALSE(s.dirty);
            EXPECT_FALSE(s.repeat);
        } else if (!r) {
            // Protection let it through; only the command's own module may not be built yet.
            EXPECT_FALSE(r.error().message().starts_with(refused_prefix)) << r.error().message();
        }
    }
}

// The body's text with every tracked change rejected (or accepted) on a copy.
std::string text_settled(const doc::Document& d, const char* how = "review.rejectAll") {
    Session copy{d};
    copy.doc.settings.protection.reset();
    EXPECT_TRUE(copy.run(how, json::object()));
    return copy.doc.story_text(doc::StoryRef::Body(), false);
}

TEST(Protection, AnUnprotectedOrTrackedDocumentTakesTheNewText) {
    for (const char* mode : {static_cast<const char*>(nullptr), "trackedChanges"}) {
        SCOPED_TRACE(mode ? mode : "unprotected");
        doc::Document d = doc::Document::from_text("old\ntext");
        if (mode) d.settings.protection = mode;
        Session s{std::move(d)};
        ASSERT_TRUE(s.run("document.setText", json{{"text", "new\r\nlines"}}));
        EXPECT_EQ(text_settled(s.doc, "review.acceptAll"), "new\nlines");
        // Tracked, the old text is still there as a tracked deletion.
        EXPECT_EQ(text_settled(s.doc), mode ? "old\ntext" : "new\nlines");
        EXPECT_EQ(s.doc.settings.trackChanges, mode != nullptr);
        EXPECT_EQ(s.selection, Selection::caret(s.doc.start_of(doc::StoryRef::Body())));
    }
}

// A document protected with a password so that every change is tracked, holding one tracked
// insertion ("new ") made before the protection.
void protect_tracked(Session& s) {
    s.set_document(doc::Document::from_text("keep this\nand this"));
    s.doc.settings.trackChanges = true;
    EXPECT_TRUE(s.run("text.insert", json{{"text", "new "}}));
    s.doc.settings.protection = "trackedChanges";
    s.doc.settings.protectHash = {{"w:algorithmName", "SHA-512"}, {"w:hashValue", "AAAA"}};
    s.undo_stack.clear();
}

TEST(Protection, TrackedChangesStayTrackedUntilTheProtectionIsLifted) {
    const std::string original = "keep this\nand this";
    const std::string refused = ": only tracked changes are allowed in this document";
    struct Case {
        const char* id;
        json args;
        bool select_word;  // "keep" selected, else the caret at the start
        const char* refusal;
    };
    const Case cases[] = {
        {"document.setText", {{"text", "other\nlines"}}, false, nullptr},
        {"text.insert", {{"text", "typed"}}, false, nullptr},
        {"text.insert", {{"text", "over"}}, true, nullptr},
        {"text.delete", json::object(), true, nullptr},
        {"edit.replaceAll", {{"text", "this"}, {"with", "that"}}, false, nullptr},
        {"review.acceptAll", json::object(), false, refused.c_str()},
        {"review.rejectAll", json::object(), false, refused.c_str()},
        {"review.accept", json::object(), false, refused.c_str()},
        {"review.reject", json::object(), false, refused.c_str()},
        {"review.trackChanges", {{"value", false}}, false, refused.c_str()},
        {"review.trackChanges", json::object(), false, refused.c_str()},
        {"para.moveDown", json::object(), false, refused.c_str()},
        {"review.trackChanges", {{"value", true}}, false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " " + c.args.dump());
        Session s{doc::Document()};
        protect_tracked(s);
        const doc::Pos start = s.doc.start_of(doc::StoryRef::Body());
        s.selection = Selection::caret(start);
        if (c.select_word) s.selection = Selection{doc::Pos::body(0, 4), doc::Pos::body(0, 8)};
        const doc::Document before = s.doc;
        auto r = s.run(c.id, c.args);
        if (c.refusal) {
            ASSERT_FALSE(r);
            EXPECT_EQ(r.error().message(), std::string("not available: ") + c.id + c.refusal);
            EXPECT_EQ(s.doc, before);
            EXPECT_TRUE(s.undo_stack.empty());
        } else {
            ASSERT_TRUE(r) << r.error().message();
            // Nothing but tracked changes: rejecting them all gives back the text before.
            EXPECT_EQ(text_settled(s.doc), original);
        }
        EXPECT_TRUE(s.doc.settings.trackChanges);
        if (std::string_view(c.id) == "review.trackChanges" && r) {
            EXPECT_EQ(*r, json({{"value", true}}));
        }
    }
}

TEST(Protection, WithoutTheProtectionChangesAreSettledAndTrackingSwitchesOff) {
    Session s{doc::Document()};
    protect_tracked(s);
    s.doc.settings.protection.reset();
    s.doc.settings.protectHash.clear();
    auto r = s.run("review.trackChanges", json{{"value", false}});
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, json({{"value", false}}));
    EXPECT_FALSE(s.doc.settings.trackChanges);
    ASSERT_TRUE(s.run("review.acceptAll", json::object()));
    EXPECT_EQ(s.doc.story_text(doc::StoryRef::Body(), false), "new keep this\nand this");
    EXPECT_EQ(text_settled(s.doc), "new keep this\nand this");
    s.selection = Selection::caret(s.doc.start_of(doc::StoryRef::Body()));
    ASSERT_TRUE(s.run("document.setText", json{{"text", "plain"}}));
    EXPECT_EQ(text_settled(s.doc), "plain");
}

// Every command goes through the protection check: on a read-only document none but those that
// protection never stops changes anything, and on a document that tracks every change whatever a
// command changes in the text is a tracked change. Each command runs with a few common argument
// shapes, over a selected word.
TEST(Protection, NoCommandGetsPastTheProtection) {
    const Registry reg = cmd::registry();
    const json shapes[] = {json::object(),  {{"value", true}}, {{"value", false}},      {{"value", "x"}},
                           {{"text", "x"}}, {{"name", "x"}},   {{"style", "Heading1"}}, {{"all", true}},
                           {{"id", 1}},     {{"index", 0}}};
    const std::string text = "alpha beta\ngamma delta";
    for (const char* mode : {"readOnly", "trackedChanges"}) {
        for (const auto& r : reg.records()) {
            if (cmd::protect::detail::always_allowed(r.id)) continue;
            for (const json& args : shapes) {
                doc::Document d = doc::Document::from_text(text);
                d.settings.protection = mode;
                Session s{std::move(d)};
                s.selection = Selection{doc::Pos::body(0, 6), doc::Pos::body(0, 10)};
                const doc::Document before = s.doc;
                (void)s.run(r.id, args);
                SCOPED_TRACE(std::string(mode) + " " + std::string(r.id) + " " + args.dump());
                if (std::string_view(mode) == "readOnly")
                    EXPECT_TRUE(s.doc == before);
                else
                    EXPECT_EQ(text_settled(s.doc), text);
            }
        }
    }
}

// What protection lets through and what it refuses follows from the command's id: file commands,
// undo, redo and Restrict Editing always run; only a content control's properties can change its
// locks; comment commands are the comments mode's own; and the formatting limit takes the format,
// paragraph and style-changing commands.
TEST(Protection, WhatItAllowsFollowsFromTheCommandId) {
    const Registry reg = cmd::registry();
    auto starts = [](std::string_view id, std::string_view prefix) { return id.starts_with(prefix); };
    auto check = [](const CommandSpec& r, const char* mode, bool formatting, const json& args) {
        doc::Document d = doc::Document::from_text("alpha");
        d.settings.protection = mode;
        d.settings.protectFormatting = formatting;
        Session s{std::move(d)};
        return cmd::protect::check_before(s, r.id, args);
    };
    auto refusal = [](const std::expected<bool, CmdError>& r) {
        return r ? std::string() : std::string(r.error().message());
    };
    for (const auto& r : reg.records()) {
        if (!r.changes) continue;
        const std::string_view id = r.id;
        SCOPED_TRACE(std::string(id));
        const std::string head = "not available: " + std::string(id);
        const bool always = id == "review.restrict" || starts(id, "file.") || id == "edit.undo" || id == "edit.redo";
        EXPECT_EQ(refusal(check(r, "readOnly", false, json::object())),
                  always ? "" : head + ": the document is protected (read only)");
        EXPECT_EQ(
            refusal(check(r, "none", false, json{{"lockEdit", true}})),
            id == "developer.properties" ? head + ": stop protection before changing a content control's locks" : "");
        const bool comment =
            (starts(id, "review.") && id.find("Comment") != std::string_view::npos) || id == "review.reply";
        EXPECT_EQ(refusal(check(r, "comments", false, json::object())),
                  always || comment ? "" : head + ": only comments are allowed in this document");
        const bool formatting =
            (starts(id, "format.") && id != "format.state" && id != "format.changeCase" && id != "format.fontDialog") ||
            (starts(id, "para.") && id != "para.dialog" && id != "para.sort") || starts(id, "styles.create") ||
            starts(id, "styles.modify") || starts(id, "styles.update") || starts(id, "styles.delete");
        // The quick styles name their own style, which is not locked here.
        const bool quick =
            id == "para.normal" || id == "para.heading1" || id == "para.heading2" || id == "para.heading3";
        EXPECT_EQ(refusal(check(r, "none", true, json::object())),
                  formatting && !always && !quick ? head + ": formatting is limited to the document's styles" : "");
    }
}

}  // namespace
