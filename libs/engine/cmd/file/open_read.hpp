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

}  // namespace quirewell::engine::cmd::file
