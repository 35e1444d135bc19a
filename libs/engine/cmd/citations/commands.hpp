#pragma once
// The handlers of the citation and generated-list commands.
#include <string>

#include "doc/model/document.hpp"
#include "engine/command.hpp"

namespace quirewell::engine::cmd::citations {

CmdResult sources(Session& s, const Json& args);               // references.sources
CmdResult citation(Session& s, const Json& args);              // references.citation
CmdResult citation_style(Session& s, const Json& args);        // references.citationStyle
CmdResult bibliography(Session& s, const Json& args);          // references.bibliography
CmdResult table_of_figures(Session& s, const Json& args);      // references.tableOfFigures
CmdResult update_lists(Session& s, const Json& args);          // references.updateFigures, .updateAuthorities
CmdResult mark_citation(Session& s, const Json& args);         // references.markCitation
CmdResult table_of_authorities(Session& s, const Json& args);  // references.tableOfAuthorities
CmdResult researcher(Session& s, const Json& args);            // references.researcher

}  // namespace quirewell::engine::cmd::citations
