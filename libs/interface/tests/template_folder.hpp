#pragma once
// A folder of a test's own holding the template "Letters.dotx" with the paragraph style "Fancy",
// saved from another session; removed with the object.
#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "doc/model/document.hpp"
#include "engine/session.hpp"

namespace quirewell::interface {

struct TemplateFolder {
    std::filesystem::path dir;
    std::filesystem::path templ;

    explicit TemplateFolder(const std::string& name)
        : dir(std::filesystem::temp_directory_path() / ("qw-" + name + "-" + std::to_string(::getpid()))) {
        templ = dir / "Letters.dotx";
        std::filesystem::create_directories(dir);
        engine::Session other(doc::Document::from_text("Theirs"));
        EXPECT_TRUE(other.run("styles.create", nlohmann::json{{"name", "Fancy"}}));
        EXPECT_TRUE(other.run("file.saveAs", nlohmann::json{{"path", (dir / "Letters.docx").string()}}));
        std::filesystem::rename(dir / "Letters.docx", templ);
    }
    ~TemplateFolder() { std::filesystem::remove_all(dir); }
    TemplateFolder(const TemplateFolder&) = delete;
    TemplateFolder& operator=(const TemplateFolder&) = delete;
};

}  // namespace quirewell::interface
