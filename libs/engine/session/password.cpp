/*
 * Holds secret text in a string that is zeroed before its buffer is released or refilled, and
 * applies the same wipe to JSON arguments. The JSON functions walk values recursively, either
 * building a filtered copy or wiping strings in place; one filters the top level only.
 */
#include "engine/session/password.hpp"

#include <utility>

#include <nlohmann/json.hpp>

#include "crypto/secure.hpp"

namespace quirewell::engine {

void wipe_string(std::string& s) noexcept {
    // Small strings live inside the object, longer ones in their own allocation; both are
    // covered by data()..data()+capacity().
    if (s.capacity() > 0) crypto::secure_wipe(s.data(), s.capacity());
    // The wipe leaves the length unchanged, so without this the string would still count as
    // non-empty.
    s.clear();
}

Password::Password(std::string_view text) {
    text_.reserve(text.size());
    text_.assign(text);
}

Password& Password::operator=(const Password& other) {
    if (this != &other) {
        wipe();
        text_.reserve(other.text_.size());
        text_.assign(other.text_);
    }
    return *this;
}

// Moving a short string copies its characters, so the source must be wiped too.
Password::Password(Password&& other) noexcept : text_(std::move(other.text_)) { other.wipe(); }

Password& Password::operator=(Password&& other) noexcept {
    if (this != &other) {
        // Must precede the move, which may free or hand over the old buffer.
        wipe();
        text_ = std::move(other.text_);
        other.wipe();
    }
    return *this;
}

void Password::wipe() noexcept { wipe_string(text_); }

namespace {

bool secret_member(std::string_view name) { return name == "password"; }

}  // namespace

nlohmann::json without_passwords(const nlohmann::json& args) {
    if (args.is_object()) {
        nlohmann::json out = nlohmann::json::object();
        for (auto it = args.begin(); it != args.end(); ++it)
            if (!secret_member(it.key())) out[it.key()] = without_passwords(*it);
        return out;
    }
    if (args.is_array()) {
        nlohmann::json out = nlohmann::json::array();
        for (const auto& e : args) out.push_back(without_passwords(e));
        return out;
    }
    return args;
}

nlohmann::json without_password_member(const nlohmann::json& args) {
    nlohmann::json out = args;
    if (out.is_object()) out.erase("password");
    return out;
}

bool wipe_passwords(nlohmann::json& args) noexcept {
    bool any = false;
    if (args.is_object()) {
        for (auto it = args.begin(); it != args.end(); ++it) {
            if (secret_member(it.key()) && it->is_string()) {
                wipe_string(it->get_ref<std::string&>());
                any = true;
            } else {
                // A "password" holding an object or array is searched too; a number there is left
                // alone.
                any |= wipe_passwords(*it);
            }
        }
    } else if (args.is_array()) {
        for (auto& e : args) any |= wipe_passwords(e);
    }
    return any;
}

}  // namespace quirewell::engine
