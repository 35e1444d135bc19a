// The Font, Paragraph, Phonetic Guide and Enclose Characters dialogs without a window: how each
// opens on the selection, what scripts read of it, and what OK sends to the document.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include <imgui.h>
#include <nlohmann/json.hpp>

#include "dialog_clicks.hpp"
#include "doc/model/document.hpp"
#include "engine/session.hpp"
#include "interface/app.hpp"
#include "interface/chrome/fonts.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/dialogs/dialog.hpp"
#include "interface/dialogs/find.hpp"
#include "interface/dialogs/font.hpp"
#include "interface/dialogs/number_fields.hpp"
#include "interface/dialogs/paragraph.hpp"
#include "interface/dialogs/phonetic.hpp"
#include "interface/previews/preview_cache.hpp"
#include "interface/widgets/combo.hpp"
#include "toolkit_context.hpp"
#include "user_unit.hpp"

namespace quirewell::interface::dialogs::detail {
std::optional<Json> font_changes(previews::Previews& previews, const FontForm& f);
std::string shortest_number(double v);
struct FontPreview {
    float size = 12;
    std::optional<uint32_t> color;
    std::string text;
};
FontPreview font_preview(const FontForm& f);
}  // namespace quirewell::interface::dialogs::detail
namespace quirewell::interface::dialogs {
using detail::font_changes;
using detail::font_preview;
using detail::shortest_number;
}  // namespace quirewell::interface::dialogs

// Steps of the dialog that its own interface cannot show on their own.
namespace quirewell::interface::dialogs::detail {
// The arguments of `format.phonetic` that OK sends (`remove`: the Remove button's).
Json phonetic_args(const PhoneticForm& f, bool remove);
// The arguments of `format.enclose` that OK sends.
Json enclose_args(const EncloseForm& f);
// How the preview draws a style and shape: whether the shape shows, its half size, the text size
// (points) and how far below the centre the text sits.
struct EncloseLook {
    bool shape = true;
    float r = 17, text_size = 20, dy = 0;
};
EncloseLook enclose_look(std::string_view style, std::string_view shape);
// The arguments of `para.set` for what the user changed: {"props", "onPage"}, the alignment and
// the side indents as seen on the page (sent again when the direction changed, so that the
// paragraphs keep their look); none when nothing changed.
std::optional<Json> paragraph_changes(const ParagraphForm& f);
// The first of the selected paths (in the session's order) that leads to a paragraph of `story`;
// none when none does.
std::optional<doc::Path> first_selected_paragraph(const doc::Document& d, doc::StoryRef story,
                                                  const std::vector<doc::Path>& paths);
// The paragraphs the dialog opens over: from the first selected path that leads to a paragraph,
// every selected paragraph in order; the caret's paragraph when no selected path leads to one;
// none when that fails too.
std::vector<const doc::para::Paragraph*> opening_paragraphs(const doc::Document& d, doc::StoryRef story,
                                                            const std::vector<doc::Path>& paths,
                                                            const doc::Path& caret);
// The names of the first paragraph's properties that the common object lacks, sorted.
std::set<std::string> mixed_fields(const Json& first, const Json& common);
}  // namespace quirewell::interface::dialogs::detail
namespace quirewell::interface::dialogs {
using detail::enclose_args;
using detail::enclose_look;
using detail::EncloseLook;
using detail::first_selected_paragraph;
using detail::mixed_fields;
using detail::opening_paragraphs;
using detail::paragraph_changes;
using detail::phonetic_args;
}  // namespace quirewell::interface::dialogs

namespace quirewell::interface {
namespace font_paragraph_dialogs_test {

using dialogs::Dialog;
using nlohmann::json;

doc::Pos at(uint32_t block, std::size_t off) { return doc::Pos{doc::StoryRef::Body(), doc::Path::top(block), off}; }

// An application over a document of these lines.
std::unique_ptr<ZuvaApp> app_with(std::string_view text) {
    return std::make_unique<ZuvaApp>(std::make_unique<engine::Session>(doc::Document::from_text(text)), Services{},
                                     nullptr);
}

void select(ZuvaApp& app, doc::Pos from, doc::Pos to) { app.session->selection = engine::Selection{from, to}; }

json run(ZuvaApp& app, std::string_view id, const json& args) {
    auto r = app.session->run(id, args);
    EXPECT_TRUE(r) << id << " " << args.dump() << ": " << (r ? "" : r.error().message());
    return r ? *r : json();
}

template <class Form>
Form opened(ZuvaApp& app, std::string_view name) {
    auto d = Dialog::open(name, app);
    EXPECT_TRUE(d) << name;
    const Form* f = d ? d->get<Form>() : nullptr;
    EXPECT_TRUE(f) << name;
    return f ? *f : Form{};
}

// ---- Font ----

TEST(FontDialog, OpensOnTheSelectionsFormattingAndShowsItToScripts) {
    auto app = app_with("Hello world");
    select(*app, at(0, 0), at(0, 5));
    run(*app, "format.set", {{"props", {{"size", 10.5}, {"bold", true}, {"color", {{"Rgb", {192, 0, 0}}}}}}});
    auto d = Dialog::open("font", *app);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->name(), "font");
    const json j = d->to_json();
    EXPECT_EQ(j["dialog"], "font");
    EXPECT_EQ(j["size"], "10.5");
    EXPECT_EQ(j["bold"], true);
    EXPECT_EQ(j["italic"], false);
    EXPECT_EQ(j["color"], "C00000");
    EXPECT_EQ(j["asian"], false) << "English interface, Latin text, no East Asian font";
    EXPECT_EQ(j["font"], j["font_was"]);
    EXPECT_FALSE(j["font"].get<std::string>().empty());
    EXPECT_FALSE(j.contains("opened")) << "the opening properties are not shown";

    // Nothing changed: OK sends nothing.
    EXPECT_EQ(dialogs::font_changes(app->previews, *d->get<dialogs::FontForm>()), std::nullopt);

