/*
 * Prepares a paragraph for the proofing core and turns its findings into marks. paragraph_issues
 * masks the text through proof_text, passes on the language stretches of the runs it is given, and
 * filters what the core returns. Those runs come from proof_runs and must describe the same
 * paragraph text. Offsets are byte offsets into that text throughout, which works because masking
 * preserves lengths. marks_of then narrows the findings to what a layout stores.
 */
#include "layout/para/proofing.hpp"

#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "doc/model/block.hpp"
#include "doc/styles/resolve.hpp"
#include "doc/text/chars.hpp"
#include "layout/para/proofing_internal.hpp"

namespace quirewell::layout::para {

std::vector<ProofRun> proof_runs(const doc::Document& doc, const doc::para::Paragraph& para,
                                 const doc::props::CharProps* extra) {
    std::vector<ProofRun> out;
    out.reserve(para.runs.size());
    std::size_t off = 0;
    auto style = para.props->style ? std::optional<std::string_view>(*para.props->style) : std::nullopt;
    for (const auto& run : para.runs) {
        auto rc = doc.styles.resolve_char_in(style, extra, run.props);
        const auto tag = rc.lang ? std::optional<std::string_view>(*rc.lang) : std::nullopt;
        // Runs store lengths, so offsets are a running sum: lengths 5 and 3 give 0 to 5 and 5 to
        // 8.
        out.push_back(
            ProofRun{off, off + run.len, proof::lang_from_tag(tag), rc.hidden || rc.noProof || rc.link.has_value()});
        off += run.len;
    }
    return out;
}

std::string proof_text(const doc::para::Paragraph& para) {
    const std::string& t = para.text;
    std::string out;
    out.reserve(t.size());
    std::size_t run = 0, run_end = para.runs.empty() ? 0 : para.runs[0].len;
    for (std::size_t i = 0; i < t.size();) {
        auto d = base::utf8::decode(t, i);
        // At least one byte is consumed, so the loop ends even if a decode reports length 0.
        std::size_t len = std::max<std::size_t>(d.len, 1);
        if (d.cp == 0xFFFC) {
            out.append(len, '\x01');
        } else {
            // Moves to the run containing byte i, stepping over empty runs. Text beyond the last
            // run takes the paragraph mark's properties.
            while (run < para.runs.size() && run_end <= i) {
                ++run;
                if (run < para.runs.size()) run_end += para.runs[run].len;
            }
            const auto& props = run < para.runs.size() ? para.runs[run].props : para.mark;
            if (props->del)
                out.append(len, '\x01');
            else
                out.append(t, i, len);
        }
        i += len;
    }
    return out;
}

std::vector<proof::Issue> paragraph_issues(const doc::para::Paragraph& para, std::span<const ProofRun> runs,
                                           proof::ProofOptions options, bool grammar) {
    const std::string& t = para.text;
    if (t.empty() || t.size() > 100000) return {};
    bool blank = true;
    for (std::size_t i = 0; i < t.size() && blank;) {
        auto d = base::utf8::decode(t, i);
        blank = base::is_white_space(d.cp);
        i += std::max<std::size_t>(d.len, 1);
    }
    if (blank) return {};
    std::string text = proof_text(para);
    std::vector<proof::LangRun> langs;
    langs.reserve(runs.size());
    for (const auto& r : runs) langs.push_back({r.start, r.end, r.lang});
    auto issues = proof::check_text_with(text, langs, options, grammar);
    // Ranges are half-open: with a skipped run at 9 to 12, a finding at 4 to 9 stays and one at 8
    // to 10 is dropped whole.
    std::erase_if(issues, [&](const proof::Issue& is) {
        for (const auto& r : runs)
            if (r.skip && r.start < is.end && is.start < r.end) return true;
        return false;
    });
    return issues;
}

MarkList marks_of(std::span<const proof::Issue> findings) {
    std::vector<Issue> marks;
    marks.reserve(findings.size());
    for (const auto& f : findings) {
        Issue m;
        m.start = static_cast<std::uint32_t>(f.start);
        // The end keeps 31 bits because MarkList's wide form shares its word with the grammar
        // flag.
        m.end = static_cast<std::uint32_t>(f.end) & 0x7FFFFFFFu;
        m.grammar = f.kind == proof::IssueKind::grammar;
        marks.push_back(m);
    }
    return MarkList(marks);
}

}  // namespace quirewell::layout::para
