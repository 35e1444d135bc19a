/*
 * Forwards each call, with its arguments unchanged, to the function of the same name in the props
 * namespace. The numbering writer reaches character properties this way, through hooks::rpr for
 * each list level. Nothing is stored or checked here, so the markup and the handling of absent
 * optional values are decided in props, and a changed parameter there has to be carried through
 * here as well.
 */
#include "docx/write/prop_hooks.hpp"

#include "docx/write/props.hpp"

namespace quirewell::docx::write::hooks {

void rpr(W& w, const doc::props::CharProps& p) { props::rpr(w, p); }

void rpr_inner(W& w, const doc::props::CharProps& p) { props::rpr_inner(w, p); }

void ppr_inner(W& w, const doc::props::ParaProps& p, bool drop_cap, const std::optional<ChangeAttrs>& num_change) {
    props::ppr_inner(w, p, drop_cap, num_change);
}

void open_change(W& w, std::string_view name, const ChangeAttrs& attrs) { props::open_change(w, name, attrs); }

void tblpr(W& w, const doc::props::TableProps& p, const std::optional<ChangeAttrs>& change) {
    props::tblpr(w, p, change);
}

void trpr(W& w, const doc::props::RowProps& p, const std::optional<ChangeAttrs>& change,
          const std::optional<ChangeAttrs>& ins, const std::optional<ChangeAttrs>& del) {
    props::trpr(w, p, change, ins, del);
}

void tcpr_inner(W& w, const doc::props::CellProps& p) { props::tcpr_inner(w, p); }

void borders(W& w, std::string_view name, const doc::props::Borders& set, std::optional<std::string_view> between,
             const ChangeAttrs& start_attrs) {
    props::borders(w, name, set, between, start_attrs);
}

void margins(W& w, std::string_view name, const std::array<float, 4>& values) { props::margins(w, name, values); }

}  // namespace quirewell::docx::write::hooks
