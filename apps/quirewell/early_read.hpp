#pragma once
// A file named on the command line is read, and a long document's first pages laid out, on a
// thread of its own while the window is made; the open then takes what was read when it would
// have read it alike.
#include <cstdint>
#include <future>
#include <memory>
#include <optional>
#include <string>

#include "engine/cmd/file/open_read.hpp"
#include "engine/settings/prefs.hpp"
#include "geom/region.hpp"

namespace quirewell::host {

struct EarlyRead {
    // What the read took from a session made as the window's will be: its preferences and region.
    engine::cmd::file::OpenInputs in;
    std::uint64_t dictionaries = 0;  // the spelling dictionaries' generation when the read began
    // None for a file that is empty (it opens as the session's blank document, which the open
    // makes) or not a plain file.
    std::future<std::shared_ptr<engine::cmd::file::OpenRead>> read;
};

// Starts reading `path` for file.open with these stored preferences and the session's region.
EarlyRead read_early(const std::string& path, const engine::session::Prefs& prefs, const geom::Region& region);

// Hands the session the document read early when the open would have read it alike: the same
// arguments and region (otherwise the open reads the file itself). Its first pages are laid out
// again when the view's layout differs from the one they were laid out with, or a spelling
// dictionary changed meanwhile (the user's words come in while the window is made).
void adopt_early_read(engine::Session& s, const EarlyRead& early, std::shared_ptr<engine::cmd::file::OpenRead> read);

}  // namespace quirewell::host
