#pragma once
// Runs the PDF tools the tests check our files against (qpdf, poppler's utilities, mutool) on
// a file written to a temporary folder.
#include <unistd.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace quirewell::pdf::peers {

struct Run {
    int code = -1;
    std::string out;  // standard output and standard error together
};

// Runs a fixed command line (no outside text in it) and collects what it prints.
inline Run run(const std::string& command) {
    Run r;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p) return r;
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// A file in a fresh temporary folder, removed with the object.
class TempPdf {
public:
    explicit TempPdf(const std::string& bytes) {
        char tmpl[] = "/tmp/qwpdfXXXXXX";
        dir_ = mkdtemp(tmpl);
        path_ = dir_ + "/out.pdf";
        std::ofstream(path_, std::ios::binary) << bytes;
    }
    ~TempPdf() { std::filesystem::remove_all(dir_); }
    const std::string& path() const { return path_; }
    const std::string& dir() const { return dir_; }

private:
    std::string dir_, path_;
};

}  // namespace quirewell::pdf::peers
