// The HTML reader's front: decoding, the main loop over the tokens (title text, table white
// space, preformatted lines, white-space collapsing, end tags, raw-text elements, equations)
// and the documents it builds.
#include "formats/html/reader.hpp"

#include "base/ascii.hpp"
#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "doc/model/document.hpp"
#include "formats/html/builder.hpp"
#include "formats/html/mathml_internal.hpp"
#include "formats/hub/to_doc.hpp"
#include "formats/text/code_pages.hpp"
#include "formats/text/txt.hpp"

namespace quirewell::formats::html {
namespace {

// Reaching this limit is not an error: `parse_with` stops reading and returns what it has built so
// far, unlike an exceeded budget.
constexpr std::uint64_t kMaxTokens = 50'000'000;
// The first bytes, in which a charset declaration is looked for.
constexpr std::size_t kSniff = 2048;

// Only these five ASCII characters collapse; a no-break space is kept as text.
bool collapsible(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }

void text_token(Builder& b, const std::string& text) {
    // Inside the head, text is kept only while a title is being collected and is dropped
    // otherwise, so it never reaches the body.
    for (const El& e : b.open)
        if (e.kind == ElKind::Head) {
            if (b.title_buf) *b.title_buf += text;
            return;
        }
    if (text.empty()) return;
    // The innermost table part decides. Blank text directly in a table or row is only source
    // layout and is dropped, while inside a cell it goes on to the normal handling.
    for (std::size_t i = b.open.size(); i-- > 0;) {
        const ElKind k = b.open[i].kind;
        if (k == ElKind::Table || k == ElKind::Row || k == ElKind::Cell) {
            if (k != ElKind::Cell && base::is_blank(text)) return;
            break;
        }
    }
    const model::Fmt& fmt = b.inner_fmt();
    El* pre = nullptr;
    for (std::size_t i = b.open.size(); i-- > 0;)
        if (b.open[i].kind == ElKind::Pre) {
            pre = &b.open[i];
            break;
        }
    auto para_empty = [&] { return !b.para || b.para->inlines.empty(); };
    if (pre) {
        model::Fmt f = fmt;
        f.code = false;
        std::size_t at = 0;
        for (bool first = true;; first = false) {
            const std::size_t nl = text.find('\n', at);
            std::string_view piece =
                std::string_view(text).substr(at, nl == std::string::npos ? std::string::npos : nl - at);
            // A line break ends the paragraph, except before the first text of the element. For
            // `\na\nb` the leading break is skipped and `a` and `b` become two paragraphs; once
            // text has been seen, an empty line counts as a paragraph too.
            if (!first && !(para_empty() && !pre->started)) {
                b.start_para();
                b.flush();
            }
            while (!piece.empty() && piece.back() == '\r') piece.remove_suffix(1);
            if (!piece.empty()) {
                b.start_para().push_text(piece, f);
                pre->started = true;
            }
            if (nl == std::string::npos) break;
            at = nl + 1;
        }
        return;
    }
    // Here the text is pushed unchanged, and the flags record that spaces at the paragraph's edges
    // are meant to stay. The leading flag is set only while the paragraph is empty, since later
    // text cannot change its start.
    if (!b.open.empty() && b.open.back().keep_spaces) {
        if (para_empty()) b.keep_leading = Keep::on;
        b.keep_trailing = true;
        b.start_para().push_text(text, fmt);
        return;
    }
    // Starts as true so that white space at the start of a paragraph vanishes. Otherwise the last
    // inline decides, which collapses spaces across tokens: `a ` followed by ` b` gives `a b`.
    // After an inline that is not text, one space is kept.
    bool after_space = true;
    if (!para_empty()) {
        const auto* t = std::get_if<model::Text>(&b.para->inlines.back());
        after_space = t && !t->text.empty() && (t->text.back() == ' ' || t->text.back() == '\n');
    }
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (collapsible(c)) {
            if (!after_space) out += ' ';
            after_space = true;
        } else {
            out += c;
            after_space = false;
        }
    }
    // Text that collapsed to nothing must not open a paragraph or touch the flags.
    if (out.empty()) return;
    if (para_empty()) b.keep_leading = Keep::off;
    b.keep_trailing = false;
    b.start_para().push_text(out, fmt);
}

}  // namespace

