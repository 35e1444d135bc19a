// The manual hyphenation walk: where it starts, the form a reply gives, Yes putting an optional
// hyphen at the chosen character (bytes counted for the offsets sent), No moving past the word,
// a refused step kept on the word, and the walk's end.
#include <gtest/gtest.h>

#include "base/utf8.hpp"

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "dialog_frames.hpp"
#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "doc/model/paragraph.hpp"
#include "engine/command.hpp"
#include "engine/layout_service.hpp"
#include "engine/services.hpp"
#include "engine/session.hpp"
#include "interface/app.hpp"
#include "interface/dialogs/dialog.hpp"
#include "interface/dialogs/families.hpp"
#include "interface/dialogs/family_steps.hpp"
#include "interface/dialogs/manual_hyphenation.hpp"
#include "toolkit_context.hpp"

namespace quirewell::interface {
namespace {

using dialogs_layout::ManualForm;
using nlohmann::json;

constexpr const char* kSoftHyphen = "\xC2\xAD";

// Long words that wrap at many line ends, with short ones between that vary the room left.
std::string manual_text() {
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += std::string(static_cast<std::size_t>(i % 5 + 1), 'o') + " hyphenation dictionary ";
    return text;
}

// The walk reads the laid-out lines, so the session lays pages out.
ZuvaApp manual_app(const std::string& text) {
    auto session = std::make_unique<engine::Session>(doc::Document::from_text(text));
    engine::Services services;
    services.layout = engine::page_layout_service();
    session->set_services(std::move(services));
    return ZuvaApp{std::move(session), Services{}, nullptr};
}

std::string manual_para(const ZuvaApp& app, std::size_t i = 0) { return app.session->doc.body[i]->para()->text; }

// A session whose search answers as a test says, and which keeps what it was asked.
struct Scripted {
    static inline std::optional<json> answer;  // none: the search fails
    static inline std::vector<json> searches, selections;

