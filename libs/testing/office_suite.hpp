#pragma once
// The office suite's headless conversions, through which the peer tests see our files as another
// program does, all made one way.
//
// The suite serves one user installation from one process: a second one started on an
// installation in use hands its files to the first and ends at once with status 1, converting
// nothing (and one started as the first is going away converts nothing either). Each conversion
// here gets a user installation of its own, made for it and removed after it, so that no other
// conversion (of this test, another test beside it, or a run that was killed) is ever on it; a
// conversion whose suite ends without writing every file is started once more, with a fresh
// installation, in case the suite itself failed to start. A suite that hangs is ended, the
// processes it started with it.
//
//   const std::string failed = testing::office_convert({dir, "pdf", {"ours.docx"}});
//   ASSERT_EQ(failed, "");  // else the suite's own words
#include <stdlib.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "testing/tools.hpp"

namespace quirewell::testing {

struct OfficeConversion {
    std::filesystem::path folder;     // where the inputs are, and the outputs go
    std::string to;                   // what --convert-to takes: "pdf", "odt", "fodt:\"OpenDocument Text Flat XML\""
    std::vector<std::string> inputs;  // file names in the folder
    std::string options = {};         // before --convert-to, such as --infilter='HTML (StarWriter)'
    std::string outdir = {};          // a folder in `folder` for the outputs; empty: `folder`
    int seconds = 180;                // the most one start of the suite may take
};

// The file a conversion writes for `input`: its name with the extension of `to`.
inline std::filesystem::path office_output(const OfficeConversion& c, const std::string& input) {
    const std::string ext = c.to.substr(0, c.to.find(':'));
    const std::filesystem::path dir = c.outdir.empty() ? c.folder : c.folder / c.outdir;
    return dir / (std::filesystem::path(input).stem().string() + "." + ext);
}

// Converts the inputs; "" when every output was written, else what the suite did and said.
inline std::string office_convert(const OfficeConversion& c) {
    std::string failures;
    for (int attempt = 1; attempt <= 2; ++attempt) {
        std::string profile = (std::filesystem::temp_directory_path() / "qw-office-profile-XXXXXX").string();
        if (!::mkdtemp(profile.data())) return "no folder for the office suite's user installation";
        std::error_code ec;
        for (const std::string& input : c.inputs) std::filesystem::remove(office_output(c, input), ec);
        std::string command = "cd '" + c.folder.string() + "' && timeout -k 10 " + std::to_string(c.seconds) +
                              " soffice -env:UserInstallation=file://" + profile + " --headless --norestore " +
                              c.options + " --convert-to " + c.to +
                              (c.outdir.empty() ? "" : " --outdir '" + c.outdir + "'");
        for (const std::string& input : c.inputs) command += " '" + input + "'";
        const auto [status, said] = run(command);
        std::filesystem::remove_all(profile, ec);
        std::string missing;
        for (const std::string& input : c.inputs)
            if (!std::filesystem::exists(office_output(c, input))) missing += " " + office_output(c, input).string();
        if (status == 0 && missing.empty()) {
            // Said in the test's output, for whoever looks into a suite that failed to start.
            if (!failures.empty()) std::cout << "the office suite's second start converted: " << failures;
            return {};
        }
        failures += "attempt " + std::to_string(attempt) + ": status " + std::to_string(status) +
                    (missing.empty() ? "" : ", not written:" + missing) + "; the suite said: " + said.substr(0, 2000) +
                    "\n";
    }
    return failures;
}

}  // namespace quirewell::testing
