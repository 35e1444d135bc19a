// Legacy form fields of a file the office suite wrote, filled in under forms protection: they
// count as the form's fields, each is picked whole, a space ticks a box, a list's entry is
// chosen, text goes into a text box, the fixed text stays refused, and a saved copy keeps what
// was filled in.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/model/block.hpp"
#include "doc/model/form_field.hpp"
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

// Each fillable field as its kind and what it shows.
std::vector<std::string> shown(const doc::Document& d) {
    std::vector<std::string> out;
    for (const auto& f : doc::form::fillable(d)) {
        const auto* p = d.para(f.at.story, f.at.path);
        const auto* field =
            p->objects[p->objects_before(static_cast<std::size_t>(f.at.off))].as<doc::para::obj::Field>();
        out.push_back(doc::form::shown(*field, f.data));
    }
    return out;
}

TEST(FormFields, AFormTheOfficeSuiteWroteIsFilledInUnderProtection) {
    Session s{office_form()};
    ASSERT_EQ(shown(s.doc), (std::vector<std::string>{"\u2612", "\u2610", "Green", "Ann Lee"}));
    auto r = s.run("review.restrict", json{{"mode", "forms"}});
    ASSERT_TRUE(r) << r.error().message();
    EXPECT_EQ((*r)["formFields"], 4);
    const auto fields = doc::form::fillable(s.doc);

    // A field is picked whole, as a click on it picks it.
    auto pick = [&](std::size_t i) {
        s.selection = Selection{fields[i].at, doc::Pos{fields[i].at.story, fields[i].at.path, fields[i].at.off + 3}};
    };
    pick(0);
    // A space on the selected box clears it and leaves it selected; on the second it ticks.
    ASSERT_TRUE(s.run("text.insert", json{{"text", " "}}));
    EXPECT_EQ(s.selection.ordered().first, fields[0].at);
    pick(1);
    ASSERT_TRUE(s.run("text.insert", json{{"text", " "}}));
    // The list takes an entry by its text; the text box takes typing, whole then added to.
    // Backspace beside it deletes as anywhere else, which the protection refuses: the field and
    // its text stay.
    ASSERT_TRUE(s.run("developer.chooseItem", json{{"control", "__Fieldmark__10_3546449582"}, {"text", "Blue"}}));
    pick(3);
    for (const char* t : {"Z", "o"}) ASSERT_TRUE(s.run("text.insert", json{{"text", t}}));
    const doc::Document typed = s.doc;
    EXPECT_FALSE(s.run("text.backspace", json::object()));
    EXPECT_EQ(s.doc, typed);
    EXPECT_EQ(shown(s.doc)[3], "Zo");
    ASSERT_TRUE(s.run("text.insert", json{{"text", "e"}}));
    EXPECT_EQ(shown(s.doc), (std::vector<std::string>{"\u2610", "\u2612", "Blue", "Zoe"}));

    // Undo takes the typing back as one change, as with any typing.
    ASSERT_TRUE(s.run("edit.undo", json::object()));
    EXPECT_EQ(shown(s.doc), (std::vector<std::string>{"\u2610", "\u2612", "Blue", "Ann Lee"}));
    ASSERT_TRUE(s.run("edit.redo", json::object()));
    EXPECT_EQ(shown(s.doc), (std::vector<std::string>{"\u2610", "\u2612", "Blue", "Zoe"}));

    // The fixed text stays as it was.
    const doc::Document filled = s.doc;
    s.selection = Selection::caret(doc::Pos::body(0, 2));
    EXPECT_FALSE(s.run("text.insert", json{{"text", "X"}}));
    s.selection = Selection::caret(doc::Pos::body(2, 2));
    EXPECT_FALSE(s.run("text.backspace", json::object()));
    EXPECT_EQ(s.doc, filled);

    // What was filled in comes back from a saved copy.
    auto bytes = io::save_bytes_opts("form.docx", s.doc, {});
    ASSERT_TRUE(bytes) << bytes.error().message();
    auto back = io::open_bytes("form.docx", *bytes);
    ASSERT_TRUE(back) << back.error().message();
    EXPECT_EQ(shown(*back), (std::vector<std::string>{"\u2610", "\u2612", "Blue", "Zoe"}));
    EXPECT_EQ(back->settings.protection, std::optional<std::string>("forms"));
}

// The check boxes of an OpenDocument form the office suite wrote are form check boxes as a
// word processor's: a person ticks one, and a copy saved as OpenDocument, DOCX or RTF keeps the
// tick, the names and the boxes that were left.
TEST(FormFields, AnOpenDocumentFormsCheckBoxesAreTicked) {
    auto d =
        io::open_path(std::filesystem::path(quirewell::testing::testdata_dir()) / "odt" / "foreignElementSplit.odt");
    ASSERT_TRUE(d) << d.error().message();
    Session s{std::move(*d)};
    auto boxes = [](const doc::Document& doc) {
        std::vector<std::pair<std::string, bool>> out;
        for (const auto& f : doc::form::fillable(doc))
            if (f.data.kind == FormKind::checkBox) out.emplace_back(f.data.name, f.data.checked);
        return out;
    };
    auto want = boxes(s.doc);
    ASSERT_EQ(want.size(), 11u);
    const doc::Pos first = doc::form::fillable(s.doc)[1].at;
    s.selection = Selection{first, doc::Pos{first.story, first.path, first.off + 3}};
    auto r = s.run("developer.toggleCheckBox", json::object());
    ASSERT_TRUE(r) << r.error().message();
    EXPECT_EQ((*r)["checked"], true);
    want[1].second = true;
    EXPECT_EQ(boxes(s.doc), want);
    EXPECT_EQ(shown(s.doc)[1], "\u2612");
    for (const char* name : {"form.odt", "form.docx", "form.rtf"}) {
        SCOPED_TRACE(name);
        auto bytes = io::save_bytes_opts(name, s.doc, {});
        ASSERT_TRUE(bytes) << bytes.error().message();
        auto back = io::open_bytes(name, *bytes);
        ASSERT_TRUE(back) << back.error().message();
        EXPECT_EQ(boxes(*back), want);
    }
}

