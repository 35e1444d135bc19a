#pragma once
// Another program's view of a file the engine wrote: a Python script run by /usr/bin/python3
// over the bytes, saved under `name` in a fresh folder; the script gets the file's path as its
// argument. Gives the exit status and what it printed.
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>

#include "testing/files.hpp"
#include "testing/tools.hpp"

namespace quirewell::engine::testing {

inline std::pair<int, std::string> python_over(std::string_view bytes, const char* name, std::string_view script) {
    quirewell::testing::TempFolder folder{"qw_peer_"};
    const std::filesystem::path path = folder.path() / name;
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    const std::filesystem::path program = folder.path() / "peer.py";
    std::ofstream(program) << script;
    return quirewell::testing::run("/usr/bin/python3 '" + program.string() + "' '" + path.string() + "'");
}

}  // namespace quirewell::engine::testing
