// Reads each document named (.docx through the package reader, anything else through the
// lightweight formats by its extension) and writes it in the format of EXT, so that another
// program's view of our files can be checked:
//   bench_formats_convert OUT_DIR EXT FILE...   (FILE.docx goes to OUT_DIR/FILE.EXT)
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "doc/model/document.hpp"
#include "docx/read/read.hpp"
#include "formats/hub/dispatch.hpp"

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s OUT_DIR EXT FILE...\n", argv[0]);
        return 2;
    }
    namespace fs = std::filesystem;
    const std::string ext = argv[2];
    int failed = 0;
    for (int i = 3; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string from = fs::path(argv[i]).extension().string();
        quirewell::doc::Document d;
        if (from == ".docx") {
            auto doc = quirewell::docx::read::read(bytes);
            if (!doc) {
                std::fprintf(stderr, "%s: not read: %s\n", argv[i], doc.error().message().c_str());
                ++failed;
                continue;
            }
            d = std::move(*doc);
        } else {
            auto doc = quirewell::formats::import(from, bytes);
            if (!doc || !*doc) {
                std::fprintf(stderr, "%s: not read: %s\n", argv[i], doc ? doc->error().c_str() : "no reader");
                ++failed;
                continue;
            }
            d = std::move(**doc);
        }
        auto out = quirewell::formats::export_(ext, d);
        if (!out || !*out) {
            std::fprintf(stderr, "%s: not written: %s\n", argv[i], out ? out->error().c_str() : "no writer");
            ++failed;
            continue;
        }
        fs::create_directories(argv[1]);
        const fs::path to = fs::path(argv[1]) / (fs::path(argv[i]).stem().string() + "." + ext);
        std::ofstream(to, std::ios::binary).write((**out).data(), static_cast<std::streamsize>((**out).size()));
    }
    return failed ? 1 : 0;
}