    static engine::CmdResult search(engine::Session&, const json& args) {
        searches.push_back(args);
        if (!answer) return std::unexpected(engine::CmdError::bad_params("no candidate"));
        return *answer;
    }
    static engine::CmdResult select(engine::Session&, const json& args) {
        selections.push_back(args);
        return json::object();
    }
    static ZuvaApp app() {
        searches.clear();
        selections.clear();
        engine::Registry registry({
            {"layout.manualHyphenation", "Manual Hyphenation", "", "", "", engine::always, search, false},
            {"select.range", "Select", "", "", "", engine::always, select, false},
        });
        return ZuvaApp{std::make_unique<engine::Session>(doc::Document::from_text("text"), std::move(registry)),
                       Services{}, nullptr};
    }
};

TEST(ManualForm, EachAnswerOfTheSearchBecomesTheForm) {
    struct Case {
        std::optional<json> answer;
        std::vector<std::uint64_t> points;
        std::uint64_t choice;
        bool done;
        bool selects;
    };
    const json pos{{"story", "body"}, {"path", {0}}, {"off", 12}};
    const Case cases[] = {
        {json{{"zuva", "information"}, {"pos", pos}, {"points", {2, 5, 7}}, {"suggest", 5}}, {2, 5, 7}, 5, false, true},
        {json{{"zuva", "information"}, {"pos", pos}, {"points", {2, -1, "x", 2.5, 7}}},
         {2, 7},
         7,
         false,
         true},                                                                  // the last point
        {json{{"zuva", "information"}, {"pos", pos}}, {}, 0, false, true},       // no points
        {json{{"zuva", "information"}, {"points", {3}}}, {3}, 3, false, false},  // no position: nothing selected
        {json{{"zuva", "word"}, {"done", true}}, {}, 0, true, false},
        {json{{"done", true}}, {}, 0, true, false},
        {json{{"points", {3}}}, {3}, 3, true, false},  // no word: the end
        {json::array({1, 2}), {}, 0, true, false},
        {std::nullopt, {}, 0, true, false},  // a failed search ends the walk
    };
    const json from{{"block", 0}, {"off", 3}};
    for (const Case& c : cases) {
        const std::string what = c.answer ? c.answer->dump() : "a failure";
        ZuvaApp app = Scripted::app();
        Scripted::answer = c.answer;
        const ManualForm f = ManualForm::next(app, from);
        EXPECT_EQ(Scripted::searches, (std::vector<json>{json{{"from", from}}})) << what;
        EXPECT_EQ(f.points, c.points) << what;
        EXPECT_EQ(f.choice, c.choice) << what;
        EXPECT_EQ(f.done, c.done) << what;
        const bool object = c.answer && c.answer->is_object();
        EXPECT_EQ(f.zuva, object ? c.answer->value("zuva", "") : "") << what;
        EXPECT_EQ(f.pos, object ? c.answer->value("pos", json()) : json()) << what;
        if (c.selects) {
            // The word selected from its start to its end, the end counted in bytes.
            EXPECT_EQ(Scripted::selections,
                      (std::vector<json>{
                          json{{"anchor", pos}, {"focus", {{"story", "body"}, {"path", {0}}, {"off", 12 + 11}}}}}))
                << what;
        } else {
            EXPECT_TRUE(Scripted::selections.empty()) << what;
        }
    }
    Scripted::answer = json{{"zuva", "information"}, {"pos", pos}, {"points", {2, 5, 7}}, {"suggest", 5}};
    ZuvaApp app = Scripted::app();
    EXPECT_EQ(dialogs_layout::manual_json(ManualForm::next(app, from)),
              (json{{"zuva", "information"}, {"pos", pos}, {"points", {2, 5, 7}}, {"choice", 5}, {"done", false}}));
}

TEST(ManualForm, OffsetsCountCharactersInTheWordAndBytesInThePosition) {
    EXPECT_EQ(base::utf8::first_chars("Gr\xC3\xBC\xC3\x9F"
                                      "e",
                                      3)
                  .size(),
              4u)
        << "after ü";
    EXPECT_EQ(base::utf8::first_chars("Gr\xC3\xBC\xC3\x9F"
                                      "e",
                                      9)
                  .size(),
              7u)
        << "the whole word";
    EXPECT_EQ(dialogs_layout::with_off(json{{"story", "body"}, {"path", {2}}, {"off", 1}}, 9),
              (json{{"story", "body"}, {"path", {2}}, {"off", 9}}));
    EXPECT_EQ(dialogs_layout::with_off(json("x"), 9), (json{{"off", 9}}));
}

TEST(ManualForm, YesPutsTheHyphenAfterTheChosenCharacter) {
    ZuvaApp app = manual_app(
        "Die Gr\xC3\xBC\xC3\x9F"
        "e hier");
    ManualForm f;
    f.zuva =
        "Gr\xC3\xBC\xC3\x9F"
        "e";
    f.pos = json{{"story", "body"}, {"path", {0}}, {"off", 4}};
    f.points = {3};
    f.choice = 3;
    f.accept(app);
    EXPECT_EQ(manual_para(app), std::string("Die Gr\xC3\xBC") + kSoftHyphen +
                                    "\xC3\x9F"
                                    "e hier");
    EXPECT_TRUE(f.done) << "nothing else to offer in a short line";

    // A refused step keeps the word and says why in the status line.
    app.session->doc.settings.protection = "readOnly";
    ManualForm stuck;
    stuck.zuva = "hier";
    stuck.pos = json{{"story", "body"}, {"path", {0}}, {"off", 13}};
    stuck.points = {2};
    stuck.choice = 2;
    const ManualForm before = stuck;
    stuck.accept(app);
    EXPECT_EQ(dialogs_layout::manual_json(stuck), dialogs_layout::manual_json(before));
    EXPECT_TRUE(app.status_message.has_value());
}

// The pieces of the offered word and the "-" buttons between them are set in 16-point text,
// larger than the dialog's own: a point button is as tall as a 16-point line.
TEST(ManualDialog, TheWordIsShownInSixteenPointText) {
    ToolkitContext toolkit;
    ZuvaApp app = manual_app(manual_text());
    ASSERT_EQ(dialogs::open_named(app, "manualHyphenation"), "manualHyphenation");
    ASSERT_EQ(app.dialog->to_json()["done"], false);
    for (int i = 0; i < 3; ++i) frame_with(false, [&] { dialogs::show(app); });
    const json point = dialogs::drawn_items()["manual.point0"]["rect"];
    ASSERT_TRUE(point.is_array()) << dialogs::drawn_items().dump();
    EXPECT_FLOAT_EQ(point[3].get<float>(), 16.0f) << point.dump();
    EXPECT_NE(ImGui::GetFontSize(), 16.0f) << "the dialog's own text is of another size";
}

// Enter, with no button focused, neither accepts nor skips the offered word.
TEST(ManualDialog, EnterNeitherAcceptsNorSkipsTheWord) {
    ToolkitContext toolkit;
    ZuvaApp app = manual_app(manual_text());
    ASSERT_EQ(dialogs::open_named(app, "manualHyphenation"), "manualHyphenation");
    const json seen = app.dialog->to_json();
    ASSERT_EQ(seen["done"], false) << seen.dump();
    const std::string text = manual_para(app);
    confirm_with([&] { dialogs::show(app); });
    ASSERT_TRUE(app.dialog);
    EXPECT_EQ(app.dialog->to_json(), seen) << "the same word is still offered";
    EXPECT_EQ(manual_para(app), text);
}

TEST(ManualDialog, WalksFromTheStartOfTheBodyThroughYesAndNo) {
    ToolkitContext toolkit;
    ZuvaApp app = manual_app(manual_text());
    // The caret further on does not move the start: without a selection the walk starts at the top.
    app.session->selection = engine::Selection::caret(doc::Pos::body(0, 400));
    ASSERT_EQ(dialogs::open_named(app, "manualHyphenation"), "manualHyphenation");
    json seen = app.dialog->to_json();
    ASSERT_EQ(seen["done"], false) << seen.dump();
    const std::string word = seen["zuva"];
    const std::uint64_t off = seen["pos"]["off"];
    EXPECT_LT(off, 400u) << seen.dump();
    const auto sel = app.session->selection.ordered();
    EXPECT_EQ(sel.first.off, off) << "the offered word is selected";
    EXPECT_EQ(sel.second.off, off + word.size());

    // Yes: the hyphen at the chosen point, and the next word after this one.
    const std::uint64_t choice = seen["choice"];
    click_with([&] { dialogs::show(app); }, "confirm");
    ASSERT_TRUE(app.dialog) << "the walk goes on";
    const std::string text = manual_para(app);
    EXPECT_EQ(text.substr(off, word.size() + 2), word.substr(0, choice) + kSoftHyphen + word.substr(choice));
    seen = app.dialog->to_json();
    if (seen["done"] == false) {
        EXPECT_GT(seen["pos"]["off"].get<std::uint64_t>(), off + word.size() + 1);
    }

    // No until the end, which stays until closed.
    for (int i = 0; i < 200 && app.dialog->to_json()["done"] == false; ++i)
        std::get<dialogs_layout::ManualForm>(app.dialog->get<dialogs::LayoutDialog>()->form).skip(app);
    EXPECT_EQ(app.dialog->to_json()["done"], true);
    EXPECT_EQ(manual_para(app), text) << "No changes nothing";
    frame_with(false, [&] { dialogs::show(app); });
    EXPECT_TRUE(app.dialog);
    json left = dialogs::drawn_items();
    left.erase("close");
    EXPECT_TRUE(left.empty()) << "only Close is left: " << left.dump();
}

TEST(ManualDialog, ASelectionStartsTheWalkAtItsEarlierEnd) {
    ZuvaApp app = manual_app(manual_text());
    ASSERT_TRUE(dialogs::open_named(app, "manualHyphenation"));
    const std::uint64_t first = app.dialog->to_json()["pos"]["off"];
    // Selected backwards from further on to just past the first candidate.
    app.session->selection = engine::Selection{doc::Pos::body(0, 900), doc::Pos::body(0, first + 1)};
    ASSERT_TRUE(dialogs::open_named(app, "manualHyphenation"));
    const json seen = app.dialog->to_json();
    ASSERT_EQ(seen["done"], false);
    EXPECT_GT(seen["pos"]["off"].get<std::uint64_t>(), first);
    EXPECT_LT(seen["pos"]["off"].get<std::uint64_t>(), 900u);

    ZuvaApp none = manual_app("short line\nanother");
    ASSERT_TRUE(dialogs::open_named(none, "manualHyphenation"));
    EXPECT_EQ(none.dialog->to_json()["done"], true) << "nothing to offer: complete at once";
}

}  // namespace
}  // namespace quirewell::interface
