// The Envelopes and Labels dialogs: the size and product descriptions, what the forms read from
// the selection and the recipients, the arguments they send, and the panels drawn in frames
// without a window (what is enabled, what a click on a confirming button does).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <imgui.h>
#include <nlohmann/json.hpp>

#include "dialog_frames.hpp"
#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "engine/cmd/mailings/merge_tables.hpp"
#include "engine/session.hpp"
#include "interface/app.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/dialogs/dialog.hpp"
#include "interface/dialogs/envelopes_labels.hpp"
#include "interface/dialogs/families.hpp"
#include "interface/dialogs/family_steps.hpp"
#include "interface/widgets/measure.hpp"

// Steps of the dialog that its own interface cannot show on their own.
namespace quirewell::interface::dialogs_layout::detail {
// A text as an address: trimmed, every line break ("\r\n" or a lone "\r") a "\n".
std::string address_text(std::string_view text);
}  // namespace quirewell::interface::dialogs_layout::detail
namespace quirewell::interface::dialogs_layout {
using detail::address_text;
}  // namespace quirewell::interface::dialogs_layout

namespace quirewell::interface {
namespace {

using dialogs_layout::EnvelopeForm;
using dialogs_layout::LabelsForm;
using nlohmann::json;

// Each "\n" in `text` starts a new paragraph of the body, and the selection begins as a caret, so
// a form read right away finds no address until a test sets `session->selection`.
ZuvaApp mailing_app(const char* text) {
    return ZuvaApp{std::make_unique<engine::Session>(doc::Document::from_text(text)), Services{}, nullptr};
}

// The forms take their address from the selection at the moment they are read, so this has to run
// before `EnvelopeForm::read`, `LabelsForm::read` or the opening of a dialog.
void select_all_of(ZuvaApp& app) {
    app.session->selection = engine::Selection{app.session->doc.start_of(doc::StoryRef::Body()),
                                               app.session->doc.end_of(doc::StoryRef::Body())};
}

// Loads a list of two records with one field. Every row holds one value to match the single entry
// in `fields`, and `records` is a copy of `all`. Call it before reading the labels form or opening
// its dialog, because the form's `recipients` default is taken then.
void give_recipients(ZuvaApp& app) {
    auto& m = app.session->merge;
    m.fields = {"Name"};
    m.all = {{"Ann"}, {"Bo"}};
    m.records = m.all;
}

TEST(MailingDescriptions, EnvelopesInTheirOwnUnitsAndSheetsWithTheirPaper) {
    const std::vector<std::string> sizes = {"#10   4.13 × 9.5 in", "#9   3.88 × 8.88 in", "Monarch   3.88 × 7.5 in",
                                            "DL   110 × 220 mm",   "C4   229 × 324 mm",   "C5   162 × 229 mm",
                                            "C6   114 × 162 mm",   "B5   176 × 250 mm"};
    const auto& table = dialogs_layout::ENVELOPE_SIZES;
    // The loop below indexes both lists with the same `i`, so a difference in length has to stop
    // the test here.
    ASSERT_EQ(table.size(), sizes.size());
    for (std::size_t i = 0; i < sizes.size(); ++i)
        EXPECT_EQ(dialogs_layout::envelope_label(table[i].name, table[i].width, table[i].height), sizes[i]);

    const std::vector<std::string> products = {"Address labels, 3 × 10, 2.625\" × 1\" (Letter)",
                                               "Address labels, 2 × 10, 4\" × 1\" (Letter)",
                                               "Address labels, 2 × 7, 4\" × 1.333\" (Letter)",
                                               "Shipping labels, 2 × 5, 4\" × 2\" (Letter)",
                                               "Return address labels, 4 × 20, 1.75\" × 0.5\" (Letter)",
                                               "Address labels, 3 × 7, 63.5 × 38.1 mm (A4)",
                                               "Address labels, 2 × 7, 99.1 × 38.1 mm (A4)",
                                               "Address labels, 3 × 8, 63.5 × 33.9 mm (A4)",
                                               "Shipping labels, 2 × 4, 99.1 × 67.7 mm (A4)"};
    // The order matters as well as the wording, since a form keeps its product as an index into
    // this list: 3 is the 2 × 5 shipping sheet and 5 the first A4 sheet.
    for (std::size_t i = 0; i < products.size(); ++i) EXPECT_EQ(dialogs_layout::product_label(i), products[i]);
    // The nine products have the indices 0 to 8, so 9 is the first one past the end and gives an
    // empty text.
    EXPECT_EQ(dialogs_layout::product_label(9), "");
    EXPECT_EQ(dialogs_layout::with_decimal("2.625"), "2.625");
}

// A sheet's paper is named in the interface language, as the rest of its description is.
TEST(MailingDescriptions, SheetsNameTheirPaperInTheInterfaceLanguage) {
    // The language is a global that later tests share. Both descriptions are therefore copied into
    // strings while French is in force, and English is back before the first check.
    i18n::CURRENT = *i18n::Lang::from_code("fr");
    const std::string letter = dialogs_layout::product_label(0), a4 = dialogs_layout::product_label(5);
    i18n::CURRENT = i18n::english();
    EXPECT_TRUE(letter.starts_with("\u00C9tiquettes d\u2019adresse, 3 \u00D7 10, ")) << letter;
    EXPECT_TRUE(letter.ends_with(" (Lettre)")) << letter;
    EXPECT_TRUE(a4.ends_with(" (A4)")) << a4;
}

// The descriptions take the user's decimal separator, whatever the region: a comma, or one that
// is more than one byte long in UTF-8.
TEST(MailingDescriptions, NumbersTakeTheUsersDecimalSeparator) {
    // Sets the global separator for one scope. The destructor puts back a point, not the value
    // found before, so two of these must not be nested: the end of the inner one would also end
    // the outer one's setting.
    struct Separator {
        explicit Separator(char32_t c) { options::DECIMAL = c; }
        ~Separator() { options::DECIMAL = U'.'; }
    };
    const auto& table = dialogs_layout::ENVELOPE_SIZES;
    {
        const Separator comma(U',');
        EXPECT_EQ(dialogs_layout::envelope_label(table[1].name, table[1].width, table[1].height),
                  "#9   3,88 × 8,88 in");
        // Whole millimetres have no fraction, so nothing is replaced; the same holds for "110"
        // below.
        EXPECT_EQ(dialogs_layout::envelope_label(table[3].name, table[3].width, table[3].height), "DL   110 × 220 mm");
        EXPECT_EQ(dialogs_layout::product_label(0), "Address labels, 3 × 10, 2,625\" × 1\" (Letter)");
        EXPECT_EQ(dialogs_layout::product_label(5), "Address labels, 3 × 7, 63,5 × 38,1 mm (A4)");
        EXPECT_EQ(dialogs_layout::with_decimal("2.625"), "2,625");
        EXPECT_EQ(dialogs_layout::with_decimal("110"), "110");
    }
    // U+066B takes two bytes in UTF-8, so "2.625" grows from five bytes to six. Swapping one char
    // in place would not be enough.
    const Separator arabic(U'\u066B');
    EXPECT_EQ(dialogs_layout::with_decimal("2.625"), "2\u066B625");
    EXPECT_EQ(dialogs_layout::product_label(5), "Address labels, 3 × 7, 63\u066B5 × 38\u066B1 mm (A4)");
}

TEST(EnvelopeForm, ReadsTheSelectionAndSendsTheChosenSize) {
    // The two leading spaces and the closing " \n" are trimmed, "\r\n" becomes one line break
    // rather than two, and the lone "\r" becomes one as well.
    EXPECT_EQ(dialogs_layout::address_text("  Ann Lee\r\n1 Main St\rSpringfield \n"),
              "Ann Lee\n1 Main St\nSpringfield");
    ZuvaApp app = mailing_app("Ann Lee\n1 Main St");
    EXPECT_EQ(EnvelopeForm::read(app).delivery, "") << "a caret selects nothing";
    select_all_of(app);
    EnvelopeForm f = EnvelopeForm::read(app);
    // `envelope_json` shows the form as it stands, with the size as an index and the return
    // address under "ret". `params` below builds the command's arguments instead: index 3 becomes
    // the name "Envelope DL", the address goes under "return", and its bool argument becomes
    // "add".
    EXPECT_EQ(dialogs_layout::envelope_json(f),
              (json{{"delivery", "Ann Lee\n1 Main St"}, {"ret", ""}, {"omitReturn", false}, {"size", 0}}));
    f.ret = "PO Box 4";
    f.size = 3;
    EXPECT_EQ(
        f.params(true),
        (json{{"delivery", "Ann Lee\n1 Main St"}, {"return", "PO Box 4"}, {"size", "Envelope DL"}, {"add", true}}));
    // Omitting sends an empty "return" instead of leaving the key out.
    f.omitReturn = true;
    // The eight sizes end at index 7; 8 falls back to the first size, #10.
    f.size = 8;  // past the list
    EXPECT_EQ(f.params(false)["return"], "");
    EXPECT_EQ(f.params(false)["size"], "Envelope #10");
    EXPECT_EQ(dialogs_layout::envelope_json(f)["ret"], "PO Box 4") << "omitted, the text stays in the form";
}

TEST(LabelsForm, DefaultsToTheRecipientsAndHoldsTheSingleLabelToTheSheet) {
    DialogFrames frames;
    ZuvaApp app = mailing_app("Bo Ek");
    // The form as the panel leaves it after drawing it once.
    const auto drawn = [&](const LabelsForm& form) {
        // The form goes through a real draw because that is where row and column are brought
        // within the sheet. The result is a copy, so it stays valid when the next call replaces
        // the dialog.
        app.dialog = dialogs::Dialog(dialogs::LayoutDialog{form});
        frames(app);
        return std::get<LabelsForm>(app.dialog->get<dialogs::LayoutDialog>()->form);
    };
    select_all_of(app);
    LabelsForm f = LabelsForm::read(app);
    EXPECT_EQ(f.text, "Bo Ek");
    EXPECT_FALSE(f.recipients);
    EXPECT_EQ(f.params(), (json{{"text", "Bo Ek"}, {"product", "letter-3x10"}, {"fromRecipients", false}}));
    give_recipients(app);
    f = LabelsForm::read(app);
    EXPECT_TRUE(f.recipients);
    EXPECT_EQ(f.params()["fromRecipients"], true);
    // The sheet is two labels across and five down, so row 9 comes back as 5 and column 3 as 2.
    // `recipients` is still on in the form, yet "fromRecipients" is sent as false because a single
    // label takes its text from the address.
    f.single = true;
    f.row = 9;
    f.col = 3;
    f.product = 3;  // 2 × 5
    f = drawn(f);
    EXPECT_EQ(f.params(), (json{{"text", "Bo Ek"},
                                {"product", "letter-2x5"},
                                {"fromRecipients", false},
                                {"single", {{"row", 5}, {"col", 2}}}}));
    // Index 12 names no product, and the first one is sent in its place. Rows and columns count
    // from 1, so row 0 is raised to 1; column 2, left by the draw before, also comes back as 1.
    f.product = 12;
    f.row = 0;
    f = drawn(f);
    EXPECT_EQ(f.row, 1u);
    EXPECT_EQ(f.col, 1u);
    EXPECT_EQ(f.params()["product"], "letter-3x10");
}

TEST(EnvelopesDialog, ConfirmsOnlyWithAnAddressAndAddsTheEnvelopeBeforeTheText) {
    DialogFrames frames;
    ZuvaApp app = mailing_app("   \nletter text");
    // Covers just the three spaces of the first paragraph, so the address read on opening is empty
    // once trimmed.
    app.session->selection = engine::Selection{doc::Pos::body(0, 0), doc::Pos::body(0, 3)};
    ASSERT_EQ(dialogs::open_named(app, "envelopes"), std::optional<std::string>("envelopes"));
    frames(app);
    frames(app);
    EXPECT_EQ(frames.item("confirm")["enabled"], false) << "only white space selected";
    EXPECT_EQ(frames.item("envelopes.newDocument")["enabled"], false);
    EXPECT_EQ(frames.item("envelopes.return")["enabled"], true);
    frames.click(app, "envelopes.omit");
    EXPECT_EQ(frames.item("envelopes.return")["enabled"], false);

    // This writes into the open dialog's own form, and the buttons' enabled state follows only
    // when the next frame is drawn.
    std::get<dialogs_layout::EnvelopeForm>(app.dialog->get<dialogs::LayoutDialog>()->form).delivery = "Ann Lee";
    frames(app);
    EXPECT_EQ(frames.item("confirm")["enabled"], true);
    frames.click(app, "confirm");
    EXPECT_FALSE(app.dialog) << "a done envelope closes the dialog";
    const std::string text = app.session->doc.story_text(doc::StoryRef::Body(), false);
    // `find` gives `npos`, the largest value, for a text that is absent, so an envelope that was
    // never added fails this check too.
    EXPECT_LT(text.find("Ann Lee"), text.find("letter text")) << text;

    // Escape closes without a command.
    ASSERT_TRUE(dialogs::open_named(app, "envelopes"));
    frames(app);
    // The second argument presses Escape during the frame.
    frames(app, true);
    EXPECT_FALSE(app.dialog);
}

TEST(LabelsDialog, RecipientsTakeThePlaceOfTheAddressUntilASingleLabelIsChosen) {
    DialogFrames frames;
    ZuvaApp app = mailing_app("words");
    give_recipients(app);
    ASSERT_TRUE(dialogs::open_named(app, "labels"));
    frames(app);
    frames(app);
    EXPECT_EQ(frames.item("labels.text")["enabled"], false);
    EXPECT_EQ(frames.item("labels.row")["enabled"], false);
    EXPECT_EQ(frames.item("confirm")["enabled"], true) << "the recipients are something to print";
    frames.click(app, "labels.single");
    // `f` refers to the form inside the open dialog, so it must not be used after the confirming
    // click below, which destroys that form.
    const LabelsForm& f = std::get<dialogs_layout::LabelsForm>(app.dialog->get<dialogs::LayoutDialog>()->form);
    EXPECT_TRUE(f.single);
    EXPECT_EQ(f.params()["fromRecipients"], false);
    EXPECT_EQ(frames.item("labels.text")["enabled"], true);
    EXPECT_EQ(frames.item("labels.row")["enabled"], true);
    EXPECT_EQ(frames.item("confirm")["enabled"], false) << "a single label needs an address";
    // Going back to the full page brings the recipients into use again, which enables the
    // confirming button although the address is still empty.
    frames.click(app, "labels.fullPage");
    frames.click(app, "confirm");
    EXPECT_FALSE(app.dialog);
    ASSERT_FALSE(app.session->doc.body.empty());
    EXPECT_TRUE(app.session->doc.body[0]->table()) << "the sheet is a table of labels";
}

// Without a recipient list the address field stays enabled, also when the form's `recipients`
// is on (the check box is not shown then).
TEST(LabelsDialog, WithoutRecipientsTheAddressFieldStaysEnabled) {
    DialogFrames frames;
    ZuvaApp app = mailing_app("words");
    ASSERT_TRUE(dialogs::open_named(app, "labels"));
    // A reference, so the changes to `recipients` and `single` below reach the form that the next
    // frame draws.
    LabelsForm& f = std::get<dialogs_layout::LabelsForm>(app.dialog->get<dialogs::LayoutDialog>()->form);
    EXPECT_FALSE(f.recipients) << "no recipients loaded";
    frames(app);
    frames(app);
    EXPECT_EQ(frames.item("labels.text")["enabled"], true);
    EXPECT_FALSE(frames.item("labels.recipients").is_object()) << "no check box without recipients";
    f.recipients = true;
    frames(app);
    EXPECT_EQ(frames.item("labels.text")["enabled"], true) << "no recipients to take its place";
    f.single = true;
    frames(app);
    EXPECT_EQ(frames.item("labels.text")["enabled"], true);
}

// The top of the control marked `below` less the bottom of the one marked `above`.
float mailing_row_gap(const std::string& above, const std::string& below) {
    const json a = DialogFrames::item(above)["rect"], b = DialogFrames::item(below)["rect"];
    EXPECT_TRUE(a.is_array() && b.is_array()) << above << ", " << below;
    // `EXPECT_TRUE` does not stop the function, so a control that was not drawn must return here
    // before its rect is indexed. No item spacing equals -1, so the caller's comparison fails as
    // well.
    if (!a.is_array() || !b.is_array()) return -1;
    // A rect is x, y, width, height. With `above` at y 40 and 20 high, and `below` at y 64, the
    // gap is 64 - (40 + 20) = 4.
    return b[1].get<float>() - (a[1].get<float>() + a[3].get<float>());
}

TEST(EnvelopesDialog, EachRowFollowsTheOneAboveWithNoGapOfItsOwn) {
    DialogFrames frames;
    ZuvaApp app = mailing_app("words");
    // The style belongs to the current ImGui context, so it is read only once `frames` exists.
    const float spacing = ImGui::GetStyle().ItemSpacing.y;
    ASSERT_TRUE(dialogs::open_named(app, "envelopes"));
    frames(app);
    frames(app);
    EXPECT_FLOAT_EQ(mailing_row_gap("envelopes.delivery", "envelopes.omit"), spacing) << "the return-address row";
    EXPECT_FLOAT_EQ(mailing_row_gap("envelopes.return", "env_size"), spacing) << "the size row";

    app.dialog.reset();
    ASSERT_TRUE(dialogs::open_named(app, "labels"));
    frames(app);
    frames(app);
    EXPECT_FLOAT_EQ(mailing_row_gap("labels.text", "label_product"), spacing) << "the product row";
}

TEST(EnvelopesDialog, ARefusedEnvelopeKeepsTheDialogOpenAndSaysWhy) {
    DialogFrames frames;
    ZuvaApp app = mailing_app("words");
    // Makes the document read-only before the dialog opens. The form itself can still be filled
    // in, and the refusal comes only when the command runs.
    ASSERT_TRUE(app.session->run("review.restrict", json{{"mode", "readOnly"}}));
    ASSERT_TRUE(dialogs::open_named(app, "envelopes"));
    std::get<dialogs_layout::EnvelopeForm>(app.dialog->get<dialogs::LayoutDialog>()->form).delivery = "Ann Lee";
    frames(app);
    frames(app);
    frames.click(app, "confirm");
    // Has to be a fatal check, since the next line reads the form through `app.dialog`.
    ASSERT_TRUE(app.dialog) << "a protected document takes no envelope";
    EXPECT_EQ(std::get<dialogs_layout::EnvelopeForm>(app.dialog->get<dialogs::LayoutDialog>()->form).delivery,
              "Ann Lee");
    ASSERT_TRUE(app.status_message);
    EXPECT_NE(*app.status_message, "");
    EXPECT_EQ(app.session->doc.story_text(doc::StoryRef::Body(), false).find("Ann Lee"), std::string::npos);
}

}  // namespace
}  // namespace quirewell::interface