    // The opening properties are the dialog's own; another dialog stands for no properties.
    const auto props = dialogs::font_props(*d);
    ASSERT_TRUE(props);
    EXPECT_EQ(*props, d->get<dialogs::FontForm>()->initial);
    EXPECT_EQ((*props)["bold"], true);
    const auto other = Dialog::open("paragraph", *app);
    ASSERT_TRUE(other);
    EXPECT_EQ(dialogs::font_props(*other), std::nullopt);
}

// Applying is handed the dialog: a Font dialog sends what changed as one step, an unchanged one
// or a dialog of another kind runs nothing.
TEST(FontDialog, ApplyingSendsOnlyAChangedFontDialog) {
    auto app = app_with("Hello world");
    select(*app, at(0, 0), at(0, 5));
    const std::size_t steps = app->session->undo_stack.size();
    dialogs::apply_font(*app, *Dialog::open("paragraph", *app));
    auto font = Dialog::open("font", *app);
    ASSERT_TRUE(font);
    dialogs::apply_font(*app, *font);
    EXPECT_EQ(app->session->undo_stack.size(), steps) << "nothing to send";
    font->get<dialogs::FontForm>()->italic = true;
    dialogs::apply_font(*app, *font);
    EXPECT_EQ(app->session->undo_stack.size(), steps + 1);
    EXPECT_EQ(run(*app, "format.state", json::object())["italic"], true);
}

// The dialog's button row: OK (or Enter) applies and closes, Cancel (or Escape) closes without
// applying, and Enter with Escape in one frame applies.
TEST(FontDialog, OkAppliesAndWinsOverCancel) {
    struct Case {
        const char* what;
        bool enter, escape, applied;
    };
    const Case cases[] = {
        {"Enter", true, false, true}, {"Escape", false, true, false}, {"Enter and Escape", true, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto app = app_with("Hello world");
        select(*app, at(0, 0), at(0, 5));
        DialogClicks clicks(*app);
        clicks.open("font");
        ASSERT_TRUE(app->dialog && app->dialog->get<dialogs::FontForm>());
        app->dialog->get<dialogs::FontForm>()->bold = true;
        ImGuiIO& io = ImGui::GetIO();
        io.KeysDown[io.KeyMap[ImGuiKey_Enter]] = c.enter;
        clicks.frame(ImVec2(-100, -100), false, c.escape);
        io.KeysDown[io.KeyMap[ImGuiKey_Enter]] = false;
        EXPECT_FALSE(app->dialog);
        EXPECT_EQ(run(*app, "format.state", json::object())["bold"], c.applied);
    }
}

// The caption over the sample is in the weak (dimmed) text colour, not a heading.
TEST(FontDialog, ThePreviewCaptionIsWeak) {
    auto app = app_with("Hello world");
    DialogClicks clicks(*app);
    clicks.open("font");
    const json caption = clicks.item("previewHeading")["rect"];
    ASSERT_TRUE(caption.is_array()) << dialogs::drawn_items().dump();
    const float top = caption[1].get<float>();
    const auto colours = DialogClicks::text_colours_between(top, top + caption[3].get<float>());
    ASSERT_NE(ImGui::GetColorU32(ImGuiCol_TextDisabled), ImGui::GetColorU32(ImGuiCol_Text));
    EXPECT_EQ(colours, (std::set<ImU32>{ImGui::GetColorU32(ImGuiCol_TextDisabled)}));
}

TEST(FontDialog, SizesAreWrittenAsTheShortestNumber) {
    EXPECT_EQ(dialogs::shortest_number(11), "11");
    EXPECT_EQ(dialogs::shortest_number(10.5), "10.5");
    EXPECT_EQ(dialogs::shortest_number(static_cast<double>(10.3f)), "10.3") << "a widened 32-bit size";
    EXPECT_EQ(dialogs::shortest_number(0.1), "0.1");
}

TEST(FontDialog, EastAsianRowFollowsTheTextOrTheFont) {
    auto app = app_with("abc\u3042");
    select(*app, at(0, 0), at(0, 3));
    EXPECT_FALSE(opened<dialogs::FontForm>(*app, "font").asian) << "only Latin text selected";
    select(*app, at(0, 0), at(0, 6));
    EXPECT_TRUE(opened<dialogs::FontForm>(*app, "font").asian) << "the selection holds Hiragana";
    // Without a selection the caret's paragraph is looked at.
    select(*app, at(0, 1), at(0, 1));
    EXPECT_TRUE(opened<dialogs::FontForm>(*app, "font").asian);
    // A selection holding no text, only a bookmark's marks, is looked at as it is, not the
    // paragraph around it.
    select(*app, at(0, 0), at(0, 0));
    run(*app, "insert.bookmark", {{"name", "here"}});
    const std::size_t text_at = app->session->doc.para(doc::StoryRef::Body(), doc::Path::top(0))->text.find("abc");
    ASSERT_GT(text_at, 0u);
    select(*app, at(0, 0), at(0, text_at));
    ASSERT_EQ(app->session->selected_text(), "");
    EXPECT_FALSE(opened<dialogs::FontForm>(*app, "font").asian);

    auto latin = app_with("abc");
    select(*latin, at(0, 0), at(0, 3));
    run(*latin, "format.set", {{"props", {{"fontEa", "Noto Sans CJK JP"}}}});
    const auto f = opened<dialogs::FontForm>(*latin, "font");
    EXPECT_TRUE(f.asian) << "an East Asian font is set";
    EXPECT_EQ(f.font_ea, f.font_ea_was);

    // A Japanese interface offers both font rows for Latin text too.
    auto plain = app_with("abc");
    select(*plain, at(0, 0), at(0, 3));
    const i18n::LangInfo& was = *i18n::CURRENT;
    i18n::CURRENT = *i18n::Lang::from_code("ja");
    const bool japanese = opened<dialogs::FontForm>(*plain, "font").asian;
    i18n::CURRENT = was;
    EXPECT_TRUE(japanese);
}

TEST(FontDialog, OkSendsOnlyWhatChanged) {
    auto app = app_with("Hello world");
    select(*app, at(0, 0), at(0, 5));
    run(*app, "format.set", {{"props", {{"color", {{"Rgb", {0, 0, 255}}}}}}});
    const auto base = opened<dialogs::FontForm>(*app, "font");
    struct Case {
        const char* what;
        void (*edit)(dialogs::FontForm&);
        std::optional<json> sent;
    };
    const Case cases[] = {
        {"bold checked", [](dialogs::FontForm& f) { f.bold = true; }, json{{"bold", true}}},
        {"bold checked and unchecked", [](dialogs::FontForm& f) { f.bold = !f.bold, f.bold = !f.bold; }, std::nullopt},
        {"both script boxes", [](dialogs::FontForm& f) { f.sup = f.sub = true; }, json{{"vertAlign", "superscript"}}},
        {"underline", [](dialogs::FontForm& f) { f.underline = true; }, json{{"underline", "single"}}},
        {"size with blanks", [](dialogs::FontForm& f) { f.size = " 14 "; }, json{{"size", 14.0}}},
        {"size that is no number", [](dialogs::FontForm& f) { f.size = "abc"; }, std::nullopt},
        {"size that is no finite number", [](dialogs::FontForm& f) { f.size = "inf"; }, json{{"size", nullptr}}},
        {"lower-case colour", [](dialogs::FontForm& f) { f.color = "ff8000"; },
         json{{"color", {{"Rgb", {255, 128, 0}}}}}},
        {"automatic colour", [](dialogs::FontForm& f) { f.color = "AuTo"; }, json{{"color", "Auto"}}},
        {"colour that is no colour", [](dialogs::FontForm& f) { f.color = "red"; }, std::nullopt},
        {"spacing", [](dialogs::FontForm& f) { f.spacing = 1.5f; }, json{{"spacing", 1.5}}},
        {"blank font", [](dialogs::FontForm& f) { f.font = "  "; }, std::nullopt},
    };
    for (const Case& c : cases) {
        dialogs::FontForm f = base;
        c.edit(f);
        EXPECT_EQ(dialogs::font_changes(app->previews, f), c.sent) << c.what;
    }
    // A picked family goes out for Latin and complex scripts alike.
    dialogs::FontForm f = base;
    f.font = " Liberation Serif ";
    const auto sent = dialogs::font_changes(app->previews, f);
    ASSERT_TRUE(sent);
    EXPECT_EQ((*sent)["font"], "Liberation Serif");
    EXPECT_EQ((*sent)["fontCs"], "Liberation Serif");
    // A number the form opened with as an integer and now gives as a floating-point number is
    // not the same value: 11 and 11.0 differ.
    dialogs::FontForm g = base;
    g.size = "11";
    const json props = dialogs::font_props(dialogs::Dialog(dialogs::FontForm(g))).value_or(json());
    ASSERT_TRUE(props["size"].is_number_float()) << props.dump();
    g.initial["size"] = static_cast<std::int64_t>(props["size"].get<double>());
    ASSERT_EQ(g.initial["size"], props["size"]) << "equal to the toolkit's own comparison";
    const auto resent = dialogs::font_changes(app->previews, g);
    ASSERT_TRUE(resent);
    EXPECT_EQ((*resent)["size"], props["size"]);
}

TEST(FontDialog, ChangesApplyAsOneUndoStep) {
    auto app = app_with("Hello world");
    select(*app, at(0, 0), at(0, 5));
    dialogs::FontForm f = opened<dialogs::FontForm>(*app, "font");
    const json size_before = run(*app, "format.state", json::object())["size"];
    f.bold = true;
    f.italic = true;
    f.size = "14";
    f.color = "00FF00";
    f.sup = true;
    f.caps = true;
    const auto sent = dialogs::font_changes(app->previews, f);
    ASSERT_TRUE(sent);
    run(*app, "format.set", {{"props", *sent}});
    json st = run(*app, "format.state", json::object());
    EXPECT_EQ(st["bold"], true);
    EXPECT_EQ(st["italic"], true);
    EXPECT_EQ(st["size"], 14.0);
    EXPECT_EQ(st["color"], "00FF00");
    EXPECT_EQ(st["superscript"], true);
    EXPECT_EQ(st["caps"], true);
    // Reopened, the dialog shows the new state and has nothing to send.
    EXPECT_EQ(dialogs::font_changes(app->previews, opened<dialogs::FontForm>(*app, "font")), std::nullopt);
    run(*app, "edit.undo", json::object());
    st = run(*app, "format.state", json::object());
    EXPECT_EQ(st["bold"], false);
    EXPECT_EQ(st["size"], size_before);
    EXPECT_EQ(st["superscript"], false);
}

TEST(FontDialog, ASizeIsSentAsItReadsWhateverItsValue) {
    auto app = app_with("Hello world");
    select(*app, at(0, 0), at(0, 5));
    const dialogs::FontForm opened_form = opened<dialogs::FontForm>(*app, "font");
    struct Case {
        const char* typed;
        json sent;  // the "size" OK sends; null json() for none
        bool has;
    };
    const Case cases[] = {
        {" 14 ", 14.0, true},   {"1639", 1639.0, true}, {"0.5", 0.5, true},     {"-3", -3.0, true},
        {"inf", nullptr, true}, {"nan", nullptr, true}, {"abc", json(), false}, {"", json(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        dialogs::FontForm f = opened_form;
        f.size = c.typed;
        const auto sent = dialogs::font_changes(app->previews, f);
        if (!c.has) {
            EXPECT_EQ(sent, std::nullopt);
            continue;
        }
        ASSERT_TRUE(sent);
        EXPECT_EQ(*sent, (json{{"size", c.sent}}));
    }
}

TEST(FontDialog, MixedBoldShowsUncheckedAndIsNotSent) {
    auto app = app_with("Hello world");
    select(*app, at(0, 0), at(0, 5));
    run(*app, "format.set", {{"props", {{"bold", true}}}});
    select(*app, at(0, 0), at(0, 11));
    dialogs::FontForm f = opened<dialogs::FontForm>(*app, "font");
    EXPECT_FALSE(f.bold);
    EXPECT_EQ(dialogs::font_changes(app->previews, f), std::nullopt);
    f.bold = true;
    EXPECT_EQ(dialogs::font_changes(app->previews, f), (json{{"bold", true}}));
}

TEST(FontDialog, PreviewClampsTheSizeAndFollowsTheColour) {
    dialogs::FontForm f;
    struct Case {
        const char* size;
        float shown;
    };
    for (const Case& c :
         {Case{"200", 72}, Case{"2", 6}, Case{"abc", 12}, Case{"", 12}, Case{" 9 ", 9}, Case{"nan", 12}}) {
        f.size = c.size;
        EXPECT_EQ(dialogs::font_preview(f).size, c.shown) << c.size;
    }
    f.color = "auto";
    EXPECT_EQ(dialogs::font_preview(f).color, std::nullopt);
    f.color = "#ff8000 ";
    EXPECT_EQ(dialogs::font_preview(f).color, 0xFF8000u);
    f.caps = true;
    EXPECT_EQ(dialogs::font_preview(f).text, "AABBYYZZ");
}

TEST(DialogNumberFields, KeepTheRangeAndRefuseWhatIsNoNumber) {
    using dialogs::fields::kept;
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(kept(1600, 12, 0, 1584), 1584) << "space before";
    EXPECT_EQ(kept(150, 0, -100, 100), 100) << "guide offset";
    EXPECT_EQ(kept(0, 5, 1, 200), 1) << "guide size";
    EXPECT_EQ(kept(nan, 12, 0, 1584), 12);
    EXPECT_EQ(kept(inf, -3, -20, 20), -3);
    EXPECT_EQ(kept(-inf, 2, -20, 20), 2);
}

// ---- Paragraph ----

TEST(ParagraphDialog, ParagraphsDifferingInAlignmentAreMixedInAlignmentOnly) {
    auto app = app_with("one\ntwo\nthree");
    select(*app, at(1, 0), at(1, 0));
    run(*app, "para.set", {{"props", {{"align", "center"}}}});
    select(*app, at(2, 0), at(2, 0));
    run(*app, "para.set", {{"props", {{"align", "right"}}}});
    select(*app, at(0, 0), at(2, 2));
    auto d = Dialog::open("paragraph", *app);
    ASSERT_TRUE(d);
    const json j = d->to_json();
    EXPECT_EQ(j["dialog"], "paragraph");
    EXPECT_EQ(j["mixed"], json::array({"align"}));
    EXPECT_EQ(j["align"], "left") << "the first paragraph's value";
    EXPECT_EQ(j["tab"], 0);
    const auto& f = *d->get<dialogs::ParagraphForm>();
    EXPECT_EQ(dialogs::paragraph_changes(f), std::nullopt) << "a mixed value is never written back";

    // Picking an alignment makes it the user's, and it goes to every paragraph.
    dialogs::ParagraphForm picked = f;
    picked.align = "justify";
    picked.mixed.erase("align");
    const auto sent = dialogs::paragraph_changes(picked);
    ASSERT_TRUE(sent);
    EXPECT_EQ(*sent, (json{{"props", json::object()}, {"onPage", {{"align", "justify"}}}}));
    run(*app, "para.set", *sent);
    const auto again = opened<dialogs::ParagraphForm>(*app, "paragraph");
    EXPECT_TRUE(again.mixed.empty());
    EXPECT_EQ(again.align, "justify");
}

// The dialog over a selection opens on the first selected path that is a paragraph; paths that
// lead to nothing are passed over.
TEST(ParagraphDialog, FirstSelectedParagraphPassesOverPathsThatLeadNowhere) {
    const doc::Document d = doc::Document::from_text("one\ntwo");
    const doc::StoryRef body = doc::StoryRef::Body();
    struct Case {
        std::vector<doc::Path> paths;
        std::optional<doc::Path> first;
    };
    const Case cases[] = {
        {{doc::Path::top(7), doc::Path::top(1), doc::Path::top(0)}, doc::Path::top(1)},
        {{doc::Path::top(0), doc::Path::top(1)}, doc::Path::top(0)},
        {{doc::Path{1, 0}, doc::Path::top(2)}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(dialogs::first_selected_paragraph(d, body, c.paths), c.first);
}

// The paragraphs the dialog opens over: the selected ones from the first that is a paragraph,
// else the caret's paragraph, else none (no dialog).
TEST(ParagraphDialog, OpensOverTheSelectedParagraphsOrTheCaretsParagraph) {
    const doc::Document d = doc::Document::from_text("one\ntwo\nthree");
    const doc::StoryRef body = doc::StoryRef::Body();
    const auto* one = d.para(body, doc::Path::top(0));
    const auto* two = d.para(body, doc::Path::top(1));
    const auto* three = d.para(body, doc::Path::top(2));
    struct Case {
        std::vector<doc::Path> paths;
        doc::Path caret;
        std::vector<const doc::para::Paragraph*> paras;
    };
    const Case cases[] = {
        {{doc::Path::top(7), doc::Path::top(1), doc::Path::top(2)}, doc::Path::top(0), {two, three}},
        {{doc::Path{1, 0}, doc::Path::top(9)}, doc::Path::top(2), {three}},
        {{}, doc::Path::top(0), {one}},
        {{doc::Path::top(9)}, doc::Path::top(8), {}},
    };
    for (const Case& c : cases) EXPECT_EQ(dialogs::opening_paragraphs(d, body, c.paths, c.caret), c.paras);
}

TEST(ParagraphDialog, MixedSetHoldsWhatTheParagraphsDoNotShare) {
    EXPECT_EQ(dialogs::mixed_fields(json{{"align", "left"}, {"left", 0}, {"bidi", false}},
                                    json{{"align", "left"}, {"bidi", false}}),
              (std::set<std::string>{"left"}));
    EXPECT_TRUE(dialogs::mixed_fields(json{{"align", "left"}}, json{{"align", "left"}}).empty());

    auto app = app_with("one\ntwo\nthree");
    for (uint32_t i = 0; i < 3; ++i) {
        select(*app, at(i, 0), at(i, 0));
        run(*app, "para.set", {{"props", {{"indentLeft", 10.0 * i}}}});
    }
    select(*app, at(0, 0), at(2, 1));
    const auto f = opened<dialogs::ParagraphForm>(*app, "paragraph");
    EXPECT_EQ(f.mixed, (std::set<std::string>{"left"}));
}

TEST(ParagraphDialog, RightToLeftParagraphShowsItsSidesAsOnThePage) {
    const UserUnit points(geom::Unit::points);
    auto app = app_with("one");
    run(*app, "para.set", {{"props", {{"bidi", true}, {"align", "left"}, {"indentLeft", 36}, {"indentRight", 0}}}});
    const auto f = opened<dialogs::ParagraphForm>(*app, "paragraph");
    EXPECT_TRUE(f.rtl);
    EXPECT_EQ(f.align, "right");
    EXPECT_EQ(f.right, 36) << "its start indent";
    EXPECT_EQ(f.left, 0);
    EXPECT_EQ(dialogs::paragraph_changes(f), std::nullopt);

    // Turning it left to right sends the direction and, untouched, the sides as seen on the
    // page, so the paragraph keeps its look.
    dialogs::ParagraphForm ltr = f;
    ltr.rtl = false;
    const auto sent = dialogs::paragraph_changes(ltr);
    ASSERT_TRUE(sent);
    EXPECT_EQ(*sent,
              (json{{"props", {{"bidi", false}}}, {"onPage", {{"align", "right"}, {"left", 0.0}, {"right", 36.0}}}}));
    run(*app, "para.set", *sent);
    const auto after = opened<dialogs::ParagraphForm>(*app, "paragraph");
    EXPECT_FALSE(after.rtl);
    EXPECT_EQ(after.align, "right");
    EXPECT_EQ(after.right, 36);
}

TEST(ParagraphDialog, LengthsAreShownInTheUnitAndSentInPoints) {
    auto app = app_with("one");
    std::optional<UserUnit> unit(std::in_place, geom::Unit::centimeters);
    run(*app, "para.set", {{"props", {{"indentLeft", 36}, {"lineSpacing", {{"rule", "exactly"}, {"value", 14}}}}}});
    dialogs::ParagraphForm f = opened<dialogs::ParagraphForm>(*app, "paragraph");
    EXPECT_NEAR(f.left, 1.27f, 1e-5f);
    EXPECT_EQ(f.line, 1) << "exact line spacing shows as single";
    EXPECT_EQ(dialogs::paragraph_changes(f), std::nullopt) << "exact spacing left alone is not sent";
    f.left = 2.54f;
    f.line = 1.5f;
    const auto sent = dialogs::paragraph_changes(f);
    ASSERT_TRUE(sent);
    EXPECT_EQ((*sent)["onPage"]["left"], 72.0);
    EXPECT_EQ((*sent)["props"]["lineSpacing"], (json{{"rule", "multiple"}, {"value", 1.5}}));
    run(*app, "para.set", *sent);
    unit.reset();
    unit.emplace(geom::Unit::points);
    EXPECT_EQ(opened<dialogs::ParagraphForm>(*app, "paragraph").left, 72);
}

TEST(ParagraphDialog, MixedSpacingIsSentOnlyOnceTyped) {
    auto app = app_with("one\ntwo");
    select(*app, at(1, 0), at(1, 0));
    run(*app, "para.set", {{"props", {{"spaceBefore", 12}}}});
    select(*app, at(0, 0), at(1, 1));
    dialogs::ParagraphForm f = opened<dialogs::ParagraphForm>(*app, "paragraph");
    EXPECT_EQ(f.mixed, (std::set<std::string>{"spaceBefore"}));
    f.after = 3;  // an unrelated edit does not release the mixed value
    EXPECT_EQ(dialogs::paragraph_changes(f), (json{{"props", {{"spaceAfter", 3.0}}}, {"onPage", json::object()}}));
    f.before = 6;
    f.mixed.erase("spaceBefore");
    const auto sent = dialogs::paragraph_changes(f);
    ASSERT_TRUE(sent);
    run(*app, "para.set", *sent);
    const auto after = opened<dialogs::ParagraphForm>(*app, "paragraph");
    EXPECT_TRUE(after.mixed.empty());
    EXPECT_EQ(after.before, 6);
    EXPECT_EQ(after.after, 3);
}

TEST(ParagraphDialog, AsianTypographyOpensOnItsPageAndSendsTheFlags) {
    auto app = app_with("one");
    dialogs::ParagraphForm f = opened<dialogs::ParagraphForm>(*app, "asianTypography");
    EXPECT_EQ(f.tab, 2);
    EXPECT_TRUE(f.asian[1]) << "word wrap is on by default";
    f.asian[1] = false;  // "Allow Latin text to wrap in the middle of a word" checked
    f.opts[3] = true;
    EXPECT_EQ(dialogs::paragraph_changes(f),
              (json{{"props", {{"zuvaWrap", false}, {"suppressHyphens", true}}}, {"onPage", json::object()}}));
}

// ---- Phonetic Guide and Enclose Characters ----

TEST(PhoneticDialog, OpensOnTheSelectedTextAndSendsTheGuide) {
    auto app = app_with("\u6f22\u5b57 text");
    select(*app, at(0, 0), at(0, 6));
    auto d = Dialog::open("phonetic", *app);
    ASSERT_TRUE(d);
    const json j = d->to_json();
    EXPECT_EQ(j["dialog"], "phonetic");
    EXPECT_EQ(j["base"], "\u6f22\u5b57");
    EXPECT_EQ(j["existing"], false);
    EXPECT_EQ(j["align"], "center");
    EXPECT_EQ(j["ruby"], "");
    dialogs::PhoneticForm f = *d->get<dialogs::PhoneticForm>();
    f.ruby = "\u304b\u3093\u3058";
    f.size = std::numeric_limits<float>::infinity();
    EXPECT_EQ(dialogs::phonetic_args(f, false)["size"], nullptr);
    f.size = 5;
    f.align = "sideways";
    EXPECT_EQ(dialogs::phonetic_args(f, false)["align"], "sideways") << "an unknown alignment is sent unchanged";
    f.align = "right";
    EXPECT_EQ(dialogs::phonetic_args(f, true), (json{{"ruby", nullptr}})) << "Remove ignores the edits";
    run(*app, "format.phonetic", dialogs::phonetic_args(f, false));
    select(*app, at(0, 0), at(0, 0));
    const auto again = opened<dialogs::PhoneticForm>(*app, "phonetic");
    EXPECT_TRUE(again.existing);
    EXPECT_EQ(again.ruby, "\u304b\u3093\u3058");
    EXPECT_EQ(again.size, 5);
}

TEST(EncloseDialog, OpensOnTheTargetAndItsEnclosure) {
    auto app = app_with("A text");
    select(*app, at(0, 0), at(0, 1));
    auto d = Dialog::open("enclose", *app);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->to_json(), (json{{"dialog", "enclose"}, {"style", "shrink"}, {"text", "A"}, {"shape", "circle"}}));
    dialogs::EncloseForm f = *d->get<dialogs::EncloseForm>();
    f.style = "enlarge";
    f.shape = "square";
    EXPECT_EQ(dialogs::enclose_args(f), (json{{"shape", "square"}, {"style", "enlarge"}, {"text", "A"}}));
    run(*app, "format.enclose", dialogs::enclose_args(f));
    select(*app, at(0, 0), at(0, 0));
    const auto again = opened<dialogs::EncloseForm>(*app, "enclose");
    EXPECT_EQ(again.style, "enlarge");
    EXPECT_EQ(again.shape, "square");
    EXPECT_EQ(again.text, "A");
    dialogs::EncloseForm none = again;
    none.style = "none";
    EXPECT_EQ(dialogs::enclose_args(none), (json{{"shape", nullptr}}));

    // Nothing to enclose: the defaults and an empty text.
    auto blank = app_with("");
    const auto empty = opened<dialogs::EncloseForm>(*blank, "enclose");
    EXPECT_EQ(empty.text, "");
    EXPECT_EQ(empty.style, "shrink");
    EXPECT_EQ(empty.shape, "circle");
}

// The guide and enclose dialogs ask for the characters they show, so that East Asian text is
// drawn with the East Asian faces rather than as question marks.
TEST(InterfaceFonts, WantedCharactersJoinTheNextAtlas) {
    ToolkitContext toolkit;
    fonts::ensure(i18n::english(), "");
    EXPECT_FALSE(fonts::want("abc")) << "already in the atlas";
    EXPECT_TRUE(fonts::want("a\u6f22\u5b57"));
    EXPECT_TRUE(fonts::ensure(i18n::english(), "")) << "the atlas is built again with them";
    EXPECT_FALSE(fonts::want("\u6f22\u5b57"));
    EXPECT_FALSE(fonts::ensure(i18n::english(), ""));
}

// A combo box showing a name in a script the atlas lacks (a document's font "宋体") asks for its
// characters, which the next atlas holds; a name the atlas holds asks for nothing.
TEST(InterfaceFonts, AComboAsksForTheCharactersOfTheNameItShows) {
    ToolkitContext toolkit;
    fonts::ensure(i18n::english(), "");
    const std::string name = "\u5b8b\u4f53";
    ASSERT_FALSE(fonts::covers(fonts::Family::proportional, name));
    const std::vector<std::string> names{name, "Arial"};
    frame_with(false, [&] { widgets::combo_impl("font", "Arial", 150, names, nullptr, true); });
    EXPECT_FALSE(fonts::waiting());
    frame_with(false, [&] { widgets::combo_impl("font", name, 150, names, nullptr, true); });
    EXPECT_TRUE(fonts::waiting());
    EXPECT_TRUE(fonts::ensure(i18n::english(), ""));
    EXPECT_TRUE(fonts::covers(fonts::Family::proportional, name));
}

// So does a list row: the Styles pane lists a document's style "見出し" as it is named.
TEST(InterfaceFonts, AListRowAsksForTheCharactersOfItsLabel) {
    ToolkitContext toolkit;
    fonts::ensure(i18n::english(), "");
    const std::string name = "\u898b\u51fa\u3057";
    ASSERT_FALSE(fonts::covers(fonts::Family::proportional, name));
    frame_with(false, [&] { widgets::selectable("Heading 1"); });
    EXPECT_FALSE(fonts::waiting());
    frame_with(false, [&] { widgets::selectable(name.c_str()); });
    EXPECT_TRUE(fonts::waiting());
    EXPECT_TRUE(fonts::ensure(i18n::english(), ""));
    EXPECT_TRUE(fonts::covers(fonts::Family::proportional, name));
}

// So does a one-line field: a check box control's symbols stand in its properties' fields.
TEST(InterfaceFonts, AFieldAsksForTheCharactersOfItsText) {
    ToolkitContext toolkit;
    fonts::ensure(i18n::english(), "");
    const std::string symbols = "\u2612\u2610";
    ASSERT_FALSE(fonts::covers(fonts::Family::proportional, symbols));
    std::string plain = "Title", boxes = symbols;
    frame_with(false, [&] { widgets::line_field("##plain", plain); });
    EXPECT_FALSE(fonts::waiting());
    frame_with(false, [&] { widgets::line_field("##boxes", boxes); });
    EXPECT_TRUE(fonts::waiting());
    EXPECT_TRUE(fonts::ensure(i18n::english(), ""));
    EXPECT_TRUE(fonts::covers(fonts::Family::proportional, symbols));
}

TEST(EncloseDialog, PreviewSizesFollowStyleAndShape) {
    struct Case {
        const char *style, *shape;
        bool shape_drawn;
        float r, text_size, dy;
    };
    for (const Case& c : {Case{"none", "triangle", false, 0, 26, 0}, Case{"shrink", "circle", true, 17, 20, 0},
                          Case{"shrink", "triangle", true, 17, 15, 5.1f}, Case{"shrink", "diamond", true, 17, 15, 0},
                          Case{"enlarge", "triangle", true, 24, 26, 7.2f}, Case{"enlarge", "square", true, 24, 26, 0},
                          Case{"other", "other", true, 17, 20, 0}}) {
        const dialogs::EncloseLook look = dialogs::enclose_look(c.style, c.shape);
        EXPECT_EQ(look.shape, c.shape_drawn) << c.style << " " << c.shape;
        EXPECT_EQ(look.r, c.r) << c.style << " " << c.shape;
        EXPECT_EQ(look.text_size, c.text_size) << c.style << " " << c.shape;
        EXPECT_NEAR(look.dy, c.dy, 1e-5f) << c.style << " " << c.shape;
    }
}

// Every frame the Phonetic Guide is drawn it asks for the interface fonts with the East Asian
// faces, whatever text it shows; Enclose Characters asks for the characters of its text only.
TEST(PhoneticDialog, AsksForTheEastAsianInterfaceFacesWhileDrawn) {
    auto app = app_with("one");
    ToolkitContext toolkit;
    dialogs::EncloseForm enclose;
    enclose.text = "A";
    frame_in_window("faces", 400, 400, [&] { (void)dialogs::draw(*app, enclose); });
    EXPECT_FALSE(app->cjk_wanted) << "Enclose Characters";
    dialogs::PhoneticForm guide = opened<dialogs::PhoneticForm>(*app, "phonetic");
    EXPECT_FALSE(app->cjk_wanted) << "opening draws nothing";
    frame_in_window("faces", 400, 400, [&] { (void)dialogs::draw(*app, guide); });
    EXPECT_TRUE(app->cjk_wanted) << "a Latin guide too";
    app->cjk_wanted = false;
    frame_in_window("faces", 400, 400, [&] { (void)dialogs::draw(*app, guide); });
    EXPECT_TRUE(app->cjk_wanted) << "asked again in the next frame";
}

// The base text shows in the strong style: the interface's semibold face, wider than its regular
// one, at the size of the text around it.
TEST(PhoneticDialog, ShowsTheBaseTextStrong) {
    auto app = app_with("one");
    ToolkitContext toolkit;
    fonts::ensure(i18n::english(), "");
    dialogs::PhoneticForm guide;
    guide.base = "Hamburgefonts";
    float regular = 0, semibold = 0;
    frame_in_window("strong", 400, 400, [&] {
        (void)dialogs::draw(*app, guide);
        regular = ImGui::CalcTextSize(guide.base.c_str()).x;
        fonts::push(fonts::Family::semibold, ImGui::GetFontSize());
        semibold = ImGui::CalcTextSize(guide.base.c_str()).x;
        fonts::pop();
    });
    const json r = dialogs::drawn_items()["base"]["rect"];
    ASSERT_TRUE(r.is_array()) << dialogs::drawn_items().dump();
    ASSERT_GT(semibold, regular) << "the two faces differ";
    EXPECT_FLOAT_EQ(r[2].get<float>(), semibold);
}

// ---- Rows that wrap ----

// The top of the control a form marked under `key`, drawn in a window `width` points wide.
template <class Form>
float top_of(ZuvaApp& app, Form form, float width, const std::string& key) {
    ToolkitContext toolkit;
    for (int i = 0; i < 2; ++i) frame_in_window("wrapping", width, 700, [&] { (void)dialogs::draw(app, form); });
    const json r = dialogs::drawn_items()[key]["rect"];
    EXPECT_TRUE(r.is_array()) << key << " in " << dialogs::drawn_items().dump();
    return r.is_array() ? r[1].get<float>() : -1;
}

// The Paragraph dialog's three page buttons stand in one row, also in a window too narrow for
// them. The Find and Replace page buttons and the Enclose Characters style radios, shorter, stay
// on one line in any dialog.
TEST(DialogRows, PageButtonsStayOnOneLine) {
    auto app = app_with("one");
    const dialogs::ParagraphForm para = opened<dialogs::ParagraphForm>(*app, "paragraph");
    for (const float width : {1200.0f, 120.0f})
        for (const char* page : {"page1", "page2"})
            EXPECT_EQ(top_of(*app, para, width, page), top_of(*app, para, width, "page0")) << page << " at " << width;
    const dialogs::FindForm find = opened<dialogs::FindForm>(*app, "find");
    EXPECT_EQ(top_of(*app, find, 120, "page.goTo"), top_of(*app, find, 120, "page.find"));
    const dialogs::EncloseForm enclose;
    EXPECT_EQ(top_of(*app, enclose, 120, "style.enlarge"), top_of(*app, enclose, 120, "style.none"));
}

// The General rows are a caption and its controls beside it: the direction radios follow the
// "Direction:" caption and the alignment box the "Alignment:" caption, each after the spacing
// between two items, not at the label column of the grids below.
TEST(ParagraphDialog, TheGeneralRowsPutTheirControlsBesideTheirCaptions) {
    auto app = app_with("one");
    const dialogs::ParagraphForm para = opened<dialogs::ParagraphForm>(*app, "paragraph");
    ToolkitContext toolkit;
    float left = 0, direction = 0, alignment = 0, spacing = 0;
    for (int i = 0; i < 2; ++i)
        frame_in_window("general", 600, 700, [&] {
            dialogs::ParagraphForm form = para;
            left = ImGui::GetCursorScreenPos().x;
            (void)dialogs::draw(*app, form);
            direction = ImGui::CalcTextSize(i18n::t("Direction:").c_str()).x;
            alignment = ImGui::CalcTextSize(i18n::t("Alignment:").c_str()).x;
            spacing = ImGui::GetStyle().ItemSpacing.x;
        });
    const json items = dialogs::drawn_items();
    ASSERT_TRUE(items["bidi.rtl"]["rect"].is_array()) << items.dump();
    ASSERT_TRUE(items["align"]["rect"].is_array()) << items.dump();
    EXPECT_FLOAT_EQ(items["bidi.rtl"]["rect"][0].get<float>(), left + direction + spacing);
    EXPECT_FLOAT_EQ(items["align"]["rect"][0].get<float>(), left + alignment + spacing);
}

// The page buttons are a wrapping row in a window that sizes itself to its content: on a screen
// with room for the row they stay on one line on every page, narrower pages included; on a
// screen too narrow for the row the last button goes to the next line.
TEST(ParagraphDialog, ThePageButtonsWrapOnlyWhereTheScreenHasNoRoomForThem) {
    auto app = app_with("one");
    const dialogs::ParagraphForm para = opened<dialogs::ParagraphForm>(*app, "paragraph");
    ToolkitContext toolkit;
    struct Case {
        float screen;
        bool wraps;
    };
    for (const Case c : {Case{800, false}, Case{330, true}})
        for (const uint8_t tab : {uint8_t{0}, uint8_t{1}, uint8_t{2}}) {
            ImGui::GetIO().DisplaySize = ImVec2(c.screen, 600);
            dialogs::ParagraphForm form = para;
            form.tab = tab;
            app->dialog = dialogs::Dialog(form);
            for (int i = 0; i < 4; ++i) frame_with(false, [&] { dialogs::show(*app); });
            ASSERT_TRUE(app->dialog) << "still open";
            const json items = dialogs::drawn_items();
            ASSERT_TRUE(items.contains("page0") && items.contains("page2")) << items.dump();
            const float first = items["page0"]["rect"][1].get<float>(), last = items["page2"]["rect"][1].get<float>();
            EXPECT_EQ(last > first, c.wraps) << "screen " << c.screen << ", page " << int(tab);
            EXPECT_EQ(items["page1"]["rect"][1].get<float>(), first) << "the second button fits beside the first";
        }
    ImGui::GetIO().DisplaySize = ImVec2(800, 600);
}

// The Enclosure entries are the toolkit's selectable rows: each spans to the end of the window's
// content, whatever the width of its label.
TEST(EncloseDialog, TheEnclosureEntriesSpanTheirColumn) {
    auto app = app_with("one");
    ToolkitContext toolkit;
    dialogs::EncloseForm form;
    form.style = "shrink";
    float right = 0;
    for (int i = 0; i < 2; ++i)
        frame_in_window("enclose", 500, 500, [&] {
            (void)dialogs::draw(*app, form);
            right = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
        });
    const json items = dialogs::drawn_items();
    for (const char* shape : {"shape.circle", "shape.square", "shape.triangle", "shape.diamond"}) {
        const json r = items[shape]["rect"];
        ASSERT_TRUE(r.is_array()) << shape << " in " << items.dump();
        EXPECT_NEAR(r[0].get<float>() + r[2].get<float>(), right, 8) << shape;
    }
}

// The text field is 110 points wide and keeps every character typed into it: a third one too,
// which format.enclose then refuses with its reason.
TEST(EncloseDialog, TheTextFieldKeepsWhatIsTyped) {
    auto app = app_with("AB");
    ToolkitContext toolkit;
    select(*app, at(0, 0), at(0, 1));
    dialogs::EncloseForm form = opened<dialogs::EncloseForm>(*app, "enclose");
    ASSERT_EQ(form.text, "A");
    const auto draw = [&] { frame_in_window("enclose", 500, 500, [&] { (void)dialogs::draw(*app, form); }); };
    draw();
    draw();
    const json r = dialogs::drawn_items()["text"]["rect"];
    ASSERT_TRUE(r.is_array()) << dialogs::drawn_items().dump();
    EXPECT_FLOAT_EQ(r[2].get<float>(), 110);
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = ImVec2(r[0].get<float>() + r[2].get<float>() - 4, r[1].get<float>() + r[3].get<float>() / 2);
    draw();
    io.MouseDown[0] = true;
    draw();
    io.MouseDown[0] = false;
    draw();
    io.AddInputCharactersUTF8("BCD");
    draw();
    draw();
    EXPECT_EQ(form.text, "ABCD");
    auto sent = app->session->run("format.enclose", dialogs::enclose_args(form));
    ASSERT_FALSE(sent) << "four characters do not fit inside a shape";
    EXPECT_NE(std::string(sent.error().message()).find("two half-width"), std::string::npos) << sent.error().message();
}

// The three styles stand in one row, also where the window is too narrow for them.
TEST(EncloseDialog, TheStylesStandInOneRow) {
    auto app = app_with("one");
    ToolkitContext toolkit;
    dialogs::EncloseForm form;
    float right = 0;
    for (int i = 0; i < 2; ++i)
        frame_in_window("enclose", 200, 500, [&] {
            ImGui::SetWindowFontScale(2);
            (void)dialogs::draw(*app, form);
            right = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
        });
    const json items = dialogs::drawn_items();
    const json none = items["style.none"]["rect"], shrink = items["style.shrink"]["rect"],
               enlarge = items["style.enlarge"]["rect"];
    ASSERT_TRUE(none.is_array() && shrink.is_array() && enlarge.is_array()) << items.dump();
    ASSERT_GT(enlarge[0].get<float>() + enlarge[2].get<float>(), right) << "the row is wider than the window";
    EXPECT_FLOAT_EQ(shrink[1].get<float>(), none[1].get<float>());
    EXPECT_FLOAT_EQ(enlarge[1].get<float>(), none[1].get<float>());
    EXPECT_GT(shrink[0].get<float>(), none[0].get<float>());
    EXPECT_GT(enlarge[0].get<float>(), shrink[0].get<float>());
}

}  // namespace font_paragraph_dialogs_test
}  // namespace quirewell::interface
