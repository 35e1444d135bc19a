// Reads each document named and writes the parts it would save, one file a part, so that the
// re-saves of two builds can be compared part by part:
//   bench_docx_resave OUT_DIR FILE.docx...   (the parts of FILE.docx go to OUT_DIR/FILE.docx/)
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "doc/model/document.hpp"
#include "docx/read/read.hpp"
#include "docx/write/write.hpp"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OUT_DIR FILE.docx...\n", argv[0]);
        return 2;
    }
    namespace fs = std::filesystem;
    int failed = 0;
    for (int i = 2; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto doc = quirewell::docx::read::read(bytes);
        if (!doc) {
            std::fprintf(stderr, "%s: not read: %s\n", argv[i], doc.error().message().c_str());
            ++failed;
            continue;
        }
        auto parts = quirewell::docx::write::write_parts(*doc, quirewell::docx::Flavor::Document);
        if (!parts) {
            std::fprintf(stderr, "%s: not written: %s\n", argv[i], parts.error().message().c_str());
            ++failed;
            continue;
        }
        const fs::path dir = fs::path(argv[1]) / fs::path(argv[i]).filename();
        for (const auto& [name, data] : *parts) {
            const fs::path out = dir / name;
            fs::create_directories(out.parent_path());
            std::ofstream(out, std::ios::binary).write(data.data(), static_cast<std::streamsize>(data.size()));
        }
    }
    return failed ? 1 : 0;
}
