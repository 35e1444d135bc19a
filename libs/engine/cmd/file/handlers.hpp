#pragma once
// Handlers of the file and document commands that the session carries out itself, and the
// seams to the file layer.
#include <expected>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "engine/command.hpp"
#include "engine/settings/prefs.hpp"

namespace quirewell::doc {
class Document;
}

namespace quirewell::engine::cmd::file {

// What a file command asks of a writer: marked-up pages, comment balloons, Dore 2003 XML.
struct SaveOptions {
    bool markup = false;
    bool comments = false;
    bool wordml2003 = false;
    friend bool operator==(const SaveOptions&, const SaveOptions&) = default;
};

// "markup" (default: the printMarkup preference) and "format" ("wordml2003" selects the
// single-file 2003 XML form).
struct ExportOptions {
    bool markup = false;
    MarkupOptions markup_options;
    bool wordml2003 = false;
};
ExportOptions export_options(const Session& s, const Json& args);

// The file layer's save: writes the document to the path, or gives the error text.
using SavePath = std::expected<void, std::string> (*)(const std::string& path, const doc::Document& d,
                                                      const SaveOptions& options);
void install_save_path(SavePath save);
// The formatting state of the selection, as the ribbon shows it.
using FormatState = Json (*)(const Session& s);
void install_format_state(FormatState state);

CmdResult export_pdf(Session& s, const Json& args);
CmdResult print_markup(Session& s, const Json& args);
CmdResult print(Session& s, const Json& args);
CmdResult close(Session& s, const Json& args);
CmdResult privacy_options(Session& s, const Json& args);
CmdResult privacy(Session& s, const Json& args);
CmdResult document_text(Session& s, const Json& args);
CmdResult document_selection(Session& s, const Json& args);
CmdResult document_set_text(Session& s, const Json& args);

}  // namespace quirewell::engine::cmd::file
