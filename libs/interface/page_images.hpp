#pragma once
// Page images for the document area: pages rendered on a worker thread, handed to the host as
// textures on the interface thread and kept until the layout or the scale changes. A page whose
// image is not ready has no texture yet; drawing never waits for one.
//
//   images.show(doc, layout, scale);        // each frame, before drawing pages
//   if (auto tex = images.texture(i)) ...   // asks for page i when missing
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "doc/model/document.hpp"
#include "layout/page/records.hpp"

namespace quirewell::interface {

class Host;

class PageImages {
public:
    explicit PageImages(Host* host);
    ~PageImages();
    PageImages(const PageImages&) = delete;
    PageImages& operator=(const PageImages&) = delete;

    // The document, its layout and pixels per point the next images are drawn from; a change
    // drops the images of the former ones.
    void show(const doc::Document& doc, std::shared_ptr<const layout::DocLayout> layout, double scale);
    // The texture of page `index`, or 0 while it is being drawn (then it is asked for).
    std::uint64_t texture(std::size_t index);
    // Turns the images the worker finished into textures; once a frame, on the interface thread.
    void upload_ready();

private:
    struct Job {
        std::uint64_t generation;
        std::size_t index;
    };
    struct Done {
        std::uint64_t generation;
        std::size_t index;
        std::uint32_t width, height;
        std::vector<std::uint8_t> rgba;
    };
    void work();
    void drop_textures();

    Host* host;
    std::shared_ptr<const layout::DocLayout> layout_;  // interface thread
    double scale_ = 0;
    std::unordered_map<std::size_t, std::uint64_t> textures;  // page → texture, interface thread
    std::unordered_map<std::size_t, bool> asked;              // pages queued or drawn this generation

    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    std::uint64_t generation = 0;
    std::shared_ptr<const doc::Document> doc_;            // under mutex
    std::shared_ptr<const layout::DocLayout> job_layout;  // under mutex
    double job_scale = 1;
    std::deque<Job> jobs;
    std::deque<Done> done;
    std::thread worker;
};

}  // namespace quirewell::interface
