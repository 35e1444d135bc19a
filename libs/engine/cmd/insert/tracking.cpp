/*
 * Puts revision marks on content that insert commands build themselves. The first two functions
 * ask the session for an insertion revision while changes are tracked, and the third copies the
 * revision a holder paragraph already has.
 */
#include "engine/cmd/insert/tracking.hpp"

#include "doc/model/document.hpp"
#include "doc/model/paragraph.hpp"
#include "engine/cmd/text_edit.hpp"
#include "engine/session.hpp"

namespace quirewell::engine::cmd::insert {

doc::props::CharProps tracked(Session& s, doc::props::CharProps props) {
    if (s.doc.settings.trackChanges) {
        props.ins = new_revision(s, doc::RevisionKind::insert);
        // Newly inserted text must not inherit a deletion mark from the properties it was copied
        // from.
        props.del.reset();
    }
    return props;
}

void track_para(Session& s, doc::para::Paragraph& p) {
    if (!s.doc.settings.trackChanges) return;
    const std::uint32_t rev = new_revision(s, doc::RevisionKind::insert);
    for (auto& run : p.runs) {
        run.props.mut().ins = rev;
        run.props.mut().del.reset();
    }
    p.mark.mut().ins = rev;
    p.mark.mut().del.reset();
    p.touch();
}

void as_part_of(const doc::para::Paragraph& holder, doc::para::Paragraph& line) {
    const std::optional<std::uint32_t> ins = holder.mark->ins;
    // An unmarked holder leaves the line as it is, whatever the tracking setting.
    if (!ins) return;
    for (auto& run : line.runs) run.props.mut().ins = ins;
    line.mark.mut().ins = ins;
    line.touch();
}

}  // namespace quirewell::engine::cmd::insert
