#pragma once
// Builds the value form: the writer's events make an in-memory JSON value whose objects keep
// their members in byte order of the names. Floats that are not finite become null; the value
// form has no failures. Internal to the library.
#include <cmath>
#include <cstdint>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace quirewell::docjson {

class ValueBuilder {
public:
    nlohmann::json take() { return std::move(root_); }

    void open(bool object) {
        nlohmann::json& s = slot();
        s = object ? nlohmann::json::object() : nlohmann::json::array();
        stack_.push_back(&s);
    }
    void close() { stack_.pop_back(); }
    void key(std::string_view name) { key_.assign(name); }
    void null() { slot() = nullptr; }
    void boolean(bool v) { slot() = v; }
    void u64(std::uint64_t v) { slot() = v; }
    void i64(std::int64_t v) { slot() = v; }
    void f64(double v) {
        if (std::isfinite(v))
            slot() = v;
        else
            slot() = nullptr;
    }
    void string(std::string_view v) { slot() = std::string(v); }
    void bytes(const std::uint8_t* data, std::size_t n) {
        nlohmann::json a = nlohmann::json::array();
        for (std::size_t i = 0; i < n; ++i) a.push_back(data[i]);
        slot() = std::move(a);
    }

private:
    // Where the next value goes: the root, the named member of the open object (replacing an
    // earlier value of that name), or a new element of the open array.
    nlohmann::json& slot() {
        if (stack_.empty()) return root_;
        nlohmann::json& top = *stack_.back();
        if (top.is_object()) return top[key_];
        top.push_back(nullptr);
        return top.back();
    }

    nlohmann::json root_;
    std::vector<nlohmann::json*> stack_;
    std::string key_;
};

}  // namespace quirewell::docjson
