// The LaTeX reader's lexer and driver: the whole source becomes one token list, the preamble
// gives the title and author, and the body's tokens run through the parser into paragraphs.
#include <unicode/uchar.h>

#include <algorithm>

#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "doc/model/document.hpp"
#include "formats/hub/to_doc.hpp"
#include "formats/latex/latex.hpp"
#include "formats/latex/reader.hpp"
#include "formats/text/txt.hpp"

namespace quirewell::formats::latex {

namespace {

// Longer input is cut at this many bytes (32 MiB) in import rather than refused, so the cut can
// fall inside a word, a group or an open environment. The lexer and parser therefore accept a
// source that ends anywhere.
constexpr std::size_t kMaxInput = 33554432;
constexpr std::size_t kMaxEnvName = 64;
// Bounds the recursion of the parser. At this depth a group becomes its raw text, a text argument
// becomes empty, and a \begin no longer opens its environment, though the tokens behind it are
// still read in place.
constexpr unsigned kMaxDepth = 32;

bool ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A paragraph break is a Par token and not blank Text, so skipping blanks while looking for an
// argument stops at an empty line.
bool blank_text(const Tok& t) { return t.kind == Tok::Text && base::trim_white_space(t.text).empty(); }

// Bodies of these environments are never split into tokens: backslashes, braces and percent signs
// in them are plain characters. The comment environment is in the list so that its body is passed
// over the same way, and the lexer then drops it.
bool raw_environment(std::string_view n) {
    for (std::string_view e : {"verbatim", "Verbatim", "verbatim*", "lstlisting", "minted", "alltt", "comment"})
        if (n == e) return true;
    return false;
}

bool math_environment(std::string_view n) {
    for (std::string_view e :
         {"equation", "equation*", "align", "align*", "alignat", "alignat*", "gather", "gather*", "multline",
          "multline*", "flalign", "flalign*", "eqnarray", "eqnarray*", "displaymath", "math"})
        if (n == e) return true;
    return false;
}

std::string collapse_white_space(std::string_view s) {
    std::string out;
    for (std::string_view w : base::white_space_words(s)) {
        if (!out.empty()) out += ' ';
        out += w;
    }
    return out;
}

// The plain text of a command argument's blocks: its paragraphs' texts, one space between words.
std::string arg_plain_text(const std::vector<model::FBlock>& blocks) {
    std::string joined;
    for (const auto& b : blocks)
        if (const auto* p = b.para()) {
            if (!joined.empty()) joined += ' ';
            joined += p->text();
        }
    return collapse_white_space(joined);
}

std::string replace_all_of(std::string s, std::string_view from, std::string_view to) {
    std::size_t at = 0;
    // The search resumes behind the inserted text, so a replacement is never matched again. The
    // pattern must not be empty: an empty one would be found at each position and the loop would
    // not end.
    while ((at = s.find(from, at)) != std::string::npos) {
        s.replace(at, from.size(), to);
        at += to.size();
    }
    return s;
}

}  // namespace

// ---- lexer ----

void Lexer::text(std::string_view s) {
    // Neighbouring text joins into one token because ligatures are replaced token by token. A
    // dash, a comment to the end of the line and another dash on the next line give the single
    // text "--", which becomes one en dash.
    if (!toks.empty() && toks.back().kind == Tok::Text)
        toks.back().text += s;
    else
        toks.push_back(Tok{Tok::Text, std::string(s), false});
}

// Returns the source up to the delimiter and moves behind it. Without a delimiter it takes
// everything left, so an unclosed formula or verbatim body runs to the end of the source.
std::string Lexer::until(std::string_view delimiter) {
    const std::size_t at = src.find(delimiter, pos);
    if (at == std::string_view::npos) {
        std::string rest(src.substr(pos));
        pos = src.size();
        return rest;
    }
    std::string out(src.substr(pos, at - pos));
    pos = at + delimiter.size();
    return out;
}

// On failure `pos` stays where it was, and the caller emits \begin or \end as an ordinary command
// with the text behind it still to be read.
std::optional<std::string> Lexer::env_name() {
    const std::size_t start = pos;
    std::size_t p = pos;
    while (p < src.size() && (src[p] == ' ' || src[p] == '\t')) ++p;
    if (p >= src.size() || src[p] != '{') return std::nullopt;
    // Only the next 65 bytes are searched, so that unclosed names cost no more than their bound.
    const std::size_t close = src.substr(p + 1, kMaxEnvName + 1).find('}');
    if (close == std::string_view::npos) {
        pos = start;
        return std::nullopt;
    }
    // The offset `close` counts from behind the opening brace. For "{ab}" with the brace at p it
    // is 2, so reading goes on at p + 4, just behind the closing brace.
    pos = p + 1 + close + 1;
    return std::string(base::trim_white_space(src.substr(p + 1, close)));
}

// Looks at one byte to choose a branch, and the branches move `pos` past what they read. The
// special characters are ASCII, so testing single bytes cannot mistake part of a longer UTF-8
// character for one of them.
void Lexer::run() {
    while (pos < src.size()) {
        const char c = src[pos];
        if (c == '\\') {
            if (pos + 1 >= src.size()) break;
            if (ascii_letter(src[pos + 1])) {
                std::size_t e = pos + 1;
                while (e < src.size() && ascii_letter(src[e])) ++e;
                std::string name(src.substr(pos + 1, e - pos - 1));
                // A star directly behind the letters belongs to the name, so "chapter*" and
                // "chapter" reach the parser as two different commands, and comparisons there must
                // list both.
                if (e < src.size() && src[e] == '*') {
                    name += '*';
                    ++e;
                }
                pos = e;
                if (name == "begin") {
                    auto env = env_name();
                    if (!env) {
                        toks.push_back(Tok{Tok::Cmd, name, false});
                    } else if (raw_environment(*env)) {
                        // The rest of the \begin line is skipped, which keeps options written
                        // there, such as a listing's language, out of the code. The body starts
                        // with the first character of the next line.
                        until("\n");
                        std::string body = until("\\end{" + *env + "}");
                        if (*env != "comment") toks.push_back(Tok{Tok::Verbatim, std::move(body), false});
                    } else if (math_environment(*env)) {
                        std::string body = until("\\end{" + *env + "}");
                        // Only the math environment is set inline; the other names in the list are
                        // display formulas that get a paragraph of their own.
                        toks.push_back(Tok{Tok::Math, std::move(body), *env != "math"});
                    } else {
                        toks.push_back(Tok{Tok::Begin, std::move(*env), false});
                    }
                    continue;
                }
                if (name == "end") {
                    auto env = env_name();
                    toks.push_back(env ? Tok{Tok::End, std::move(*env), false} : Tok{Tok::Cmd, name, false});
                    continue;
                }
                if (name == "verb" || name == "verb*") {
                    if (pos >= src.size()) continue;
                    const auto d = base::utf8::decode(src, pos);
                    pos += d.len;
                    // A letter or white space cannot delimit \verb, so no Verb token is made for
                    // it.
                    if (u_isUAlphabetic(static_cast<UChar32>(d.cp)) || base::is_white_space(d.cp)) continue;
                    // The delimiter is taken from the source as its full byte sequence, so a
                    // multi-byte character works as well as a bar: \verb|a_b| gives the content
                    // "a_b".
                    std::string content = until(src.substr(pos - d.len, d.len));
                    toks.push_back(Tok{Tok::Verb, std::move(content), false});
                    continue;
                }
                toks.push_back(Tok{Tok::Cmd, std::move(name), false});
                bool line_feed = false;
                while (pos < src.size()) {
                    if (src[pos] == ' ' || src[pos] == '\t') {
                        ++pos;
                    } else if (src[pos] == '\n' && !line_feed) {
                        line_feed = true;
                        ++pos;
                    } else {
                        break;
                    }
                }
                continue;
            }
            // A backslash before a non-letter names a command of exactly one character, decoded as
            // UTF-8 so that its bytes stay together. Two backslashes thus give a Cmd token whose
            // text is a single backslash, the form raw_text tests for.
            const auto d = base::utf8::decode(src, pos + 1);
            pos += 1 + d.len;
            if (d.cp == '(') {
                toks.push_back(Tok{Tok::Math, until("\\)"), false});
            } else if (d.cp == '[') {
                toks.push_back(Tok{Tok::Math, until("\\]"), true});
            } else {
                toks.push_back(Tok{Tok::Cmd, std::string(src.substr(pos - d.len, d.len)), false});
            }
            continue;
        }
        if (c == '{' || c == '}' || c == '&' || c == '~') {
            toks.push_back(Tok{c == '{'   ? Tok::Open
                               : c == '}' ? Tok::Close
                               : c == '&' ? Tok::Amp
                                          : Tok::Tilde,
                               {},
                               false});
            ++pos;
            continue;
        }
        if (c == '\t' || c == '\n' || c == '\r' || c == ' ') {
            // Only line feeds are counted, so Windows line ends work too: "\r\n\r\n" has two feeds
            // and ends the paragraph, while "a \r\n b" has one and becomes "a b".
            unsigned feeds = 0;
            while (pos < src.size() && (src[pos] == '\t' || src[pos] == '\n' || src[pos] == '\r' || src[pos] == ' ')) {
                if (src[pos] == '\n') ++feeds;
                ++pos;
            }
            if (feeds >= 2)
                toks.push_back(Tok{Tok::Par, {}, false});
            else
                text(" ");
            continue;
        }
        if (c == '$') {
            // The double dollar has to be tested first. Otherwise "$$x$$" would read as an empty
            // inline formula, the plain text "x" and another empty formula.
            if (pos + 1 < src.size() && src[pos + 1] == '$') {
                pos += 2;
                toks.push_back(Tok{Tok::Math, until("$$"), true});
            } else {
                ++pos;
                toks.push_back(Tok{Tok::Math, until("$"), false});
            }
            continue;
        }
        if (c == '%') {
            // A comment takes its line feed with it, and the next line's indentation is skipped as
            // well, so "foo%" followed by an indented "bar" joins to "foobar" without a space.
            until("\n");
            while (pos < src.size() && (src[pos] == ' ' || src[pos] == '\t')) ++pos;
            continue;
        }
        std::size_t e = pos + 1;
        while (e < src.size() && std::string_view("\t\n\r $%&\\{}~").find(src[e]) == std::string_view::npos) ++e;
        text(src.substr(pos, e - pos));
        pos = e;
    }
}

namespace {

std::vector<Tok> lex(std::string_view src) {
    Lexer lx;
    lx.src = src;
    lx.run();
    return std::move(lx.toks);
}

}  // namespace

// ---- text helpers ----

std::string ligatures(std::string text) {
    // Order matters: longer patterns come before the shorter ones they contain. If "--" were
    // replaced first, "---" would turn into an en dash and a hyphen and the em dash would never
    // match; the same holds for the double and single backquote.
    static constexpr std::pair<std::string_view, std::string_view> kLigatures[] = {
        {"---", "\u2014"}, {"--", "\u2013"}, {"``", "\u201C"}, {"''", "\u201D"},
        {"`", "\u2018"},   {"<<", "\u00AB"}, {">>", "\u00BB"},
    };
    for (const auto& [from, to] : kLigatures) text = replace_all_of(std::move(text), from, to);
    return text;
}

// Flattens tokens to readable text without running any command. Known symbols become their
// characters and unknown commands keep their backslash and name, while braces, paragraph breaks,
// ampersands, verbatim bodies and environment marks vanish.
std::string raw_text(Toks toks) {
    std::string out;
    for (const Tok& t : toks) {
        switch (t.kind) {
        case Tok::Cmd:
            if (auto s = text_symbol(t.text))
                out += *s;
            else if (t.text == "\\")
                out += ' ';
            else
                out += "\\" + t.text;
            break;
        case Tok::Text:
        case Tok::Math:
        case Tok::Verb:
            out += t.text;
            break;
        case Tok::Tilde:
            out += ' ';
            break;
        default:
            break;
        }
    }
    return std::string(base::trim_white_space(out));
}

std::string source_of(Toks toks) {
    std::string out;
    for (const Tok& t : toks) {
        switch (t.kind) {
        case Tok::Cmd:
            out += "\\" + t.text;
            // The lexer swallowed the blank behind a command name, so one is put back here.
            // Without it \alpha followed by the text "x" would be written as \alphax, a different
            // command. Single-character names such as \% need no separator.
            if (std::all_of(t.text.begin(), t.text.end(), ascii_letter)) out += ' ';
            break;
        case Tok::Open:
            out += '{';
            break;
        case Tok::Close:
            out += '}';
            break;
        case Tok::Text:
        case Tok::Verbatim:
        case Tok::Verb:
            out += t.text;
            break;
        case Tok::Par:
            out += ' ';
            break;
        case Tok::Amp:
            out += '&';
            break;
        case Tok::Tilde:
            out += '~';
            break;
        case Tok::Math:
            // Display formulas also come back between single dollars; the `display` flag is not
            // kept in this form.
            out += "$" + t.text + "$";
            break;
        case Tok::Begin:
            out += "\\begin{" + t.text + "}";
            break;
        case Tok::End:
            out += "\\end{" + t.text + "}";
            break;
        }
    }
    return std::string(base::trim_white_space(out));
}

// ---- parser: paragraphs ----

void Parser::text(std::string_view s) {
    // Bookmarks are skipped in looking for what the new text follows, since they show nothing: "a
    // ", a bookmark and " b" must still give one space between the letters.
    const model::Inline* last = nullptr;
    for (auto it = para.inlines.rbegin(); it != para.inlines.rend(); ++it)
        if (!std::holds_alternative<model::Bookmark>(*it)) {
            last = &*it;
            break;
        }
    // Leading spaces are dropped at the start of a paragraph and behind a space or line feed.
    // Behind another inline, such as a formula, they are kept.
    bool drop = last == nullptr;
    if (const auto* t = last ? std::get_if<model::Text>(last) : nullptr)
        drop = t->text.empty() || t->text.back() == ' ' || t->text.back() == '\n';
    if (drop)
        while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    if (!s.empty()) para.push_text(s, fmt);
}

void Parser::flush() {
    // The open paragraph is taken out and replaced first, so the parser can go on with a fresh one
    // whichever way this returns.
    model::Para p = std::move(para);
    para = model::Para{};
    p.trim_with(U" \t\r\n", U" \t\r\n");
    // Only empty text counts as nothing. A paragraph holding just a bookmark or a formula is kept,
    // and so is an empty one that carries a list mark.
    const bool empty = std::all_of(p.inlines.begin(), p.inlines.end(), [](const model::Inline& i) {
        const auto* t = std::get_if<model::Text>(&i);
        return t && t->text.empty();
    });
    if (empty && !p.list) return;
    if (p.kind == model::ParaKind::Normal) p.kind = para_kind;
    if (!p.align) p.align = para_align;
    // The flag is cleared only when a paragraph takes it. As empty paragraphs have already
    // returned above, a page break followed by blank lines waits for the next paragraph with
    // content.
    if (page_break) {
        p.page_break_before = true;
        page_break = false;
    }
    keep(std::move(p));
}

void Parser::keep(model::Para p) {
    if (budget) {
        // Only text adds to the byte count; formulas and bookmarks add none, though their
        // paragraph is still reported to the budget.
        std::size_t bytes = 0;
        for (const model::Inline& i : p.inlines)
            if (const auto* t = std::get_if<model::Text>(&i)) bytes += t->text.size();
        if (!budget->paragraph(bytes)) return;
    }
    blocks.emplace_back(std::move(p));
}

void Parser::flush_pending() {
    if (!pending) return;
    std::string s = std::move(*pending);
    pending.reset();
    text(ligatures(std::move(s)));
}

model::Flow Parser::finish() {
    // Left-over text has to join the open paragraph before that is closed, or the last words of
    // the run would be lost. The blocks and meta are moved out, so this is the last call on a
    // parser.
    flush_pending();
    flush();
    model::Flow f;
    f.blocks = std::move(blocks);
    f.meta = std::move(meta);
    return f;
}

// Adds a bookmark at the current place unless 64 already stand in a row there. The backward walk
// stops at the same bound, so a long series of labels costs no more per label.
void Parser::anchor(std::string_view name) {
    unsigned n = 0;
    for (auto it = para.inlines.rbegin(); it != para.inlines.rend() && n < 64; ++it, ++n)
        if (!std::holds_alternative<model::Bookmark>(*it)) break;
    if (n >= 64) return;
    para.inlines.emplace_back(model::Bookmark{std::string(name)});
}

// ---- parser: token loop ----

void Parser::run_nested(Toks inner, const std::function<void(model::Fmt&)>& edit) {
    // The nested run works on this same parser, so its text continues the open paragraph and its
    // blocks land in order. Only the format and the reading position are restored. Callers must
    // have moved `pos` past `inner`, or it is read twice, and must check the depth themselves; a
    // changed paragraph kind or alignment stays unless they restore it.
    const model::Fmt saved_fmt = fmt;
    const Toks saved_toks = toks;
    const std::size_t saved_pos = pos;
    if (edit) edit(fmt);
    toks = inner;
    pos = 0;
    ++depth;
    run(std::nullopt);
    flush_pending();
    --depth;
    toks = saved_toks;
    pos = saved_pos;
    fmt = saved_fmt;
}

// Runs until an \end whose name is `stop`, the end of the slice or an exceeded budget. On a match
// `pos` is already behind the \end; other \end tokens are ignored. Handlers may move `pos` or swap
// `toks`, and `t` stays valid because the slices only view tokens stored elsewhere.
void Parser::run(std::optional<std::string_view> stop) {
    // Text still waiting from an argument read before this run stands in front of its first token
    // in the source, so it is written first.
    flush_pending();
    while (pos < toks.size() && !(budget && budget->over())) {
        const Tok& t = toks[pos++];
        switch (t.kind) {
        case Tok::Cmd:
            command(t.text);
            break;
        case Tok::Open: {
            // Steps back onto the brace so that arg_tokens finds the matching close and leaves
            // `pos` behind it. Kind and alignment are applied when a paragraph ends, so a setting
            // made in the group reaches paragraphs ended inside it, not one still open at its
            // close.
            --pos;
            const Toks inner = arg_tokens();
            const auto kind = para_kind;
            const auto align = para_align;
            if (depth >= kMaxDepth)
                text(raw_text(inner));
            else
                run_nested(inner, nullptr);
            para_kind = kind;
            para_align = align;
            break;
        }
        // Closing braces of a group are consumed along with it, so one met here has no partner and
        // is dropped.
        case Tok::Close:
            break;
        case Tok::Text:
            text(ligatures(t.text));
            break;
        case Tok::Par:
            flush();
            break;
        case Tok::Amp:
            text(" ");
            break;
        case Tok::Tilde:
            text("\u00A0");
            break;
        case Tok::Math: {
            std::string linear = latex_to_linear(t.text);
            if (linear.empty()) break;
            // The flushes on both sides give a display formula its own paragraph and split the
            // text around it in two.
            if (t.display) {
                flush();
                para.inlines.emplace_back(model::Equation{std::move(linear), true});
                flush();
            } else {
                para.inlines.emplace_back(model::Equation{std::move(linear), false});
            }
            break;
        }
        case Tok::Verbatim: {
            flush();
            std::string_view body = t.text;
            // One line feed is cut at either end, then each line becomes a paragraph. The body
            // "a\n\nb\n" loses its last feed and gives three: "a", an empty one and "b". An empty
            // body gives none.
            if (body.starts_with('\n')) body.remove_prefix(1);
            if (body.ends_with('\n')) body.remove_suffix(1);
            std::vector<std::string_view> lines;
            if (!body.empty()) {
                std::size_t start = 0;
                while (true) {
                    const std::size_t nl = body.find('\n', start);
                    if (nl == std::string_view::npos) {
                        lines.push_back(body.substr(start));
                        break;
                    }
                    lines.push_back(body.substr(start, nl - start));
                    start = nl + 1;
                    if (start == body.size()) break;
                }
            }
            for (std::string_view line : lines) {
                while (line.ends_with('\r')) line.remove_suffix(1);
                // Code lines bypass text() and flush(): their indentation stays, "--" is not
                // turned into a dash, and the current alignment and format do not apply.
                model::Para p;
                p.kind = model::ParaKind::Code;
                p.push_text(line, model::Fmt{});
                if (base::trim_white_space(line).empty()) p.inlines.emplace_back(model::Text{});
                keep(std::move(p));
            }
            break;
        }
        case Tok::Verb: {
            // Pushed directly and not through text(), so runs of spaces and quote characters stay
            // as written.
            model::Fmt f = fmt;
            f.code = true;
            para.push_text(t.text, f);
            break;
        }
        case Tok::Begin:
            if (depth <= kMaxDepth - 1) environment(t.text);
            break;
        case Tok::End:
            if (stop && *stop == t.text) return;
            break;
        }
        // A handler that reads an optional argument can leave the tail of a token in `pending`. It
        // must be written before the next token is read, or the words would change order.
        flush_pending();
    }
}

// ---- parser: arguments ----

void Parser::skip_blank() {
    while (pos < toks.size() && blank_text(toks[pos])) ++pos;
}

// Yields a braced group without its braces, or a single command or text token standing bare.
// Another kind of token gives an empty slice and stays unread. The result views the same tokens,
// so nothing is copied.
Toks Parser::arg_tokens() {
    skip_blank();
    if (pos >= toks.size()) return {};
    const Tok& t = toks[pos];
    if (t.kind == Tok::Cmd || t.kind == Tok::Text) return toks.subspan(pos++, 1);
    if (t.kind != Tok::Open) return {};
    const std::size_t start = ++pos;
    std::size_t level = 0;
    for (; pos < toks.size(); ++pos) {
        if (toks[pos].kind == Tok::Open) {
            ++level;
        } else if (toks[pos].kind == Tok::Close) {
            // For { a { b } } at indexes 0 to 5, `start` is 1, the level rises at 2 and falls at
            // 4, and the close at 5 returns the four tokens 1 to 4 with `pos` at 6.
            if (level == 0) return toks.subspan(start, pos++ - start);
            --level;
        }
    }
    return toks.subspan(start);
}

// Brackets are ordinary characters to the lexer, so the argument is recognised by a text token
// beginning with one. If there is none, `pos` goes back, which keeps the skipped blanks as text.
std::optional<std::string> Parser::opt_arg() {
    const std::size_t start = pos;
    skip_blank();
    if (pos >= toks.size() || toks[pos].kind != Tok::Text || !toks[pos].text.starts_with('[')) {
        pos = start;
        return std::nullopt;
    }
    std::string out;
    bool first = true;
    while (pos < toks.size()) {
        const Tok& t = toks[pos];
        // An unclosed bracket ends at the paragraph break, which stays unread so that run() still
        // closes the paragraph there.
        if (t.kind == Tok::Par) break;
        ++pos;
        switch (t.kind) {
        case Tok::Cmd:
            out += "\\" + t.text;
            break;
        case Tok::Open:
            out += '{';
            break;
        case Tok::Close:
            out += '}';
            break;
        case Tok::Text: {
            std::string_view s = t.text;
            if (first) s.remove_prefix(1);
            const std::size_t close = s.find(']');
            if (close != std::string_view::npos) {
                out += s.substr(0, close);
                const std::string_view rest = s.substr(close + 1);
                // Tokens cannot be split or put back, so what follows the bracket in the same
                // token waits here: "[2pt]next" returns "2pt" and leaves "next". A blank remainder
                // is dropped.
                if (!base::trim_white_space(rest).empty()) pending = std::string(rest);
                return out;
            }
            out += s;
            break;
        }
        default:
            break;
        }
        first = false;
    }
    return out;
}

std::string Parser::arg_source() { return source_of(arg_tokens()); }

std::string Parser::arg_raw() { return raw_text(arg_tokens()); }

std::string Parser::arg_text() {
    // The argument is consumed before the depth test, so one that is nested too deep yields empty
    // text but does not spill into the paragraph.
    const Toks inner = arg_tokens();
    if (depth > kMaxDepth - 1) return {};
    // A separate parser keeps the argument's paragraphs and formatting out of this one. It has no
    // budget, so its paragraphs are not counted.
    Parser nested;
    nested.toks = inner;
    nested.depth = depth + 1;
    nested.run(std::nullopt);
    return arg_plain_text(nested.finish().blocks);
}

void Parser::drop_args(std::string_view name) {
    const bool defines = name == "def" || name == "let" || name == "newcommand" || name == "newcommand*" ||
                         name == "renewcommand" || name == "renewcommand*" || name == "providecommand" ||
                         name == "providecommand*";
    if (defines) {
        skip_blank();
        // Handles the bare form \newcommand\foo; in the braced form the name is an ordinary group,
        // which the loop below drops.
        if (pos < toks.size() && toks[pos].kind == Tok::Cmd) ++pos;
        if (name == "let") {
            skip_blank();
            if (pos < toks.size() && toks[pos].kind == Tok::Cmd) ++pos;
            return;
        }
        // The parameter text of \def, such as "#1#2", is plain text in front of the body group and
        // has to go before that group can be found.
        if (name == "def")
            while (pos < toks.size() && toks[pos].kind == Tok::Text) ++pos;
    }
    while (true) {
        const std::size_t start = pos;
        skip_blank();
        if (pos < toks.size() && toks[pos].kind == Tok::Open) {
            arg_tokens();
        } else if (pos < toks.size() && toks[pos].kind == Tok::Text && toks[pos].text.starts_with('[')) {
            // opt_arg overwrites `pending`, so text already waiting there is set aside and put
            // back once the bracket arguments are gone.
            auto before = std::move(pending);
            pending.reset();
            opt_arg();
            // Further optional arguments in the same text run ("[2][x]") are read and dropped
            // too, so that a definition's default value and body do not reach the document.
            while (pending) {
                const std::string_view rest = base::trim_white_space(*pending);
                const std::size_t close = rest.find(']');
                if (!rest.starts_with('[') || close == std::string_view::npos) break;
                const std::string_view after = rest.substr(close + 1);
                if (base::trim_white_space(after).empty())
                    pending.reset();
                else
                    pending = std::string(after);
            }
            // Real text behind the brackets means the arguments are over. It stays pending, so
            // run() writes it to the document.
            if (pending) return;
            pending = std::move(before);
        } else {
            // The blanks skipped in looking for another argument are given back, so the space
            // between the dropped command and the next word survives.
            pos = start;
            return;
        }
    }
}

// ---- entry points ----

model::Flow parse(std::string_view text) {
    const std::vector<Tok> all = lex(text);
    // These spans only view `all`, which must therefore outlive both parsers below.
    const Toks toks(all);
    // An index equal to the size means that no document environment was found. The whole source is
    // then read as the body and the preamble is empty, so a bare fragment still gives paragraphs.
    std::size_t begin = toks.size();
    for (std::size_t i = 0; i < toks.size(); ++i)
        if (toks[i].kind == Tok::Begin && toks[i].text == "document") {
            begin = i;
            break;
        }
    const Toks preamble = begin < toks.size() ? toks.first(begin) : Toks{};
    const Toks body = begin < toks.size() ? toks.subspan(begin + 1) : toks;

    Parser pre;
    pre.toks = preamble;
    // The preamble is stepped through and never run, so its other commands produce nothing. When a
    // title or author is given twice, the later one stands.
    while (pre.pos < pre.toks.size()) {
        const Tok& t = pre.toks[pre.pos++];
        if (t.kind != Tok::Cmd) continue;
        if (t.text == "title") pre.meta.title = pre.arg_text();
        if (t.text == "author") pre.meta.author = pre.arg_text();
    }

    Parser p;
    p.meta.title = std::move(pre.meta.title);
    p.meta.author = std::move(pre.meta.author);
    const auto uses = [&](std::string_view a, std::string_view b) {
        return std::any_of(body.begin(), body.end(),
                           [&](const Tok& t) { return t.kind == Tok::Cmd && (t.text == a || t.text == b); });
    };
    // Counted over the whole body before the run, since a chapter may appear only after the first
    // section. Chapters without parts give 0 + 1 = 1; both together give 2.
    p.heading_shift = (uses("part", "part*") ? 1u : 0u) + (uses("chapter", "chapter*") ? 1u : 0u);
    p.toks = body;
    // Reading stops at the budget's first limit, keeping the paragraphs before it: read whole, a
    // source of one-letter paragraphs at the input cut (32 MiB, 11 million paragraphs) took 7.6 GiB
    // at its peak in reading alone, more than a desktop has; stopped at the limit, 1.6 GiB.
    doc::budget::Budget budget;
    // The empty paragraph the document is given behind a body that ends with a table counts from
    // the start: what is kept then opens within the budget, wherever the limit fell.
    budget.paragraph(0);
    p.budget = &budget;
    // Reading stops at the matching \end, so text behind the end of the document is not imported.
    p.run("document");
    return p.finish();
}

doc::Document import(std::string_view bytes, doc::Losses* losses) {
    // The cut is made on the raw bytes before decoding, so the work of decoding and lexing is
    // bounded as well.
    const std::string text = txt::decode(bytes.substr(0, std::min(bytes.size(), kMaxInput)));
    model::Flow flow = parse(text);
    // The default page setup: US Letter, one-inch margins, half-inch header and footer.
    doc::Document d = model::to_doc_in(doc::section::SectionProps{}, std::move(flow), losses);
    d.ensure_nonempty();
    return d;
}

}  // namespace quirewell::formats::latex
