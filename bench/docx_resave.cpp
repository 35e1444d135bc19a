// Reads each DOCX named and writes it again into a folder, under the same file name: a check that
// a change to the reader leaves what it reads the same (compare the results of two builds).
//   bench_docx_resave OUT_DIR FILE...
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "doc/model/document.hpp"
#include "docx/read/read.hpp"
#include "docx/write/write.hpp"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: bench_docx_resave OUT_DIR FILE...\n";
        return 2;
    }
    const std::filesystem::path out_dir = argv[1];
    std::filesystem::create_directories(out_dir);
    int failed = 0;
    for (int i = 2; i < argc; ++i) {
        const std::filesystem::path in_path = argv[i];
        std::ifstream in(in_path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto doc = quirewell::docx::read::read(bytes);
        if (!doc) {
            std::cout << in_path.filename().string() << ": not read\n";
            ++failed;
            continue;
        }
        auto saved = quirewell::docx::write::write_as(*doc, quirewell::docx::Flavor::Document);
        if (!saved) {
            std::cout << in_path.filename().string() << ": not written\n";
            ++failed;
            continue;
        }
        std::ofstream(out_dir / in_path.filename(), std::ios::binary) << *saved;
    }
    return failed == 0 ? 0 : 1;
}
