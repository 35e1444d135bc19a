// The raster operations of the picture commands on a 24-megapixel photograph (6000 × 4000,
// made when the bench starts by enlarging a real photograph with Pillow), each beside Pillow's
// own operation on the same pixels in the same run. Pillow's figures come from one python3 run
// that times every operation (best of three) and are reported as manual times of the
// Pillow/… entries. Ours run with the automatic thread count and with one thread.
// QW_PICTURE_BENCH_PHOTO names another photograph to enlarge.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "picture/ops/ops.hpp"
#include "picture/picture.hpp"
#include "picture/raster.hpp"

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

// ---- refusing a picture over the edit limit ----
//
// The picture commands refuse a picture of more than 80,000,000 pixels. Refused from its header,
// the picture is never decoded; refused after decoding, it is decoded in full first. Each figure
// is the peak resident memory of a child process that reads an 8001 × 10000 RGB PNG and refuses
// it one way or the other.

constexpr std::uint32_t kOverW = 8001, kOverH = 10000;
constexpr std::uint64_t kEditLimit = 80'000'000;

const std::string& over_limit_png() {
    static const std::string path = [] {
        const std::string out =
            (std::filesystem::temp_directory_path() / ("qw-picture-bench-over-" + std::to_string(::getpid()) + ".png"))
                .string();
        // Made in a child of its own, so that the raster it encodes never counts in the peaks.
        if (const pid_t pid = ::fork(); pid == 0) {
            quirewell::picture::Raster r;
            r.w = kOverW, r.h = kOverH;
            r.channels = quirewell::picture::Channels::rgb;
            std::vector<std::uint8_t> px(std::size_t(kOverW) * kOverH * 3);
            for (std::size_t i = 0; i < px.size(); ++i) px[i] = static_cast<std::uint8_t>((i * 7) ^ (i >> 9));
            r.samples = std::move(px);
            const auto png = quirewell::picture::encode_png(r);
            std::ofstream(out, std::ios::binary)
                .write(reinterpret_cast<const char*>(png.bytes.data()), static_cast<std::streamsize>(png.bytes.size()));
            ::_exit(png.error.empty() ? 0 : 1);
        } else {
            int status = 0;
            ::waitpid(pid, &status, 0);
        }
        return out;
    }();
    return path;
}

// The peak resident memory in MiB of a child that reads the file and refuses it: from its header
// when `from_header`, else after decoding it as the picture commands decode.
double refusal_peak_mib(bool from_header) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::ifstream in(over_limit_png(), std::ios::binary);
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        bool refused = false;
        if (from_header) {
            const auto info = quirewell::picture::info(bytes);
            refused = info && std::uint64_t(info->width) * info->height > kEditLimit;
        } else {
            quirewell::picture::Limits limits;
            limits.max_side = std::numeric_limits<std::uint32_t>::max();
            const auto r = quirewell::picture::decode_raster(bytes, limits);
            refused = r && std::uint64_t(r->w) * r->h > kEditLimit;
        }
        ::_exit(refused ? 0 : 1);
    }
    int status = 0;
    rusage ru{};
    if (pid < 0 || ::wait4(pid, &status, 0, &ru) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return static_cast<double>(ru.ru_maxrss) / 1024.0;
}

void Refusal_peak(benchmark::State& state) {
    const bool from_header = state.range(0) == 1;
    over_limit_png();
    double peak = 0;
    for (auto _ : state) peak = refusal_peak_mib(from_header);
    if (!from_header) std::filesystem::remove(over_limit_png());  // the last of the two entries
    if (peak < 0) state.SkipWithError("the picture was not refused");
    state.SetLabel(from_header ? "from the header" : "after decoding");
    state.counters["peak_rss_mib"] = peak;
}
BENCHMARK(Refusal_peak)->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
