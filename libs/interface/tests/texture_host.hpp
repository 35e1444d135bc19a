#pragma once
// A host for tests without a window: textures kept in memory by their number (so a test can count
// the live ones and read their pixels, partial updates written into them) and repaint requests
// counted, the full-screen state it reports set by the test; the rest does nothing.
#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "interface/host.hpp"

namespace quirewell::interface {

struct TextureHost : Host {
    struct Texture {
        uint32_t w = 0, h = 0;
        std::vector<uint8_t> rgba;
    };
    std::map<uint64_t, Texture> textures;
    uint64_t next = 1;
    int repaints = 0;
    void request_repaint(uint32_t) override { ++repaints; }
    // The window's full-screen state as the test sets it, and the states it was asked for.
    std::optional<bool> full_screen_report;
    std::vector<bool> full_screen_asked;
    std::optional<bool> full_screen() const override { return full_screen_report; }
    void set_full_screen(bool on) override { full_screen_asked.push_back(on); }
    void request_screenshot(uint64_t) override {}
    std::vector<Screenshot> take_screenshots() override { return {}; }
    void set_title(const std::string&) override {}
    void set_inner_size(float, float) override {}
    void focus_window() override {}
    float window_width() const override { return 800; }
    float window_height() const override { return 600; }
    void open_url(const std::string&) override {}
    uint64_t create_texture(uint32_t w, uint32_t h, const uint8_t* rgba, PixelOrder) override {
        textures[next] = {w, h, std::vector<uint8_t>(rgba, rgba + std::size_t(w) * h * 4)};
        return next++;
    }
    std::vector<std::pair<uint32_t, uint32_t>> spares_wanted;  // the sizes asked to be made ahead
    void keep_spare_texture(uint32_t w, uint32_t h) override { spares_wanted.emplace_back(w, h); }
    std::vector<bool> spare_holds;  // what the host was told to hold, in turn
    void hold_spare_textures(bool held) override { spare_holds.push_back(held); }
    std::map<uint64_t, std::string> names;  // the names given to the live textures
    void name_texture(uint64_t t, const std::string& name) override {
        if (textures.count(t)) names[t] = name;
    }
    int unknown_destroyed = 0;  // textures destroyed that were not there (twice, or never made)
    void destroy_texture(uint64_t t) override {
        names.erase(t);
        if (!textures.erase(t)) ++unknown_destroyed;
    }
    int updates = 0;
    bool update_texture(uint64_t t, uint32_t x, uint32_t y, uint32_t w, uint32_t h, const uint8_t* rgba,
                        PixelOrder) override {
        auto it = textures.find(t);
        if (it == textures.end() || uint64_t(x) + w > it->second.w || uint64_t(y) + h > it->second.h) return false;
        for (uint32_t row = 0; row < h; ++row)
            std::copy(rgba + std::size_t(row) * w * 4, rgba + std::size_t(row + 1) * w * 4,
                      it->second.rgba.begin() + (std::size_t(y + row) * it->second.w + x) * 4);
        ++updates;
        return true;
    }
};

}  // namespace quirewell::interface
