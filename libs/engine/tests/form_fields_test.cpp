// Legacy form fields of files other programs wrote: they are read and drawn as the file has
// them and saved back unchanged. Filling in a protected form means its content controls; a
// legacy field is fixed content there, and the box and list commands act on content controls.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/model/block.hpp"
#include "doc/model/form_field.hpp"
#include "doc/model/form_field_internal.hpp"
#include "engine/cmd/position_json.hpp"
#include "engine/io/io.hpp"
#include "engine/io/save.hpp"
#include "engine/session.hpp"
#include "testing/testdata.hpp"

using namespace quirewell;
using namespace quirewell::engine;
using doc::form::FormKind;
using nlohmann::json;

namespace {

doc::Document office_form() {
    auto d =
        io::open_path(std::filesystem::path(quirewell::testing::testdata_dir()) / "docx" / "FormFieldsOffice.docx");
    EXPECT_TRUE(d) << (d ? "" : d.error().message());
    return d ? std::move(*d) : doc::Document();
}

// Each enabled field as what it shows.
std::vector<std::string> shown(const doc::Document& d) {
    std::vector<std::string> out;
    for (const auto& f : doc::form::enabled_fields(d)) {
        const auto* p = d.para(f.at.story, f.at.path);
        const auto* field = p->object_at(static_cast<std::size_t>(f.at.off))->as<doc::para::obj::Field>();
        out.push_back(doc::form::shown(*field, f.data));
    }
    return out;
}

const std::vector<std::string> kAsRead{"\u2612", "\u2610", "Green", "Ann Lee"};

std::vector<std::string> shown_after_save(const doc::Document& d) {
    auto bytes = io::save_bytes_opts("form.docx", d, {});
    EXPECT_TRUE(bytes) << bytes.error().message();
    if (!bytes) return {};
    auto back = io::open_bytes("form.docx", *bytes);
    EXPECT_TRUE(back) << back.error().message();
    return back ? shown(*back) : std::vector<std::string>{};
}

Selection whole(const doc::Pos& at) { return Selection{at, doc::Pos{at.story, at.path, at.off + 3}}; }

// Under forms protection a form made only of legacy fields has no field a person fills in: it
// reads as protected, every edit of it is refused, and the file keeps the answers it came with.
TEST(FormFields, AFormOfLegacyFieldsIsReadOnlyUnderProtection) {
    Session s{office_form()};
    ASSERT_EQ(shown(s.doc), kAsRead);
    auto r = s.run("review.restrict", json{{"mode", "forms"}});
    ASSERT_TRUE(r) << r.error().message();
    EXPECT_EQ((*r)["formFields"], 0);
    const auto fields = doc::form::enabled_fields(s.doc);
    ASSERT_EQ(fields.size(), 4u);
    const doc::Document before = s.doc;
    struct Case {
        std::size_t field;  // selected whole
        const char* command;
        json args;
    };
    const std::vector<Case> cases{
        {0, "text.insert", json{{"text", " "}}},
        {3, "text.insert", json{{"text", "Zoe"}}},
        {3, "text.backspace", json::object()},
        {0, "developer.toggleCheckBox", json::object()},
        {2, "developer.chooseItem", json{{"control", "__Fieldmark__10_3546449582"}, {"text", "Blue"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + c.args.dump());
        s.selection = whole(fields[c.field].at);
        auto refused = s.run(c.command, c.args);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().message(),
                  "not available: " + std::string(c.command) + ": the document is protected (read only)");
        EXPECT_EQ(s.doc, before);
    }
    EXPECT_EQ(shown_after_save(s.doc), kAsRead);
}

// With a content control to fill in, the control takes typing while a legacy field beside it is
// fixed content: changing it is taken back, the box and list commands find no control in it.
TEST(FormFields, BesideAContentControlALegacyFieldIsFixedContent) {
    Session s{office_form()};
    const std::size_t last = 2;
    const std::uint64_t end = s.doc.para(doc::StoryRef::Body(), doc::Path::top(last))->text.size();
    s.selection = Selection::caret(doc::Pos::body(last, end));
    ASSERT_TRUE(s.run("developer.plainText", json::object()));
    auto r = s.run("review.restrict", json{{"mode", "forms"}});
    ASSERT_TRUE(r) << r.error().message();
    EXPECT_EQ((*r)["formFields"], 1);
    const auto control = s.doc.control_ranges(doc::StoryRef::Body());
    ASSERT_EQ(control.size(), 1u);
    s.selection = Selection::caret(control[0].content_start());
    ASSERT_TRUE(s.run("text.insert", json{{"text", "Q"}}));
    const doc::Document filled = s.doc;

    const auto fields = doc::form::enabled_fields(s.doc);
    ASSERT_EQ(fields.size(), 4u);
    struct Case {
        std::size_t field;
        const char* command;
        json args;
        std::string message;
    };
    const std::vector<Case> cases{
        {0, "text.insert", json{{"text", " "}},
         "not available: text.insert: only the editable regions of this protected document can change"},
        {3, "text.insert", json{{"text", "Zoe"}},
         "not available: text.insert: only the editable regions of this protected document can change"},
        {0, "developer.toggleCheckBox", json::object(), "not available: the selection isn't in a content control"},
        {2, "developer.chooseItem", json{{"control", "__Fieldmark__10_3546449582"}, {"index", 2}},
         "no content control is called \"__Fieldmark__10_3546449582\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + c.args.dump());
        s.selection = whole(fields[c.field].at);
        auto refused = s.run(c.command, c.args);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().message(), c.message);
        EXPECT_EQ(s.doc, filled);
    }
    EXPECT_EQ(shown_after_save(s.doc), kAsRead);
}

// Without protection the box and list commands find no control in a legacy field either; the
// field stays as the file has it.
TEST(FormFields, TheBoxAndListCommandsActOnContentControlsOnly) {
    Session s{office_form()};
    const auto fields = doc::form::enabled_fields(s.doc);
    ASSERT_EQ(fields.size(), 4u);
    const doc::Document before = s.doc;
    for (const auto& [command, args] : std::vector<std::pair<const char*, json>>{
             {"developer.toggleCheckBox", json{{"at", cmd::pos_json(fields[0].at)}}},
             {"developer.toggleCheckBox", json{{"at", cmd::pos_json(fields[1].at)}, {"value", true}}},
             {"developer.chooseItem", json{{"at", cmd::pos_json(fields[2].at)}, {"index", 2}}},
             {"developer.chooseItem", json{{"control", "__Fieldmark__10_3546449582"}, {"value", "Red"}}},
         }) {
        SCOPED_TRACE(std::string(command) + " " + args.dump());
        EXPECT_FALSE(s.run(command, args));
        EXPECT_EQ(s.doc, before);
    }
    EXPECT_EQ(shown_after_save(s.doc), kAsRead);
}

// The check boxes of an OpenDocument form the office suite wrote are read as form check boxes:
// a copy saved as OpenDocument, DOCX or RTF keeps their names and ticks.
TEST(FormFields, AnOpenDocumentFormsCheckBoxesSurviveTheFormats) {
    auto d =
        io::open_path(std::filesystem::path(quirewell::testing::testdata_dir()) / "odt" / "foreignElementSplit.odt");
    ASSERT_TRUE(d) << d.error().message();
    auto boxes = [](const doc::Document& doc) {
        std::vector<std::pair<std::string, bool>> out;
        for (const auto& f : doc::form::enabled_fields(doc))
            if (f.data.kind == FormKind::checkBox) out.emplace_back(f.data.name, f.data.checked);
        return out;
    };
    auto want = boxes(*d);
    ASSERT_EQ(want.size(), 11u);
    // One box ticked in the model, so that a tick is carried as well as a clear box.
    const doc::Pos second = doc::form::enabled_fields(*d)[1].at;
    auto p = d->para_mut(second.story, second.path);
    ASSERT_TRUE(p);
    auto* box = (**p).object_at_mut(static_cast<std::size_t>(second.off))->as<doc::para::obj::Field>();
    ASSERT_TRUE(box);
    box->form = doc::form::check_box_markup(want[1].first, true);
    want[1].second = true;
    ASSERT_EQ(boxes(*d), want);
    for (const char* name : {"form.odt", "form.docx", "form.rtf"}) {
        SCOPED_TRACE(name);
        auto bytes = io::save_bytes_opts(name, *d, {});
        ASSERT_TRUE(bytes) << bytes.error().message();
        auto back = io::open_bytes(name, *bytes);
        ASSERT_TRUE(back) << back.error().message();
        EXPECT_EQ(boxes(*back), want);
    }
}

// Without protection typing on a selected legacy field replaces it as on any object (a check
// box too), and a caret beside a box takes a space as text.
TEST(FormFields, TypingOverALegacyFieldReplacesItAsAnyObject) {
    Session plain{office_form()};
    const doc::Pos box = doc::form::enabled_fields(plain.doc)[1].at;
    plain.selection = Selection::caret(doc::Pos{box.story, box.path, box.off + 3});
    ASSERT_TRUE(plain.run("text.insert", json{{"text", " "}}));
    EXPECT_EQ(shown(plain.doc)[1], "\u2610") << "a caret beside a box types a space";
    const doc::Pos text_box = doc::form::enabled_fields(plain.doc)[3].at;
    plain.selection = whole(text_box);
    ASSERT_TRUE(plain.run("text.insert", json{{"text", "Q"}}));
    EXPECT_EQ(doc::form::enabled_fields(plain.doc).size(), 3u) << "the selected field is replaced by the typing";
    const doc::Pos first = doc::form::enabled_fields(plain.doc)[0].at;
    plain.selection = whole(first);
    ASSERT_TRUE(plain.run("text.insert", json{{"text", " "}}));
    EXPECT_EQ(doc::form::enabled_fields(plain.doc).size(), 2u) << "the selected box is replaced by the space";
    EXPECT_EQ(plain.doc.para(first.story, first.path)->text.substr(first.off, 1), " ");
}

}  // namespace
