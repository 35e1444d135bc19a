#pragma once
// The part of file.open that reads: the file (or the bytes given with the command) made into a
// document, with the counts its reply gives. It touches no session, so that the window can have
// it made on a thread of its own while it goes on answering, and then run file.open with the same
// arguments, which takes the document read instead of reading the file again.
#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/cmd_error.hpp"
#include "engine/io/io.hpp"
#include "engine/services.hpp"
#include "engine/session.hpp"
#include "engine/session/layout_behind.hpp"

namespace quirewell::engine::cmd::file {

// What the read takes from the session, on the interface thread.
struct OpenInputs {
    Json args;
    geom::Region region;
    doc::Document blank;  // the document of an empty file or of no bytes
    bool count_notes = false;
    // How the view lays out a long document's first pages, for laying them out where it is read.
    std::optional<LayoutService> layout;
    LayoutOptions layout_options;
    NumeralMode numeral = NumeralMode::arabic;
};

struct ReadFile {
    io::Opened opened;
    // The file as it stood before it was read (none for bytes given with the command).
    std::optional<Session::DiskStamp> stamp;
    uint64_t paragraphs = 0;
    uint64_t words = 0;
    bool count_notes = false;  // what `words` counted
    uint64_t body_words = 0;   // the body's alone, which the reply gives
    std::chrono::steady_clock::duration counting{};
    std::shared_ptr<FirstPages> first_pages;  // of a long document
    doc::budget::EditCounts edit_counts;      // the document counted for its first edit
};

struct OpenRead {
    Json args;  // the file.open arguments it was read for
    std::expected<ReadFile, CmdError> result;
};

// None when the arguments name no path as text (file.open then only asks for the Open dialog).
std::optional<OpenInputs> open_inputs(const Session& s, const Json& args);

// Reads as file.open would; safe on any thread, one read at a time (the readers count what they
// leave out in counters of the process).
std::shared_ptr<OpenRead> read_for_open(OpenInputs in);

// A file named on the command line, read while the window is made, before the session it opens
// in is there: the file as it stood and what the reader made of it for `region`, with no password.
struct EarlyRead {
    std::string path;
    geom::Region region;
    std::optional<Session::DiskStamp> stamp;
    bool empty = false;  // an empty file, which opens as the session's blank document
    io::Result opened = std::unexpected(CmdError::plain(""));
};

// Reads `path` as read_for_open would for file.open {"path": path} in a session whose region is
// `region`; safe on any thread, one read at a time.
EarlyRead read_early(std::string path, geom::Region region);

// As read_for_open, taking the file `early` read where it was read for the same path and region
// and the arguments give no password and no bytes; otherwise the file is read again.
std::shared_ptr<OpenRead> read_for_open(OpenInputs in, EarlyRead early);

}  // namespace quirewell::engine::cmd::file
