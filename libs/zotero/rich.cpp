/*
 * Turns a text from the manager into an edit fragment. A text marked rich goes through the RTF
 * importer if it begins like RTF, else through the HTML importer if it holds a '<', and from_doc
 * then reduces the imported body to paragraphs. Other texts, and RTF the importer refuses, are
 * split at line breaks by plain. The fragment holds at least one paragraph, and blank ones at its
 * end are dropped.
 */
#include "zotero/rich.hpp"

#include "base/log.hpp"
#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "formats/html/reader.hpp"
#include "formats/rtf/rtf.hpp"

namespace quirewell::zotero::rich {
namespace {

constexpr const char* kLog = "quirewell_zotero::rich";
constexpr std::size_t kMaxPieces = 100000;

// Drops U+FFFC, the object replacement character, three bytes in UTF-8. from_doc copies text
// without the objects, so the character would stand for nothing in the new paragraph.
std::string without_objects(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (text.compare(i, 3, "\xEF\xBF\xBC") == 0) {
            i += 3;
            continue;
        }
        out.push_back(text[i++]);
    }
    return out;
}

}  // namespace

// Gives one more paragraph than there are newlines, up to the cap: "a\r\nb\n" becomes "a", "b" and
// an empty one, and an empty text becomes one empty paragraph.
std::vector<doc::para::Paragraph> plain(std::string_view text, const doc::props::CharProps& base) {
    std::vector<doc::para::Paragraph> out;
    std::size_t at = 0;
    for (;;) {
        if (out.size() >= kMaxPieces) break;
        const std::size_t nl = text.find('\n', at);
        std::string_view piece = text.substr(at, nl == std::string_view::npos ? std::string_view::npos : nl - at);
        while (!piece.empty() && piece.back() == '\r') piece.remove_suffix(1);
        out.push_back(doc::para::Paragraph::with_text(piece, base));
        if (nl == std::string_view::npos) break;
        at = nl + 1;
    }
    return out;
}

std::vector<doc::para::Paragraph> from_doc(const doc::Blocks& blocks, const doc::props::CharProps& base) {
    std::vector<doc::para::Paragraph> out;
    std::size_t looked = 0;
    for (const auto& shared : blocks) {
        if (looked++ >= kMaxPieces) break;
        const auto* src = shared->para();
        if (!src) continue;
        doc::para::Paragraph p;
        p.mark = base;
        std::size_t off = 0;
        for (const auto& run : src->runs) {
            const std::size_t start = off, end = off + run.len;
            off = end;
            // A range past the text or one that splits a character is left out. off has already
            // moved on, so a skipped run doesn't shift those after it.
            if (end > src->text.size() || !src->is_boundary(start) || !src->is_boundary(end)) continue;
            const std::string text = without_objects(std::string_view(src->text).substr(start, end - start));
            if (text.empty()) continue;
            doc::props::CharProps props = base;
            const auto& r = run.props.get();
            // An attribute the source leaves unset keeps its value from base, as do those not
            // listed here.
            if (r.bold) props.bold = r.bold;
            if (r.italic) props.italic = r.italic;
            if (r.underline) props.underline = r.underline;
            if (r.strike) props.strike = r.strike;
            if (r.small_caps) props.small_caps = r.small_caps;
            if (r.caps) props.caps = r.caps;
            if (r.vert_align) props.vert_align = r.vert_align;
            if (r.link) props.link = r.link;
            (void)p.insert_text(p.text.size(), text, props);
        }
        out.push_back(std::move(p));
    }
    return out;
}

doc::edit::Fragment fragment(std::string_view text, bool rich, const doc::props::CharProps& base) {
    std::vector<doc::para::Paragraph> paras;
    bool done = false;
    if (rich) {
        const std::string_view rest = base::trim_white_space_start(text);
        if (rest.starts_with("{\\rtf")) {
            // The RTF reader itself, so that the warning carries its own message (a paste's
            // import words a size limit for a paste).
            if (auto d = formats::rtf::import(rest)) {
                paras = from_doc(d->body, base);
                done = true;
            } else {
                QW_LOG_WARN(kLog, "Zotero sent RTF we could not read ({}); inserting it as text", d.error());
            }
        } else if (text.find('<') != std::string_view::npos) {
            paras = from_doc(formats::html::import(text).body, base);
            done = true;
        }
    }
    if (!done) paras = plain(text, base);
    // from_doc returns nothing for a body without paragraph blocks.
    if (paras.empty()) paras.emplace_back();
    while (paras.size() > 1 && base::is_blank(paras.back().text)) paras.pop_back();
    doc::edit::Fragment f;
    for (auto& p : paras) f.blocks.emplace_back(std::move(p));
    return f;
}

}  // namespace quirewell::zotero::rich
