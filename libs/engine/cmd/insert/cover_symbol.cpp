#include "engine/cmd/insert/cover_symbol.hpp"

#include <ctime>

#include <nlohmann/json.hpp>

#include "base/try.hpp"
#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "doc/edit/fragment.hpp"
#include "doc/model/block.hpp"
#include "doc/model/paragraph.hpp"
#include "engine/cmd/edit/clipboard.hpp"
#include "engine/cmd/insert/date_format.hpp"
#include "engine/cmd/target.hpp"
#include "engine/cmd/text_edit.hpp"
#include "engine/p_internal.hpp"
#include "engine/session.hpp"

namespace quirewell::engine::cmd::insert {
namespace {

constexpr doc::props::Rgb kCoverAccent = doc::props::Rgb::from_u32(0x156082);
constexpr std::size_t kCoverLeadingBlanks = 8;
constexpr std::size_t kCoverMiddleBlanks = 14;
constexpr std::size_t kMaxSymbolChars = 64;
constexpr std::size_t kMaxFamilyBytes = 256;

// The member when it is a string, else the fallback.
std::string text_or(const Json& args, std::string_view name, std::string_view fallback) {
    return std::string(p::str(args, name).value_or(fallback));
}

std::vector<doc::Block> cover_paragraphs(const Session& s, const Json& args) {
    std::vector<doc::Block> out;
    // The spacer paragraphs have no space after them: with the body style's, the block would
    // not fit on its one page and the author and date would fall onto a page of their own.
    auto blanks = [&](std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) {
            doc::para::Paragraph blank;
            blank.props.mut().spaceAfter = 0.0f;
            out.emplace_back(std::move(blank));
        }
    };
    blanks(kCoverLeadingBlanks);

    doc::props::CharProps title_chars;
    title_chars.size = 44;
    title_chars.color = doc::props::TextColor::of(kCoverAccent);
    auto title = doc::para::Paragraph::with_text(text_or(args, "title", "Document Title"), title_chars);
    title.props.mut().style = "Title";
    doc::props::Borders rule;
    doc::props::Border line;
    line.style = doc::props::BorderStyle::single;
    line.width = 2;
    line.color = kCoverAccent;
    line.space = 6;
    rule.bottom = std::move(line);
    title.props.mut().borders = std::move(rule);
    out.emplace_back(std::move(title));

    auto subtitle = doc::para::Paragraph::with_text(text_or(args, "subtitle", "Document subtitle"), {});
    subtitle.props.mut().style = "Subtitle";
    out.emplace_back(std::move(subtitle));
    blanks(kCoverMiddleBlanks);

    doc::props::CharProps author_chars;
    author_chars.bold = true;
    author_chars.color = doc::props::TextColor::of(kCoverAccent);
    out.emplace_back(doc::para::Paragraph::with_text(text_or(args, "author", s.author), author_chars));

    auto date = doc::para::Paragraph::with_text(format_date("MMMM d, yyyy"), {});
    (void)date.insert_text(date.text.size(), "\f", {});
    out.emplace_back(std::move(date));
    return out;
}

}  // namespace

CmdResult cover_page(Session& s, const Json& args) {
    doc::edit::Fragment cover;
    cover.blocks = cover_paragraphs(s, args);
    // The first paragraph's content moves to a paragraph of its own, which then follows the
    // cover. Inserted as a paste is, so that tracked changes record it; the mark that ends the
    // cover (made by the split) is a tracked insertion too.
    const doc::Pos start = s.doc.start_of(doc::StoryRef::Body());
    if (auto split = s.doc.split_paragraph(start); !split) return std::unexpected(CmdError::from(split.error()));
    s.selection = Selection::caret(start);
    QW_TRY(paste::insert(s, std::move(cover)));
    if (s.doc.settings.trackChanges) {
        const doc::Pos end = s.selection.focus;
        auto last = s.doc.para_mut(end.story, end.path);
        if (!last) return std::unexpected(CmdError::from(last.error()));
        (*last)->mark.mut().ins = new_revision(s, doc::RevisionKind::insert);
        (*last)->touch();
    }
    s.selection = Selection::caret(s.doc.start_of(doc::StoryRef::Body()));
    return sel_result(s);
}

CmdResult symbol(Session& s, const Json& args) {
    const std::string_view chars = QW_TRY(p::req_str(args, "char"));
    const std::size_t count = base::utf8::count_chars(chars);
    if (count < 1 || count > kMaxSymbolChars || !base::utf8::valid(chars))
        return std::unexpected(CmdError::bad_params("char: 1–64 characters"));
    const std::string_view family = base::trim_white_space(p::str(args, "font").value_or(""));
    if (family.empty()) {
        QW_TRY(insert_text(s, chars, true));
        return sel_result(s);
    }
    if (family.size() > kMaxFamilyBytes) return std::unexpected(CmdError::bad_params("font: a family name"));
    const doc::props::CharProps before = s.typing_props_at();
    doc::props::CharProps in_family = before;
    in_family.font = std::string(family);
    s.typing_props = std::move(in_family);
    auto typed = insert_text(s, chars, true);
    s.typing_props = before;
    if (!typed) return std::unexpected(std::move(typed.error()));
    return sel_result(s);
}

}  // namespace quirewell::engine::cmd::insert
