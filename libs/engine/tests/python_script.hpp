#pragma once
// Runs a Python script of a test on a file with the system's Python (the one that has
// python-docx), giving what it printed, errors included.
#include <filesystem>
#include <fstream>
#include <string>

#include "testing/tools.hpp"

namespace quirewell::engine::testing {

inline std::string run_python(const std::filesystem::path& folder, const std::string& script, const std::string& file) {
    const auto script_path = folder / "script.py";
    std::ofstream(script_path) << script;
    return quirewell::testing::run("/usr/bin/python3 '" + script_path.string() + "' '" + file + "'").second;
}

}  // namespace quirewell::engine::testing
