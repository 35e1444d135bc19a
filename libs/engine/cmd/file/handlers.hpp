#pragma once
// Handlers of the file and document commands: opening, saving and renaming go through the file
// layer (engine/io).
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/command.hpp"
#include "layout/display/options.hpp"

namespace quirewell::doc {
class Document;
struct CutTable;
struct Losses;
enum class LeftOut : std::uint8_t;
}  // namespace quirewell::doc

namespace quirewell::engine::cmd::file {

// The export choices the file commands share: "markup" (default: the printMarkup preference);
// comments shown, only with markup and while the markup options show comments; and "format" of
// exactly "wordml2003", which selects the single-file 2003 XML form.
struct ExportOptions {
    bool markup = false;
    bool comments = false;
    bool wordml2003 = false;
};
ExportOptions export_options(const Session& s, const Json& args);

// A blank document on the region's paper, in the editing language when one is set.
doc::Document normal_document(const Session& s);

// Whether a save to a file of this extension (lower case, without the dot) keeps the whole
// document, so that the document becomes that file and is saved; a save to any other format
// writes a copy and the document stays unsaved.
bool keeps_whole_document(std::string_view ext);

// Whether file.save with these arguments would write over the file the document was opened
// from while its reading left something out (`Session::open_losses`); "force" is not looked at.
bool save_loses(const Session& s, const Json& args);
// Whether file.save with these arguments would write over the document's own file while that
// file is no longer as the document last saw it (another window or program wrote it since it was
// opened or last saved here); "force" is not looked at.
bool save_over_changed_file(const Session& s, const Json& args);

// A table cut to the column limit, in a sentence: "table 2 (“Revenue”) had 70 columns; only the
// first 63 were read".
std::string cut_table_text(const doc::CutTable& cut);
// What a reader left out of one kind, in a sentence: "3 footnotes were not read", "the text of 1
// text box was not read".
std::string left_out_text(doc::LeftOut kind, std::size_t count);
// Every loss in a sentence: the cut tables in their order, then the kinds left out.
std::vector<std::string> loss_texts(const doc::Losses& losses);

CmdResult new_(Session& s, const Json& args);
CmdResult open(Session& s, const Json& args);
CmdResult save(Session& s, const Json& args);
CmdResult save_as(Session& s, const Json& args);
CmdResult rename(Session& s, const Json& args);
CmdResult encrypt(Session& s, const Json& args);
CmdResult export_pdf(Session& s, const Json& args);
CmdResult export_png(Session& s, const Json& args);
CmdResult print_markup(Session& s, const Json& args);
CmdResult print(Session& s, const Json& args);
CmdResult close(Session& s, const Json& args);
CmdResult privacy_options(Session& s, const Json& args);
CmdResult privacy(Session& s, const Json& args);
CmdResult document_text(Session& s, const Json& args);
CmdResult document_selection(Session& s, const Json& args);
CmdResult document_set_text(Session& s, const Json& args);
CmdResult info(Session& s, const Json& args);
CmdResult properties(Session& s, const Json& args);
CmdResult paragraph(Session& s, const Json& args);
CmdResult layout_summary(Session& s, const Json& args);
CmdResult inspect(Session& s, const Json& args);

}  // namespace quirewell::engine::cmd::file
