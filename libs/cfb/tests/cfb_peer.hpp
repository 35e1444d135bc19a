/*
 * Moves bytes between memory, disk and a Python interpreter so tests can compare results with
 * another implementation. A script is written into a fresh temporary folder, run through the
 * shell, and its output captured as text. Binary data crosses that text channel as hex, which the
 * decoder here turns back into bytes.
 */
#pragma once
// Test helpers: files in temporary folders and the Python peers (olefile, msoffcrypto)
// that check what we write and make files for us to read.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>
#include "testing/testdata.hpp"
#include "testing/tools.hpp"

#include <unistd.h>

namespace qw_test {

// A file that can't be opened gives an empty vector, not an error, so callers check for emptiness.
inline std::vector<std::uint8_t> read_bytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_bytes(const std::filesystem::path& p, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Takes two digits at a time, so "2f61" gives 0x2F, 0x61; a lone last digit is ignored.
inline std::vector<std::uint8_t> unhex(const std::string& h) {
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i + 1 < h.size(); i += 2)
        out.push_back(static_cast<std::uint8_t>(std::stoi(h.substr(i, 2), nullptr, 16)));
    return out;
}

template <class Range>
std::string hex(const Range& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (auto b : bytes) {
        // The cast keeps a negative char from becoming a negative index.
        out.push_back(digits[static_cast<std::uint8_t>(b) >> 4]);
        out.push_back(digits[static_cast<std::uint8_t>(b) & 15]);
    }
    return out;
}

inline std::filesystem::path testdata(const std::string& rel) {
    return std::filesystem::path(quirewell::testing::testdata_dir()) / rel;
}

// A folder removed with everything in it when the object goes.
struct TempDir {
    std::filesystem::path path;
    TempDir() {
        // mkdtemp overwrites the X's in place, so it needs a writable string.
        std::string tmpl = (std::filesystem::temp_directory_path() / "qw-docx-XXXXXX").string();
        path = mkdtemp(tmpl.data());
    }
    ~TempDir() {
        // With an error code, a failed removal doesn't throw out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

using quirewell::testing::python_has;

// Runs a Python script with arguments; its standard output, or none when it fails.
inline std::optional<std::string> run_python(const std::string& script, const std::vector<std::string>& args) {
    TempDir dir;
    auto file = dir.path / "peer.py";
    {
        // The inner scope closes the file, flushing the script before Python opens it.
        std::ofstream out(file);
        out << script;
    }
    std::string cmd = "/usr/bin/python3 '" + file.string() + "'";
    for (const auto& a : args) cmd += " '" + a + "'";
    // Errors go to their own file, so the pipe carries only standard output.
    cmd += " 2>" + (dir.path / "err.txt").string();
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return std::nullopt;
    std::string out;
    char buf[65536];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    int rc = pclose(p);
    if (rc != 0) {
        std::ifstream err(dir.path / "err.txt");
        std::string text{std::istreambuf_iterator<char>(err), std::istreambuf_iterator<char>()};
        std::fprintf(stderr, "python peer failed: %s\n", text.c_str());
        return std::nullopt;
    }
    return out;
}

}  // namespace qw_test
