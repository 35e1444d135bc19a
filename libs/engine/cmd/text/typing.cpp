// Typing: text.insert with overtype, smart quotes and the corrections after a typed word;
// Enter with its filler formulas and line patterns; line, page and column breaks and the
// special characters.
#include <nlohmann/json.hpp>

#include "base/try.hpp"
#include "base/utf8.hpp"
#include "doc/model/block.hpp"
#include "engine/cmd/controls/guard.hpp"
#include "engine/cmd/target.hpp"
#include "engine/cmd/text/text.hpp"
#include "engine/cmd/text/text_internal.hpp"
#include "engine/cmd/text_edit.hpp"
#include "engine/cmd/tools/autocorrect.hpp"
#include "engine/session.hpp"
#include "engine/settings/prefs.hpp"

namespace quirewell::engine::cmd::text {
namespace {

// Counts CR, LF, VT and U+2029 (bytes E2 80 A9), a wider set than the CR and U+2029 at which
// insert_text splits paragraphs. insert skips overtype for such text, so a typed break writes over
// nothing.
bool is_para_break(std::string_view text) {
    return text.find_first_of("\r\n\v") != std::string_view::npos ||
           text.find("\xE2\x80\xA9") != std::string_view::npos;
}

// Exactly one byte, so a longer string that ends in a space, such as "1. ", sets off no
// corrections in insert.
bool is_word_ending(std::string_view text) {
    return text.size() == 1 && std::string_view(" ,.;:!?").find(text[0]) != std::string_view::npos;
}

// White space by the Unicode White_Space property, or an opening bracket or dash.
bool opens_quote(char32_t c) {
    if ((c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
        (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000)
        return true;
    return c == '(' || c == '[' || c == '{' || c == '<' || c == 0x2014 || c == 0x2013;
}

// Overtype: selects the characters after the caret that the typed text writes over, never past
// the paragraph's end or an inline object.
void select_overtype(Session& s, std::string_view text) {
    const doc::Pos caret = s.selection.focus;
    const doc::para::Paragraph* p = s.doc.para(caret.story, caret.path);
    // An offset inside a multi-byte character would make the decoding below start in its middle,
    // so nothing is selected then.
    if (!p || !p->is_boundary(static_cast<std::size_t>(caret.off))) return;
    std::size_t n = 0;
    // Counts code points, not bytes: typing "é" (two bytes) over "abc" replaces only the "a".
    for (std::size_t i = 0; i < text.size(); i += base::utf8::decode(text, i).len) ++n;
    std::size_t end = static_cast<std::size_t>(caret.off);
    for (std::size_t k = 0; k < n && end < p->text.size(); ++k) {
        auto c = base::utf8::decode(p->text, end);
        if (c.cp == 0xFFFC) break;
        end += c.len;
    }
    if (end == caret.off) return;
    doc::Pos last = caret;
    last.off = end;
    // The anchor goes to the far end and the focus stays at the caret, because smart_quote runs
    // next and judges the character before the focus.
    s.selection = Selection{last, caret};
}

// The typed quote as it shows at the focus, or none.
std::optional<std::string> smart_quote(const Session& s, char typed) {
    const doc::Pos& at = s.selection.focus;
    const doc::para::Paragraph* p = s.doc.para(at.story, at.path);
    if (!p) return std::nullopt;
    bool opening;
    // Only what stands before the focus decides: in `say "hi"` the first quote follows a space and
    // opens, the second follows "i" and closes. The apostrophe in "don't" closes the same way.
    if (at.off == 0) {
        opening = true;
    } else if (p->is_boundary(static_cast<std::size_t>(at.off))) {
        std::size_t prev = base::utf8::prev_boundary(p->text, static_cast<std::size_t>(at.off));
        opening = opens_quote(base::utf8::decode(p->text, prev).cp);
    } else {
        return std::nullopt;
    }
    if (typed == '"') return opening ? "\xE2\x80\x9C" : "\xE2\x80\x9D";
    return opening ? "\xE2\x80\x98" : "\xE2\x80\x99";
}

// The words typing puts in for "=rand(" and "=lorem(".
struct Filler {
    std::string_view prefix;
    std::array<std::string_view, 3> sentences;
};
constexpr std::array<Filler, 2> kFillers{{
    {"=rand(",
     {"A blank page leaves room for a new idea.", "The morning light falls across a notebook on the desk.",
      "Small changes in spacing can give a story a different rhythm."}},
    {"=lorem(",
     {"Lorem ipsum dolor sit amet, consectetur adipiscing elit.",
      "Sed do eiusmod tempor incididunt ut labore et dolore magna aliqua.",
      "Ut enim ad minim veniam, quis nostrud exercitation ullamco laboris nisi ut aliquip ex ea commodo consequat."}},
}};

// A filler count: an unsigned decimal number from 1 to 200, blanks around it, an optional "+".
std::optional<std::size_t> filler_count(std::string_view t) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!t.empty() && blank(t.front())) t.remove_prefix(1);
    while (!t.empty() && blank(t.back())) t.remove_suffix(1);
    // One sign only, with no blank after it: "+5" gives 5, while "++5" and "+ 5" fail the digit
    // test.
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    if (t.empty()) return std::nullopt;
    std::size_t v = 0;
    for (char c : t) {
        if (c < '0' || c > '9') return std::nullopt;
        // The cap keeps a long run of digits from overflowing and wrapping back into range: once
        // at 1000 the value stays there and is refused below.
        v = std::min<std::size_t>(v * 10 + static_cast<std::size_t>(c - '0'), 1000);  // leading zeros count for nothing
    }
    if (v < 1 || v > 200) return std::nullopt;
    return v;
}

// The filler text a "=rand(…)" or "=lorem(…)" paragraph expands into, or none.
std::optional<std::string> filler_text(std::string_view text) {
    for (const Filler& f : kFillers) {
        if (!text.starts_with(f.prefix) || text.size() < f.prefix.size() + 1 || text.back() != ')') continue;
        std::string_view args = text.substr(f.prefix.size(), text.size() - f.prefix.size() - 1);
        if (args.find_first_of("()") != std::string_view::npos) return std::nullopt;
        std::size_t paras = 5, sentences = 3;
        if (!args.empty()) {
            std::size_t comma = args.find(',');
            if (comma == std::string_view::npos) {
                paras = filler_count(args).value_or(5);
            } else {
                auto p = filler_count(args.substr(0, comma));
                auto q = filler_count(args.substr(comma + 1));
                // Both counts must be good, or both defaults stand: "=rand(2,4)" gives 2
                // paragraphs of 4 sentences, but "=rand(2,x)" and "=rand(2,3,4)" give 5 of 3, the
                // latter because "3,4" is no number.
                if (p && q) {
                    paras = *p;
                    sentences = *q;
                }
            }
        }
        std::string out;
        for (std::size_t i = 0; i < paras; ++i) {
            for (std::size_t k = 0; k < sentences; ++k) {
                if (k > 0) out += ' ';
                out += f.sentences[k % 3];
            }
            // insert_text splits at every CR, the last one included, so the caret ends in a new
            // paragraph after the filler.
            out += '\r';
        }
        return out;
    }
    return std::nullopt;
}

// Shared by the breaks and special characters below. None of their strings holds a CR or U+2029,
// so insert_text keeps them inside the paragraph, and no typing corrections follow.
CmdResult insert_char(Session& s, std::string_view text) {
    QW_TRY(insert_text(s, text, true));
    return sel_result(s);
}

}  // namespace

CmdResult insert(Session& s, const Json& args) {
    if (!args.is_object() || !args.contains("text") || !args["text"].is_string())
        return std::unexpected(CmdError::bad_params("`text` (string) is required"));
    const std::string typed = args["text"].get<std::string>();
    const auto raw = args.find("raw");
    // Only a boolean true turns the corrections off; any other value of `raw` counts as if it were
    // absent.
    const bool autoformat = !(raw != args.end() && raw->is_boolean() && raw->get<bool>());
    const cmd::tools::AutoCorrectPrefs& ac = s.prefs.autocorrect;

    // Read before select_overtype makes a range of its own, which the preference test below would
    // otherwise collapse again.
    const bool had_range = !s.selection.is_caret();
    if (!had_range && s.prefs.overtype && !is_para_break(typed)) select_overtype(s, typed);
    // With the preference off the selected text stays, and the typed text goes in at its start.
    if (had_range && !s.prefs.typingReplacesSelection) s.selection = Selection::caret(s.selection.ordered().first);

    std::string text = typed;
    if (autoformat && typed.size() == 1 && (typed[0] == '"' || typed[0] == '\'') && ac.enabled && ac.smartQuotes)
        if (auto q = smart_quote(s, typed[0])) text = *q;

    QW_TRY(insert_text(s, text, true));

    if (autoformat && is_word_ending(typed)) {
        // The snapshot is taken after the insertion, so it holds the typed character but no
        // correction.
        const Selection snap_sel = s.selection;
        std::optional<doc::para::Paragraph> snap;
        if (const auto* p = s.doc.para(snap_sel.focus.story, snap_sel.focus.path)) snap = *p;
        bool listed = false;
        if (typed == " " && ac.enabled) {
            auto l = QW_TRY(list_autoformat(s));
            listed = l;
        }
        if (!listed) {
            QW_TRY(tools::autocorrect_zuva(s, false));
            if (typed == " " && ac.enabled && ac.dashes) QW_TRY(dash_autoformat(s));
        }
        const auto* now = snap ? s.doc.para(snap_sel.focus.story, snap_sel.focus.path) : nullptr;
        if (snap && now && !(*now == *snap)) {
            // Puts the snapshot back into a copy of the corrected document and pushes that as a
            // step of its own, so one undo takes back the correction and leaves the typed
            // character. The document is copied only when the paragraph did change.
            doc::Document before = s.doc;
            if (auto p = before.para_mut(snap_sel.focus.story, snap_sel.focus.path)) {
                **p = std::move(*snap);
                (*p)->touch();
                s.push_undo("AutoFormat", std::move(before), snap_sel);
            }
        }
    }
    return sel_result(s);
}

// Tries its cases in turn: a refusal by the guard, a filler formula, a line pattern, then a plain
// split. The earlier cases return at once, so the word correction runs only before a plain split.
CmdResult new_paragraph(Session& s, const Json&) {
    if (controls::refuses_paragraph(s)) return sel_result(s);
    QW_TRY(controls::prepare_edit(s));

    if (s.selection.is_caret()) {
        const doc::Pos caret = s.selection.focus;
        const doc::para::Paragraph* p = s.doc.para(caret.story, caret.path);
        // The 6 is the length of "=rand(", the shorter prefix, so shorter paragraphs are passed
        // over without a closer look.
        if (p && caret.off == p->text.size() && p->text.size() >= 6)
            if (auto filler = filler_text(p->text)) {
                doc::Pos start = caret;
                start.off = 0;
                s.selection = Selection{start, caret};
                QW_TRY(insert_text(s, *filler, true));
                return sel_result(s);
            }
    }

    auto deleted = QW_TRY(delete_selection(s));
    doc::Pos at = deleted;

    const doc::para::Paragraph* p = s.doc.para(at.story, at.path);
    if (p && !p->text.empty()) {
        auto border = border_line(s, at);
        auto counts = border ? std::nullopt : table_line(s, at);
        if (border || counts) {
            // Enter is first carried out as a plain split, and that result is set aside as the
            // undo state. The line is then applied to the document as it was before the split, so
            // undo gives what Enter alone would have left, with the typed symbols still there.
            doc::Document kept = s.doc;
            const Selection kept_sel = s.selection;
            auto split = QW_TRY(split_para_as(s, at, true));
            s.selection = Selection::caret(split);
            doc::Document split_doc = std::move(s.doc);
            const Selection split_sel = s.selection;
            s.doc = std::move(kept);
            s.selection = kept_sel;
            QW_TRY(border ? apply_border_line(s, at, *border) : apply_table_line(s, at, *counts));
            s.goal_x.reset();
            s.push_undo("AutoFormat", std::move(split_doc), split_sel);
            return sel_result(s);
        }
    }

    if (s.selection.is_caret() && at.off != 0) {
        QW_TRY(tools::autocorrect_zuva(s, true));
        // The correction may change the length of the text before the caret, so the old offset can
        // no longer be relied on.
        at = s.selection.focus;
    }
    auto split = QW_TRY(split_para_as(s, at, true));
    s.selection = Selection::caret(split);
    s.goal_x.reset();
    return sel_result(s);
}

// LF stays within the paragraph as a line break, since insert_text does not split at it.
CmdResult line_break(Session& s, const Json&) { return insert_char(s, "\n"); }
CmdResult page_break(Session& s, const Json&) { return insert_char(s, "\f"); }
CmdResult column_break(Session& s, const Json&) { return insert_char(s, "\x0E"); }
CmdResult nbsp(Session& s, const Json&) { return insert_char(s, "\xC2\xA0"); }
CmdResult nb_hyphen(Session& s, const Json&) { return insert_char(s, "\xE2\x80\x91"); }
CmdResult optional_hyphen(Session& s, const Json&) { return insert_char(s, "\xC2\xAD"); }
CmdResult em_dash(Session& s, const Json&) { return insert_char(s, "\xE2\x80\x94"); }
CmdResult copyright(Session& s, const Json&) { return insert_char(s, "\xC2\xA9"); }
CmdResult registered(Session& s, const Json&) { return insert_char(s, "\xC2\xAE"); }
CmdResult trademark(Session& s, const Json&) { return insert_char(s, "\xE2\x84\xA2"); }
CmdResult ellipsis(Session& s, const Json&) { return insert_char(s, "\xE2\x80\xA6"); }

}  // namespace quirewell::engine::cmd::text
