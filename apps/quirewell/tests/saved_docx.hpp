#pragma once
// Window tests that check a saved file: the document saved as DOCX through the control channel
// and read back by a python-docx script.
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "testing/tools.hpp"
#include "window_shots.hpp"

namespace quirewell::testing {

// Saves the document as DOCX in `dir` and gives what a python-docx script printed about it as
// JSON; the script finds the document in `d`, with `json` and `qn` imported.
inline Json saved_and_read(Program& p, const fs::path& dir, const std::string& script) {
    const fs::path file = dir / "saved.docx";
    const Json saved = p.call("file.saveAs", {{"path", file.string()}});
    EXPECT_EQ(saved["ok"], true) << saved.dump();
    const fs::path script_path = dir / "read.py";
    std::ofstream(script_path) << "import sys, json\nimport docx\nfrom docx.oxml.ns import qn\n"
                               << "d = docx.Document(sys.argv[1])\n"
                               << script;
    const auto [status, out] =
        quirewell::testing::run("/usr/bin/python3 '" + script_path.string() + "' '" + file.string() + "' 2>&1");
    EXPECT_EQ(status, 0) << out;
    try {
        return Json::parse(out);
    } catch (const Json::exception&) {
        ADD_FAILURE() << "python-docx said: " << out;
        return Json();
    }
}

}  // namespace quirewell::testing