std::string decode(std::string_view bytes) {
    // A byte order mark settles the encoding before any declaration is looked at.
    if ((bytes.size() >= 2 && (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF"))) ||
        (bytes.size() >= 3 && bytes.starts_with("\xEF\xBB\xBF")))
        return txt::decode(bytes);
    // Only a Western charset declared within the first bytes is looked for; whatever it says,
    // the plain-text decoder then reads the bytes (valid UTF-8 stays UTF-8 there too).
    const std::string head = base::ascii_lower(txt::utf8_lossy(bytes.substr(0, kSniff)));
    for (std::string_view declaration : {"charset=windows-1252", "charset=iso-8859-1", "charset=\"windows-1252\""})
        if (head.find(declaration) != std::string::npos) return txt::decode(bytes);
    if (base::utf8::valid(bytes)) return std::string(bytes);
    return txt::decode(bytes);
}

// With `over_budget` null the budget is not checked here. Otherwise an exceeded budget writes its
// message there and returns an empty flow, so the caller must test the string to tell this from an
// empty document.
model::Flow parse_with(std::string_view text, const ImageResolver& resolve_image, std::string* over_budget) {
    Builder b;
    b.resolve_image = resolve_image;
    Lexer lexer(text);
    std::uint64_t tokens = 0;
    while (auto tok = lexer.next()) {
        if (over_budget && b.budget.over()) {
            *over_budget = b.budget.message();
            return {};
        }
        if (tokens++ >= kMaxTokens) break;
        if (auto* s = std::get_if<Text>(&*tok)) {
            text_token(b, s->text);
            continue;
        }
        if (auto* e = std::get_if<EndTag>(&*tok)) {
            const std::string_view n = e->name;
            if (n == "title") {
                if (b.title_buf) {
                    std::string joined;
                    // Joining the words trims the title and reduces inner white space to single
                    // spaces. Resetting the buffer afterwards stops later head text from being
                    // added.
                    for (auto w : base::white_space_words(*b.title_buf)) {
                        if (!joined.empty()) joined += ' ';
                        joined += w;
                    }
                    b.meta.title = std::move(joined);
                    b.title_buf.reset();
                }
                continue;
            }
            // A table element too deep to build a table bounds these searches too (`is_table`).
            std::optional<std::size_t> found;
            // Searches outwards for the element to close and gives up at a table, so a closing td
            // or tr in a nested table cannot close the outer one's. Other names stop at a cell as
            // well; only a closing table tag has no such bound. With no match the end tag is
            // ignored.
            for (std::size_t i = b.open.size(); i-- > 0;) {
                const El& el = b.open[i];
                if (n == "td" || n == "th") {
                    if (el.kind == ElKind::Cell) found = i;
                    if (el.kind == ElKind::Cell || is_table(el)) break;
                } else if (n == "tr") {
                    if (el.kind == ElKind::Row) found = i;
                    if (el.kind == ElKind::Row || is_table(el)) break;
                } else if (n == "table") {
                    if (el.tag == "table") {
                        found = i;
                        break;
                    }
                } else {
                    if (el.tag == n) {
                        found = i;
                        break;
                    }
                    if (is_table(el) || el.kind == ElKind::Cell) break;
                }
            }
            if (found) b.pop_to(*found);
            continue;
        }
        auto& s = std::get<StartTag>(*tok);
        static constexpr std::string_view kHeadTags[] = {"html",     "head",     "base",    "link",    "meta",
                                                         "style",    "title",    "script",  "bgsound", "basefont",
                                                         "noframes", "noscript", "template"};
        // A start tag that does not belong in the head closes it, because its end tag may be
        // omitted in HTML; otherwise the body text would be dropped by `text_token`.
        if (std::find(std::begin(kHeadTags), std::end(kHeadTags), s.name) == std::end(kHeadTags))
            for (std::size_t i = b.open.size(); i-- > 0;)
                if (b.open[i].kind == ElKind::Head) {
                    b.pop_to(i);
                    break;
                }
        // An equation is read straight from the lexer instead of through the builder. If nothing
        // can be read from it, no inline is added and parsing goes on.
        if (mathml::local_name(s.name) == "math" && !s.self_closing) {
            if (auto eq = mathml::read(mathml::collect(lexer, s)))
                b.start_para().inlines.emplace_back(model::Equation{std::move(eq->first), eq->second});
            continue;
        }
        const std::string_view name = s.name;
        if (!s.self_closing &&
            (name == "style" || name == "script" || name == "textarea" || name == "noscript" || name == "template")) {
            // The contents are discarded without being split into tokens, since a script may
            // contain `<`. The second skip is separate because white space may stand between the
            // name and the closing bracket.
            const std::string close = "</" + s.name;
            lexer.skip_past(close);
            lexer.skip_past(">");
            continue;
        }
        b.start(s.name, s.attrs, s.self_closing);
    }
    // Closes whatever the text left open and ends the last paragraph. This can add to the budget,
    // hence the second check after it.
    b.pop_to(0);
    b.flush();
    if (over_budget && b.budget.over()) {
        *over_budget = b.budget.message();
        return {};
    }
    // Containers still open are folded into their parents from the innermost outwards, keeping the
    // order: blocks `a` in the outer and `b`, `c` in the inner end up as `a`, `b`, `c`.
    while (b.containers.size() > 1) {
        auto top = std::move(b.containers.back());
        b.containers.pop_back();
        for (auto& blk : top) b.containers.back().push_back(std::move(blk));
    }
    model::Flow flow;
    if (!b.containers.empty()) flow.blocks = std::move(b.containers.back());
    // Reached only when the title was never closed; its text is then taken as collected, without
    // joining the words.
    if (b.title_buf) b.meta.title = *b.title_buf;
    flow.meta = std::move(b.meta);
    return flow;
}

model::Flow parse(std::string_view text) { return parse_with(text, nullptr); }

doc::Document import_on(std::string_view text, const ImageResolver& resolve_image,
                        const doc::section::SectionProps& page, doc::Losses* losses) {
    // Passes no place for a budget message, so this path always yields a document; `read_on` is
    // the one that reports an exceeded budget as an error.
    return model::to_doc_in(page, parse_with(text, resolve_image), losses);
}

std::expected<doc::Document, std::string> read_on(std::string_view text, const ImageResolver& resolve_image,
                                                  const doc::section::SectionProps& page, doc::Losses* losses) {
    std::string over;
    model::Flow flow = parse_with(text, resolve_image, &over);
    if (!over.empty()) return std::unexpected(std::move(over));
    return model::to_doc_in(page, std::move(flow), losses);
}

std::expected<doc::Document, std::string> read(std::string_view text, doc::Losses* losses) {
    return read_on(text, nullptr, doc::section::SectionProps{}, losses);
}

doc::Document import(std::string_view text, doc::Losses* losses) {
    return import_on(text, nullptr, doc::section::SectionProps{}, losses);
}

}  // namespace quirewell::formats::html
