// The raster operations of the picture commands on a 24-megapixel photograph (6000 × 4000,
// made when the bench starts by enlarging a real photograph with Pillow), each beside Pillow's
// own operation on the same pixels in the same run. Pillow's figures come from one python3 run
// that times every operation (best of three) and are reported as manual times of the
// Pillow/… entries. Ours run with the automatic thread count and with one thread.
// QW_PICTURE_BENCH_PHOTO names another photograph to enlarge.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>

#include "picture/ops/ops.hpp"
#include "picture/picture.hpp"

namespace {

namespace ops = quirewell::picture::ops;
using quirewell::picture::Image;

constexpr std::uint32_t kW = 6000, kH = 4000;

std::string photo_path() {
    const char* p = std::getenv("QW_PICTURE_BENCH_PHOTO");
    return p ? p : std::string(QW_BENCH_CORPUS) + "/images/exif-420-dpi.jpg";
}

std::string shell(const std::string& command) {
    std::string out;
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    ::pclose(p);
    return out;
}

const std::string& raw_path() {
    static const std::string path =
        (std::filesystem::temp_directory_path() / ("qw-picture-bench-" + std::to_string(::getpid()) + ".rgba"))
            .string();
    return path;
}

// Pillow's seconds by operation name, and the enlarged photograph written to raw_path().
const std::map<std::string, double>& pillow() {
    static const std::map<std::string, double> times = [] {
        const std::string script =
            "import sys,time\n"
            "from PIL import Image, ImageFilter, ImageOps\n"
            "im=Image.open(sys.argv[1]).convert('RGBA').resize((" +
            std::to_string(kW) + "," + std::to_string(kH) +
            "),Image.LANCZOS)\n"
            "open(sys.argv[2],'wb').write(im.tobytes())\n"
            "rgb=im.convert('RGB')\n"
            "ov=im.copy(); ov.putalpha(128)\n"
            "ops={'blur':lambda:im.filter(ImageFilter.GaussianBlur(3)),\n"
            " 'unsharp':lambda:im.filter(ImageFilter.UnsharpMask(2,100,2)),\n"
            " 'invert':lambda:ImageOps.invert(rgb),\n"
            " 'posterize':lambda:ImageOps.posterize(rgb,2),\n"
            " 'lanczos':lambda:im.resize((1600,1067),Image.LANCZOS),\n"
            " 'nearest':lambda:im.resize((500,333),Image.NEAREST).resize((6000,4000),Image.NEAREST),\n"
            " 'composite':lambda:Image.alpha_composite(im,ov)}\n"
            "for k,f in ops.items():\n"
            "    best=1e9\n"
            "    for _ in range(3):\n"
            "        t=time.perf_counter(); f(); best=min(best,time.perf_counter()-t)\n"
            "    print(k,best)\n";
        const std::string py = raw_path() + ".py";
        std::ofstream(py) << script;
        std::istringstream out(shell("/usr/bin/python3 '" + py + "' '" + photo_path() + "' '" + raw_path() + "'"));
        std::filesystem::remove(py);
        std::map<std::string, double> t;
        std::string name;
        double seconds = 0;
        while (out >> name >> seconds) t[name] = seconds;
        return t;
    }();
    return times;
}

const Image& photo() {
    static const Image img = [] {
        pillow();
        std::ifstream in(raw_path(), std::ios::binary);
        Image i{kW, kH, {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()}};
        std::filesystem::remove(raw_path());
        if (i.px.size() != std::size_t(kW) * kH * 4) i = Image{};
        return i;
    }();
    return img;
}

template <class F>
void ours(benchmark::State& state, F&& op) {
    if (photo().px.empty()) {
        state.SkipWithError("the photograph could not be made (python3-pil, the corpus)");
        return;
    }
    ops::set_max_threads(static_cast<unsigned>(state.range(0)));
    for (auto _ : state) {
        Image out = op(photo());
        benchmark::DoNotOptimize(out.px.data());
    }
    ops::set_max_threads(0);
    state.SetItemsProcessed(state.iterations() * std::int64_t(kW) * kH);
}

void theirs(benchmark::State& state, const char* name) {
    const auto it = pillow().find(name);
    if (it == pillow().end()) {
        state.SkipWithError("Pillow did not run");
        return;
    }
    for (auto _ : state) state.SetIterationTime(it->second);
    state.SetItemsProcessed(state.iterations() * std::int64_t(kW) * kH);
}

#define QW_PICTURE_BENCH(name, expr)                                                     \
    void Ours_##name(benchmark::State& state) {                                          \
        ours(state, [](const Image& img) { return expr; });                              \
    }                                                                                    \
    BENCHMARK(Ours_##name)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(1.0); \
    void Pillow_##name(benchmark::State& state) { theirs(state, #name); }                \
    BENCHMARK(Pillow_##name)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

Image inverted(const Image& img) {
    Image out = img;
    ops::invert(out);
    return out;
}
Image posterized(const Image& img) {
    Image out = img;
    ops::posterize(out);
    return out;
}
// The photograph half transparent, composited over itself.
Image composited(const Image& img) {
    static const Image overlay = [&] {
        Image o = img;
        for (std::size_t i = 3; i < o.px.size(); i += 4) o.px[i] = 128;
        return o;
    }();
    Image out = img;
    ops::composite_over(out, overlay, 0, 0);
    return out;
}

QW_PICTURE_BENCH(blur, ops::gaussian_blur(img, 3))
QW_PICTURE_BENCH(unsharp, ops::unsharp_mask(img, 2, 2))
QW_PICTURE_BENCH(invert, inverted(img))
QW_PICTURE_BENCH(posterize, posterized(img))
QW_PICTURE_BENCH(lanczos, ops::resize_lanczos(img, 1600, 1067))
QW_PICTURE_BENCH(nearest, ops::resize_nearest(ops::resize_nearest(img, 500, 333), kW, kH))
QW_PICTURE_BENCH(composite, composited(img))

void Ours_clear_background(benchmark::State& state) {
    ours(state, [](const Image& img) {
        Image out = img;
        ops::clear_background(out, 30);
        return out;
    });
}
BENCHMARK(Ours_clear_background)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
