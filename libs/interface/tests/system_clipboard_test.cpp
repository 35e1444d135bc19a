/*
 * Checks the functions between editor commands and the system clipboard against an in-memory
 * pasteboard, so no real clipboard is touched. For a paste, fill adds to the command's parameters
 * what the caller left out; for a copy, put_result writes the command's result to the board. When
 * a paste finds nothing, explain replaces the error with the sentence nothing_to_paste builds from
 * the board's format names. Each test makes its own FakeBoard, reaches it through the callbacks of
 * a Services, and changes its fields between calls to set up the next situation.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "interface/services.hpp"
#include "interface/system_clipboard.hpp"

namespace quirewell::interface {
namespace {

using Json = nlohmann::json;
using namespace system_clipboard;

// A pasteboard that holds fixed texts and records what is put on it.
struct FakeBoard {
    // An unset value means the board does not hold that form, which is different from holding an
    // empty text.
    std::optional<std::string> text, html, rtf, png;
    std::vector<std::string> formats;
    // When false, the HTML write reports failure and records nothing, which lets a test see the
    // fallback to plain text.
    bool html_writable = true;
    std::vector<std::pair<std::string, std::string>> written;  // (html, text), html empty for text alone
    // The callbacks capture this, so the FakeBoard must outlive the Services it returns. They read
    // the fields when called: a field changed after board() is seen by a Services made earlier,
    // and writes made through several Services gather in the same list.
    Services board() {
        Services b;
        b.clipboard_text = [this] { return text; };
        b.clipboard_html = [this] { return html; };
        b.clipboard_rtf = [this] { return rtf; };
        b.clipboard_png = [this] { return png; };
        b.set_clipboard_html = [this](const std::string& h, const std::string& t) {
            if (html_writable) written.emplace_back(h, t);
            return html_writable;
        };
        b.set_clipboard_text = [this](const std::string& t) { written.emplace_back("", t); };
        b.clipboard_formats = [this] { return formats; };
        return b;
    }
};

// Paste Special takes the pasteboard's picture as PNG bytes also when it holds no PNG as such:
// a picture it holds as pixels is encoded.
TEST(SystemClipboard, PasteSpecialTakesAPictureThatIsNoPng) {
    // The png field stays unset, so the picture can only come from the clipboard_picture callback
    // set below, a single opaque red pixel.
    FakeBoard fake;
    Services board = fake.board();
    board.clipboard_picture = [] {
        return std::optional<paste_picture::ClipboardPicture>(paste_picture::Rgba{1, 1, {255, 0, 0, 255}});
    };
    Json params = Json::object();
    fill(board, "edit.pasteSpecial", params, nullptr);
    ASSERT_TRUE(params.contains("picture")) << params.dump();
    // The picture travels as base64 text. Searching backwards from position 0 makes rfind a prefix
    // test, so the bytes after the signature are not pinned.
    EXPECT_EQ(params["picture"].get<std::string>().rfind("iVBORw0KGgo", 0), 0u) << "a PNG file's signature";
    Json plain = Json::object();
    fill(board, "edit.paste", plain, nullptr);
    EXPECT_FALSE(plain.contains("picture")) << "only Paste Special takes a picture";
}

// Five results go in and three writes come out. The empty text and the null result write nothing;
// "x" goes out with its HTML; "y" has HTML, but the board refuses it, so the text is written
// alone; "z" has no HTML to begin with.
TEST(SystemClipboard, CopiesPutTextAndHtml) {
    FakeBoard fake;
    put_result(fake.board(), Json{{"text", ""}, {"html", "<b>x</b>"}});
    put_result(fake.board(), Json(nullptr));
    EXPECT_TRUE(fake.written.empty()) << "an empty text changes nothing";
    put_result(fake.board(), Json{{"text", "x"}, {"html", "<b>x</b>"}});
    fake.html_writable = false;
    put_result(fake.board(), Json{{"text", "y"}, {"html", "<b>y</b>"}});
    put_result(fake.board(), Json{{"text", "z"}});
    EXPECT_EQ(fake.written,
              (std::vector<std::pair<std::string, std::string>>{{"<b>x</b>", "x"}, {"", "y"}, {"", "z"}}));
}

TEST(SystemClipboard, PastesTakeWhatTheCallerLeftOut) {
    FakeBoard fake;
    fake.text = "board text";
    fake.html = "<p>board</p>";
    fake.rtf = "{\\rtf1 board}";
    fake.png = std::string("\x89PNG", 4);
    struct Case {
        const char* id;
        Json params;
        Json want;
    };
    // Besides the text rule, the rows show that one formatted form from the caller keeps out the
    // board's others: with "html" given, only the board's text is added and its RTF is not. A text
    // that is no string, such as 5, still counts as the caller's own. Null parameters stay null.
    const Case cases[] = {
        {"edit.paste", Json::object(), {{"text", "board text"}, {"html", "<p>board</p>"}, {"rtf", "{\\rtf1 board}"}}},
        // A text of the caller's own pastes as it is; the pasteboard's forms of another text stay out.
        {"edit.paste", {{"text", "x"}}, {{"text", "x"}}},
        {"edit.pasteMerge", {{"text", "hello world"}}, {{"text", "hello world"}}},
        {"edit.pasteSpecial", {{"text", "x"}, {"as", "html"}}, {{"text", "x"}, {"as", "html"}}},
        {"edit.paste", {{"text", 5}}, {{"text", 5}}},
        // The same text as the pasteboard's (line ends aside) keeps its formatted forms.
        {"edit.paste",
         {{"text", "board text"}},
         {{"text", "board text"}, {"html", "<p>board</p>"}, {"rtf", "{\\rtf1 board}"}}},
        {"edit.paste", {{"html", "<i>mine</i>"}}, {{"text", "board text"}, {"html", "<i>mine</i>"}}},
        {"edit.pasteText", Json::object(), {{"text", "board text"}}},
        {"edit.pasteSpecial", {{"rtf", "r"}}, {{"text", "board text"}, {"rtf", "r"}}},
        {"edit.pasteSpecial",
         Json::object(),
         {{"text", "board text"}, {"html", "<p>board</p>"}, {"rtf", "{\\rtf1 board}"}, {"picture", "iVBORw=="}}},
        {"edit.copy", Json::object(), Json::object()},
        {"edit.paste", Json(nullptr), Json(nullptr)},
    };
    for (const auto& c : cases) {
        // fill changes its parameters in place, so it works on a copy of the constant row.
        Json params = c.params;
        // No value returned means that the paste command itself still has to run with the filled
        // parameters.
        EXPECT_EQ(fill(fake.board(), c.id, params, nullptr), std::nullopt);
        EXPECT_EQ(params, c.want) << c.id << " " << c.params.dump();
    }
    // The caller's CRLF text matches the board's LF text, so HTML and RTF are added, while the
    // caller's own line ends stay as they were.
    fake.text = "two\nlines";
    Json lines{{"text", "two\r\nlines"}};
    fill(fake.board(), "edit.paste", lines, nullptr);
    EXPECT_EQ(lines, (Json{{"text", "two\r\nlines"}, {"html", "<p>board</p>"}, {"rtf", "{\\rtf1 board}"}}));
    // Blank HTML and an empty text are not taken.
    fake.text = "";
    // The RTF set at the top of the test is still on the board, so it is the one form left to
    // take.
    fake.html = " \n\t ";
    Json params = Json::object();
    fill(fake.board(), "edit.pasteMerge", params, nullptr);
    EXPECT_EQ(params, (Json{{"rtf", "{\\rtf1 board}"}}));
    // A picture paste of the text's files stands for the paste itself.
    fake.text = "/tmp/a.png";
    params = Json::object();
    // The callback is handed the board's text, and the value it returns becomes fill's own result
    // in place of nullopt.
    auto pasted = fill(fake.board(), "edit.paste", params, [](const std::string& t) -> std::optional<Json> {
        return Json{{"pictures", t}};
    });
    EXPECT_EQ(pasted, (Json{{"pictures", "/tmp/a.png"}}));
}

TEST(SystemClipboard, EmptyPastesSayWhatThePasteboardHolds) {
    FakeBoard fake;
    EXPECT_EQ(nothing_to_paste(Services{}), "the clipboard is empty");
    // Names are trimmed and listed once, so the two spellings of text/x-moz-url give one entry;
    // the other three names are left out of the message.
    fake.formats = {"TARGETS", "text/x-moz-url", " text/x-moz-url ", "SAVE_TARGETS", "chromium/x-web-custom-data"};
    EXPECT_EQ(nothing_to_paste(fake.board()), "nothing on the clipboard can be pasted here (it holds text/x-moz-url)");
    // Six of the nine names are listed and the remaining three only counted, the 80-character one
    // among them.
    fake.formats = {"a", "b", "c", "d", "e", "f", "g", "h", std::string(80, 'x')};
    EXPECT_EQ(nothing_to_paste(fake.board()),
              "nothing on the clipboard can be pasted here (it holds a, b, c, d, e, f and 3 more)");
    // A long name is cut to its first 60 characters.
    fake.formats = {std::string(80, 'x'), "TIMESTAMP"};
    EXPECT_EQ(nothing_to_paste(fake.board()),
              "nothing on the clipboard can be pasted here (it holds " + std::string(60, 'x') + ")");
    // When every name is one that is left out, the board reads as empty even though its format
    // list is not.
    fake.formats = {"INCR", "MULTIPLE", "application/x-qt-image"};
    EXPECT_EQ(nothing_to_paste(fake.board()), "the clipboard is empty");
}

// A paste that found the clipboard empty fails with what the pasteboard holds, shown in the status
// line too; any other failure, a success and other commands pass as they are.
TEST(SystemClipboard, OnlyAnEmptyPastesErrorIsExplained) {
    FakeBoard fake;
    fake.formats = {"TARGETS", "text/x-moz-url"};
    const std::string said = "nothing on the clipboard can be pasted here (it holds text/x-moz-url)";
    struct Case {
        const char* id;
        // The error text must match exactly: the row with a full stop at its end passes through
        // unchanged, as does the same error from a copy.
        std::expected<nlohmann::json, UiError> outcome;
        std::string error;  // empty: a success
        bool shown;
    } cases[] = {
        {"edit.paste", std::unexpected(UiError("the clipboard is empty")), said, true},
        {"edit.pasteText", std::unexpected(UiError("the clipboard is empty")), said, true},
        {"edit.pasteMerge", std::unexpected(UiError("the clipboard is empty")), said, true},
        {"edit.pasteSpecial", std::unexpected(UiError("the clipboard is empty")), said, true},
        {"edit.paste", std::unexpected(UiError("the clipboard is empty.")), "the clipboard is empty.", false},
        {"edit.copy", std::unexpected(UiError("the clipboard is empty")), "the clipboard is empty", false},
        {"edit.paste", nlohmann::json{{"pasted", true}}, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        std::vector<std::string> shown;
        const auto out = explain(fake.board(), c.id, c.outcome, [&](const std::string& m) { shown.push_back(m); });
        if (c.error.empty()) {
            ASSERT_TRUE(out);
            EXPECT_EQ(*out, *c.outcome);
        } else {
            ASSERT_FALSE(out);
            EXPECT_EQ(out.error().message(), c.error);
        }
        // Comparing the whole list also catches a message shown twice, or one shown for an outcome
        // that passes unchanged.
        EXPECT_EQ(shown, c.shown ? std::vector<std::string>{said} : std::vector<std::string>{});
    }
    // Without the format list the pasteboard is described as empty.
    const auto bare = explain(Services{}, "edit.paste", std::unexpected(UiError("the clipboard is empty")), {});
    ASSERT_FALSE(bare);
    EXPECT_EQ(bare.error().message(), "the clipboard is empty");
}

}  // namespace
}  // namespace quirewell::interface