// A text box takes no more characters than its data allows; without forms protection typing on
// a field replaces it as on any object (a check box too), and a caret beside a box takes a space
// as text.
TEST(FormFields, TextBoxesKeepTheirLimitAndOnlyAFormIsFilledIn) {
    Session s{office_form()};
    ASSERT_TRUE(s.run("review.restrict", json{{"mode", "forms"}}));
    const auto fields = doc::form::fillable(s.doc);
    const doc::Pos text_box = fields[3].at;
    s.selection = Selection{text_box, doc::Pos{text_box.story, text_box.path, text_box.off + 3}};
    ASSERT_TRUE(s.run("text.insert", json{{"text", "abcdefghijklmnopqrstuvwxyz"}}));
    EXPECT_EQ(shown(s.doc)[3], "abcdefghijklmnopqrst");

    Session plain{office_form()};
    const doc::Pos box = doc::form::fillable(plain.doc)[1].at;
    plain.selection = Selection::caret(doc::Pos{box.story, box.path, box.off + 3});
    ASSERT_TRUE(plain.run("text.insert", json{{"text", " "}}));
    EXPECT_EQ(shown(plain.doc)[1], "\u2610") << "an unprotected caret beside a box types a space";
    plain.selection = Selection{text_box, doc::Pos{text_box.story, text_box.path, text_box.off + 3}};
    ASSERT_TRUE(plain.run("text.insert", json{{"text", "Q"}}));
    EXPECT_EQ(doc::form::fillable(plain.doc).size(), 3u) << "the selected field is replaced by the typing";
    // So is a selected check box by a typed space: only a form being filled in ticks it.
    const doc::Pos first = doc::form::fillable(plain.doc)[0].at;
    plain.selection = Selection{first, doc::Pos{first.story, first.path, first.off + 3}};
    ASSERT_TRUE(plain.run("text.insert", json{{"text", " "}}));
    EXPECT_EQ(doc::form::fillable(plain.doc).size(), 2u) << "the selected box is replaced by the space";
    EXPECT_EQ(plain.doc.para(first.story, first.path)->text.substr(first.off, 1), " ");
}

}  // namespace

namespace {

// The list and box commands are the only way to fill in a legacy drop-down or check box outside a
// protected form: each names its field by "control" or "at", takes its entry or state, refuses
// what the field does not offer, and the saved file keeps the answer.
TEST(FormFields, TheListAndBoxCommandsFillInLegacyFields) {
    struct Case {
        const char* command;
        json args;  // besides the field
        bool by_name;
        bool ok;
        json result;
        std::vector<std::string> shown;
    };
    const std::string list = "__Fieldmark__10_3546449582";
    const std::vector<std::string> as_read{"\u2612", "\u2610", "Green", "Ann Lee"};
    const std::vector<Case> cases{
        {"developer.chooseItem",
         json{{"index", 2}},
         true,
         true,
         json{{"display", "Blue"}, {"value", "Blue"}},
         {"\u2612", "\u2610", "Blue", "Ann Lee"}},
        {"developer.chooseItem",
         json{{"value", "Red"}},
         false,
         true,
         json{{"display", "Red"}, {"value", "Red"}},
         {"\u2612", "\u2610", "Red", "Ann Lee"}},
        {"developer.chooseItem",
         json{{"index", -1}, {"text", "Blue"}},
         true,
         true,
         json{{"display", "Blue"}, {"value", "Blue"}},
         {"\u2612", "\u2610", "Blue", "Ann Lee"}},
        {"developer.chooseItem", json{{"index", 3}}, true, false, json("no such entry"), as_read},
        {"developer.chooseItem", json{{"text", "Mauve"}}, true, false, json("no such entry"), as_read},
        {"developer.toggleCheckBox",
         json::object(),
         false,
         true,
         json{{"checked", false}},
         {"\u2610", "\u2610", "Green", "Ann Lee"}},
        {"developer.toggleCheckBox", json{{"value", true}}, false, true, json{{"checked", true}}, as_read},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + c.args.dump());
        Session s{office_form()};
        const auto fields = doc::form::fillable(s.doc);
        ASSERT_EQ(fields.size(), 4u);
        json args = c.args;
        const doc::Pos at = fields[std::string(c.command) == "developer.chooseItem" ? 2 : 0].at;
        if (c.by_name)
            args["control"] = list;
        else
            args["at"] = cmd::pos_json(at);
        auto r = s.run(c.command, args);
        ASSERT_EQ(r.has_value(), c.ok) << (r ? r->dump() : r.error().message());
        if (c.ok)
            EXPECT_EQ(*r, c.result);
        else
            EXPECT_NE(r.error().message().find(c.result.get<std::string>()), std::string::npos) << r.error().message();
        EXPECT_EQ(shown(s.doc), c.shown);
        auto bytes = io::save_bytes_opts("form.docx", s.doc, {});
        ASSERT_TRUE(bytes) << bytes.error().message();
        auto back = io::open_bytes("form.docx", *bytes);
        ASSERT_TRUE(back) << back.error().message();
        EXPECT_EQ(shown(*back), c.shown);
    }
}

}  // namespace
