#include "engine/cmd/insert/tracking.hpp"

#include "doc/model/document.hpp"
#include "engine/cmd/text_edit.hpp"
#include "engine/session.hpp"

namespace quirewell::engine::cmd::insert {

doc::props::CharProps tracked(Session& s, doc::props::CharProps props) {
    if (s.doc.settings.trackChanges) {
        props.ins = new_revision(s, doc::RevisionKind::insert);
        props.del.reset();
    }
    return props;
}

}  // namespace quirewell::engine::cmd::insert
