// Document protection through the full registry: a protected document refuses what its mode
// forbids, before anything changes, and lets through what protection never stops.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/session.hpp"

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

TEST(Protection, AnUnprotectedOrTrackedDocumentTakesTheNewText) {
    for (const char* mode : {static_cast<const char*>(nullptr), "trackedChanges"}) {
        doc::Document d = doc::Document::from_text("old");
        if (mode) d.settings.protection = mode;
        Session s{std::move(d)};
        ASSERT_TRUE(s.run("document.setText", json{{"text", "new"}}));
        EXPECT_EQ(s.doc.story_text(doc::StoryRef::Body(), false), "new");
        EXPECT_EQ(s.doc.settings.trackChanges, mode != nullptr);
    }
}

}  // namespace
