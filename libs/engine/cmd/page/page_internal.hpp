#pragma once
// Steps of the page-setup commands that other command modules of the engine share: the section a
// header or footer is edited for, and changing every selected section. Internal to the engine.
#include <cstddef>
#include <optional>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "doc/function_ref.hpp"
#include "doc/props/section_props.hpp"

namespace quirewell::engine {
class Session;
}

namespace quirewell::engine::cmd::page {

// In a header or footer, the position among the document's sections of the section it is being
// edited for: that of the page it was opened on when that page shows it, else the first section
// that names it. None in the main text and in other parts. The caret's path there indexes the
// header's own paragraphs: read as a body block index it would name some unrelated section
// (mostly the first), so the Header & Footer tab's settings would change the wrong section.
std::optional<std::size_t> edited_section(const Session& s);
// Applies the edit to every section the selection touches, in body order, and gives the
// section at the selection's focus in the document JSON form.
nlohmann::json with_sect(Session& s, doc::FunctionRef<void(doc::section::SectionProps&)> edit);
// The end block of every section of the document, in body order.
std::vector<std::size_t> all_section_ends(const Session& s);

}  // namespace quirewell::engine::cmd::page
