/*
 * Shows toolkit frames while redrawing only what changed. `draw` asks `damage_` which rectangle
 * differs from the last frame, redraws that part over the pixels kept from before, then blits the
 * kept buffer to the window for a swap, or calls `copy_to_window` where that is set. Static
 * callbacks placed in the draw lists switch the renderer to plain copy and fill programs and back,
 * and they build those programs on first use, while the toolkit's own program is current. `cover`
 * leaves a flag that the next `draw` consumes. All of it needs the OpenGL context current.
 */
#include "presenter.hpp"

#include <cmath>
#include <utility>

#include <SDL.h>

#include <SDL_opengl.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

namespace quirewell::host {

namespace {

// Offscreen buffers, shaders and samplers: OpenGL 2, 3 and 3.3 functions that the system library
// need not export by name.
struct GlApi {
    PFNGLGENFRAMEBUFFERSPROC gen = nullptr;
    PFNGLDELETEFRAMEBUFFERSPROC remove = nullptr;
    PFNGLBINDFRAMEBUFFERPROC bind = nullptr;
    PFNGLFRAMEBUFFERTEXTURE2DPROC attach = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC status = nullptr;
    PFNGLBLITFRAMEBUFFERPROC blit = nullptr;

    PFNGLCREATESHADERPROC create_shader = nullptr;
    PFNGLSHADERSOURCEPROC source = nullptr;
    PFNGLCOMPILESHADERPROC compile = nullptr;
    PFNGLGETSHADERIVPROC shader_value = nullptr;
    PFNGLDELETESHADERPROC delete_shader = nullptr;
    PFNGLCREATEPROGRAMPROC create_program = nullptr;
    PFNGLATTACHSHADERPROC attach_shader = nullptr;
    PFNGLBINDATTRIBLOCATIONPROC bind_attribute = nullptr;
    PFNGLLINKPROGRAMPROC link = nullptr;
    PFNGLGETPROGRAMIVPROC program_value = nullptr;
    PFNGLDELETEPROGRAMPROC delete_program = nullptr;
    PFNGLGETATTRIBLOCATIONPROC attribute = nullptr;
    PFNGLGETUNIFORMLOCATIONPROC uniform = nullptr;
    PFNGLGETUNIFORMFVPROC get_uniform = nullptr;
    PFNGLUSEPROGRAMPROC use = nullptr;
    PFNGLUNIFORM1IPROC set_int = nullptr;
    PFNGLUNIFORM4FPROC set_vec4 = nullptr;
    PFNGLUNIFORMMATRIX4FVPROC set_matrix = nullptr;
    PFNGLGENSAMPLERSPROC gen_samplers = nullptr;
    PFNGLSAMPLERPARAMETERIPROC sampler_value = nullptr;
    PFNGLBINDSAMPLERPROC bind_sampler = nullptr;
    PFNGLDELETESAMPLERSPROC delete_samplers = nullptr;

    // The two groups are tested apart, so a system that lacks only the shader or sampler functions
    // still gets the kept buffer, and the other way round.
    bool offscreen() const { return gen && remove && bind && attach && status && blit; }
    bool shading() const {
        return create_shader && source && compile && shader_value && delete_shader && create_program && attach_shader &&
               bind_attribute && link && program_value && delete_program && attribute && uniform && get_uniform &&
               use && set_int && set_vec4 && set_matrix && gen_samplers && sampler_value && bind_sampler &&
               delete_samplers;
    }
};

template <class F>
void look_up(F& f, const char* name) {
    f = reinterpret_cast<F>(SDL_GL_GetProcAddress(name));
}

const GlApi& api() {
    // The lookup runs once, on the first call, and its result serves for the rest of the process;
    // the OpenGL context has to exist by then.
    static const GlApi a = [] {
        GlApi f;
        look_up(f.gen, "glGenFramebuffers");
        look_up(f.remove, "glDeleteFramebuffers");
        look_up(f.bind, "glBindFramebuffer");
        look_up(f.attach, "glFramebufferTexture2D");
        look_up(f.status, "glCheckFramebufferStatus");
        look_up(f.blit, "glBlitFramebuffer");
        look_up(f.create_shader, "glCreateShader");
        look_up(f.source, "glShaderSource");
        look_up(f.compile, "glCompileShader");
        look_up(f.shader_value, "glGetShaderiv");
        look_up(f.delete_shader, "glDeleteShader");
        look_up(f.create_program, "glCreateProgram");
        look_up(f.attach_shader, "glAttachShader");
        look_up(f.bind_attribute, "glBindAttribLocation");
        look_up(f.link, "glLinkProgram");
        look_up(f.program_value, "glGetProgramiv");
        look_up(f.delete_program, "glDeleteProgram");
        look_up(f.attribute, "glGetAttribLocation");
        look_up(f.uniform, "glGetUniformLocation");
        look_up(f.get_uniform, "glGetUniformfv");
        look_up(f.use, "glUseProgram");
        look_up(f.set_int, "glUniform1i");
        look_up(f.set_vec4, "glUniform4f");
        look_up(f.set_matrix, "glUniformMatrix4fv");
        look_up(f.gen_samplers, "glGenSamplers");
        look_up(f.sampler_value, "glSamplerParameteri");
        look_up(f.bind_sampler, "glBindSampler");
        look_up(f.delete_samplers, "glDeleteSamplers");
        return f;
    }();
    return a;
}

// The toolkit's vertex layout; the fragment is the texel, or the colour, and nothing else.
constexpr const char* kOpaqueVertex = R"(#version 150
uniform mat4 ProjMtx;
in vec2 Position;
in vec2 UV;
out vec2 Frag_UV;
void main() {
    Frag_UV = UV;
    gl_Position = ProjMtx * vec4(Position.xy, 0, 1);
}
)";
constexpr const char* kCopyFragment = R"(#version 150
uniform sampler2D Texture;
in vec2 Frag_UV;
out vec4 Out_Color;
void main() {
    Out_Color = texture(Texture, Frag_UV.st);
}
)";
constexpr const char* kFillFragment = R"(#version 150
uniform vec4 Fill;
out vec4 Out_Color;
void main() {
    Out_Color = Fill;
}
)";

// Returns 0 when the text does not compile, with the failed shader already deleted, so the caller
// has only nonzero names to free.
uint32_t compiled(GLenum kind, const char* text) {
    const GlApi& gl = api();
    const GLuint shader = gl.create_shader(kind);
    gl.source(shader, 1, &text, nullptr);
    gl.compile(shader);
    GLint ok = GL_FALSE;
    gl.shader_value(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) return shader;
    gl.delete_shader(shader);
    return 0;
}

// A program of the vertex shader and `fragment`, its attributes where the toolkit's program has
// them: the toolkit's vertex arrays feed both. 0 when it does not build.
uint32_t linked(uint32_t toolkit, const char* fragment_text) {
    const GlApi& gl = api();
    // An attribute the toolkit's program does not use reports -1; with no location to copy, the
    // toolkit's vertex arrays could not feed the new program.
    const GLint position = gl.attribute(toolkit, "Position"), uv = gl.attribute(toolkit, "UV");
    if (position < 0 || uv < 0) return 0;
    const uint32_t vertex = compiled(GL_VERTEX_SHADER, kOpaqueVertex);
    const uint32_t fragment = compiled(GL_FRAGMENT_SHADER, fragment_text);
    uint32_t program = 0;
    if (vertex && fragment) {
        program = gl.create_program();
        gl.attach_shader(program, vertex);
        gl.attach_shader(program, fragment);
        // Attribute locations take effect at link time, so they are bound before it; bound
        // afterwards, they would not apply until another link.
        gl.bind_attribute(program, static_cast<GLuint>(position), "Position");
        gl.bind_attribute(program, static_cast<GLuint>(uv), "UV");
        gl.link(program);
        GLint ok = GL_FALSE;
        gl.program_value(program, GL_LINK_STATUS, &ok);
        if (ok != GL_TRUE || gl.uniform(program, "ProjMtx") < 0) {
            gl.delete_program(program);
            program = 0;
        }
    }
    // A shader still attached to a program is only marked here and goes away with that program, so
    // a successful link is unaffected while a failed one leaks nothing.
    if (vertex) gl.delete_shader(vertex);
    if (fragment) gl.delete_shader(fragment);
    return program;
}

// The pixel rectangle the OpenGL backend scissors to for a clip rectangle, so that clearing and
// drawing cover exactly the same pixels.
struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
};

// OpenGL counts rows from the bottom: with a height of 600 and scale 1, a rectangle from y 10 to
// 30 gets y 570 and height 20. Sizes are truncated from the float difference, not from truncated
// edges: x from 10.6 to 20.4 gives x 10 and width 9, not 10.
PixelRect pixels_of(const DamageRect& r, const ImDrawData& frame, int height) {
    const ImVec2 s = frame.FramebufferScale, o = frame.DisplayPos;
    const float x0 = (r.x0 - o.x) * s.x, y0 = (r.y0 - o.y) * s.y;
    const float x1 = (r.x1 - o.x) * s.x, y1 = (r.y1 - o.y) * s.y;
    return {static_cast<int>(x0), static_cast<int>(static_cast<float>(height) - y1), static_cast<int>(x1 - x0),
            static_cast<int>(y1 - y0)};
}

// A frame of `width` × `height` pixels from (0, 0) that draws the one list `lists[0]`.
ImDrawData frame_of(ImDrawList** lists, int width, int height) {
    // The frame only points at `lists` and copies no list, so the caller's array and the list in
    // it must live until the frame is rendered.
    ImDrawData frame;
    frame.Valid = true;
    frame.CmdListsCount = 1;
    frame.CmdLists = lists;
    frame.TotalVtxCount = lists[0]->VtxBuffer.Size;
    frame.TotalIdxCount = lists[0]->IdxBuffer.Size;
    frame.DisplayPos = ImVec2(0, 0);
    frame.DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
    frame.FramebufferScale = ImVec2(1, 1);
    return frame;
}

void clear(const float rgb[3]) {
    glClearColor(rgb[0], rgb[1], rgb[2], 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

}  // namespace

Presenter::~Presenter() { release(); }

// Names are zeroed after deletion, so a second call does nothing more. The opaque programs go too,
// which means that a change of buffer size also has them built again by the next callback that
// needs them.
void Presenter::release() {
    if (framebuffer_) api().remove(1, &framebuffer_);
    if (texture_) glDeleteTextures(1, &texture_);
    framebuffer_ = texture_ = 0;
    width_ = height_ = 0;
    release_opaque_shaders();
}

bool Presenter::ensure_buffer(int width, int height) {
    if (unavailable_) return false;
    if (framebuffer_ && width == width_ && height == height_) return true;
    release();
    // `unavailable_` is never cleared here: once offscreen drawing has failed, later calls return
    // false at once and `draw` paints whole frames straight into the back buffer.
    if (!api().offscreen()) {
        unavailable_ = true;
        return false;
    }
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    api().gen(1, &framebuffer_);
    api().bind(GL_FRAMEBUFFER, framebuffer_);
    api().attach(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
    const bool ok = api().status(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    api().bind(GL_FRAMEBUFFER, 0);
    if (!ok) {
        release();
        unavailable_ = true;
        return false;
    }
    // The size is recorded only after the buffer proved complete. Its pixels are undefined at this
    // point, so the damage history is dropped; a partial redraw would leave the rest of the
    // picture as garbage.
    width_ = width;
    height_ = height;
    damage_.forget();
    return true;
}

bool Presenter::ensure_opaque_shaders() {
    if (no_opaque_shaders_) return false;
    // Whatever program is current is taken to be the toolkit's. This must therefore run inside a
    // draw callback, and each begin needs its `end_opaque` before the next one, or our own program
    // would be mistaken for a new toolkit program.
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    if (copy_program_ && toolkit_ == static_cast<uint32_t>(current)) return true;
    release_opaque_shaders();
    const GlApi& gl = api();
    if (gl.shading() && current > 0) {
        toolkit_ = static_cast<uint32_t>(current);
        copy_program_ = linked(toolkit_, kCopyFragment);
        fill_program_ = linked(toolkit_, kFillFragment);
    }
    // Both programs or neither: the early return above tests `copy_program_` alone and relies on
    // this. A failure is remembered, so that a build is not tried again in every frame.
    if (!copy_program_ || !fill_program_) {
        release_opaque_shaders();
        no_opaque_shaders_ = true;
        return false;
    }
    toolkit_matrix_ = gl.uniform(toolkit_, "ProjMtx");
    // Samplers override the filtering stored in a texture while they are bound, so images can be
    // drawn sharp or smooth without touching the textures' own settings.
    gl.gen_samplers(1, &nearest_);
    gl.sampler_value(nearest_, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.sampler_value(nearest_, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.sampler_value(nearest_, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.sampler_value(nearest_, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl.gen_samplers(1, &linear_);
    gl.sampler_value(linear_, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl.sampler_value(linear_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl.sampler_value(linear_, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.sampler_value(linear_, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return true;
}

void Presenter::release_opaque_shaders() {
    const GlApi& gl = api();
    if (copy_program_) gl.delete_program(copy_program_);
    if (fill_program_) gl.delete_program(fill_program_);
    if (nearest_) gl.delete_samplers(1, &nearest_);
    if (linear_) gl.delete_samplers(1, &linear_);
    copy_program_ = fill_program_ = nearest_ = linear_ = toolkit_ = 0;
}

// Switches to the copying or the filling program with the toolkit's projection, blending off,
// until `end_opaque`.
bool Presenter::begin_opaque(bool copy) {
    if (!ensure_opaque_shaders()) return false;
    const GlApi& gl = api();
    const uint32_t program = copy ? copy_program_ : fill_program_;
    float projection[16];
    // The projection is read back from the toolkit's program each time, because it changes with
    // the frame's size and position. The uniform calls act on the current program, so `use` has to
    // come before the matrix is set.
    gl.get_uniform(toolkit_, toolkit_matrix_, projection);
    gl.use(program);
    gl.set_matrix(gl.uniform(program, "ProjMtx"), 1, GL_FALSE, projection);
    glDisable(GL_BLEND);
    opaque_ = true;
    return true;
}

// When the programs cannot be had this returns with nothing switched, and the image that follows
// is drawn by the toolkit's own blending program; the matching `end_opaque` then sees `opaque_`
// unset and does nothing.
void Presenter::copy_with(const ImDrawCmd* cmd, bool filtered) {
    auto* self = static_cast<Presenter*>(cmd->UserCallbackData);
    if (!self || !self->begin_opaque(true)) return;
    const GlApi& gl = api();
    gl.set_int(gl.uniform(self->copy_program_, "Texture"), 0);
    gl.bind_sampler(0, filtered ? self->linear_ : self->nearest_);
}

void Presenter::copy_texels(const ImDrawList*, const ImDrawCmd* cmd) { copy_with(cmd, false); }

void Presenter::copy_scaled(const ImDrawList*, const ImDrawCmd* cmd) { copy_with(cmd, true); }

void Presenter::fill_flat(const ImDrawList* list, const ImDrawCmd* cmd) {
    auto* self = static_cast<Presenter*>(cmd->UserCallbackData);
    // The colour of the first vertex drawn after this command.
    const ImDrawCmd* next = cmd + 1;
    // The colour can only be read from a following command that really draws; with none, or
    // another callback next, the toolkit's state is left as it is.
    if (!self || !list || next >= list->CmdBuffer.end() || next->UserCallback || next->ElemCount == 0) return;
    // Indices count from the command's vertex offset: with `VtxOffset` 100 and a first index of 4,
    // the colour is that of vertex 104. This one colour serves for the whole command, so only flat
    // fills may follow.
    const ImU32 c =
        list->VtxBuffer[static_cast<int>(next->VtxOffset + list->IdxBuffer[static_cast<int>(next->IdxOffset)])].col;
    if (!self->begin_opaque(false)) return;
    auto channel = [c](int shift) { return static_cast<float>((c >> shift) & 0xFF) / 255.0f; };
    api().set_vec4(api().uniform(self->fill_program_, "Fill"), channel(IM_COL32_R_SHIFT), channel(IM_COL32_G_SHIFT),
                   channel(IM_COL32_B_SHIFT), 1.0f);
}

void Presenter::end_opaque(const ImDrawList*, const ImDrawCmd* cmd) {
    auto* self = static_cast<Presenter*>(cmd->UserCallbackData);
    if (!self || !self->opaque_) return;
    const GlApi& gl = api();
    // Sampler 0 gives the texture its own filtering back. The toolkit's program and blending must
    // return as well, since the draw commands that follow count on them.
    gl.bind_sampler(0, 0);
    gl.use(self->toolkit_);
    glEnable(GL_BLEND);
    self->opaque_ = false;
}

// Paints the whole display in the clear colour as the first thing in the background list, which
// lets `draw` skip its own clear. It has to be called for each frame, before that frame's `draw`,
// and ahead of anything else in the list.
void Presenter::cover(ImDrawList& background, const float clear_rgb[3]) {
    const ImGuiIO& io = ImGui::GetIO();
    const ImVec2 from(0, 0), to(io.DisplaySize.x, io.DisplaySize.y);
    background.PushClipRect(from, to);
    background.AddCallback(&Presenter::fill_flat, this);
    background.AddRectFilled(from, to,
                             ImGui::ColorConvertFloat4ToU32(ImVec4(clear_rgb[0], clear_rgb[1], clear_rgb[2], 1.0f)));
    background.AddCallback(&Presenter::end_opaque, this);
    background.PopClipRect();
    covered_ = true;
}

// Draws a few pixels through each kind of drawing that real frames use, so that the driver does
// its first-use work now and not during a visible frame. Nothing is shown: there is no swap or
// copy here.
void Presenter::warm_up(uint64_t image, std::span<const uint64_t> blended, int width, int height) {
    if (width <= 0 || height <= 0 || !image) return;
    const bool kept = copy_to_window || ensure_buffer(width, height);
    if (kept && !copy_to_window) api().bind(GL_FRAMEBUFFER, framebuffer_);
    const auto texture = reinterpret_cast<ImTextureID>(static_cast<uintptr_t>(image));
    const ImVec2 from(0, 0), to(4, 4);
    ImDrawList list(ImGui::GetDrawListSharedData());
    list._ResetForNewFrame();
    list.PushClipRect(from, to);
    // As `cover` and the page area draw: flat fills, images copied texel for pixel and filtered,
    // then blended images and fills.
    list.AddCallback(&Presenter::fill_flat, this);
    list.AddRectFilled(from, to, IM_COL32(255, 255, 255, 255));
    list.AddCallback(&Presenter::end_opaque, this);
    list.AddCallback(&Presenter::copy_texels, this);
    list.AddImage(texture, from, to);
    list.AddCallback(&Presenter::end_opaque, this);
    list.AddCallback(&Presenter::copy_scaled, this);
    // Three pixels instead of four, so that the image is drawn at a different size from the copy
    // before it and takes the filtered path.
    list.AddImage(texture, from, ImVec2(3, 3));
    list.AddCallback(&Presenter::end_opaque, this);
    list.AddImage(texture, from, ImVec2(3, 3), ImVec2(0, 0), ImVec2(1, 1), IM_COL32(255, 255, 255, 128));
    list.AddRectFilled(from, ImVec2(2, 2), IM_COL32(0, 0, 0, 64));
    for (const uint64_t other : blended)
        if (other)
            list.AddImage(reinterpret_cast<ImTextureID>(static_cast<uintptr_t>(other)), from, ImVec2(3, 3),
                          ImVec2(0, 0), ImVec2(1, 1), IM_COL32(255, 255, 255, 128));
    list.PopClipRect();
    ImDrawList* lists[] = {&list};
    ImDrawData frame = frame_of(lists, width, height);
    glViewport(0, 0, width, height);
    ImGui_ImplOpenGL3_RenderDrawData(&frame);
    // Waits until the commands have really been carried out; otherwise the cost could still fall
    // on the first real frame.
    glFinish();
    if (kept && !copy_to_window) api().bind(GL_FRAMEBUFFER, 0);
    // The small test drawing has overwritten pixels that the damage history believes to be from
    // the last frame, so the next frame must be drawn whole.
    damage_.forget();
}

void Presenter::make_shaders() {
    // A frame of one callback and nothing drawn: the toolkit's renderer makes its program current
    // for it.
    ImDrawList list(ImGui::GetDrawListSharedData());
    list._ResetForNewFrame();
    list.PushClipRect(ImVec2(0, 0), ImVec2(1, 1));
    list.AddCallback(
        [](const ImDrawList*, const ImDrawCmd* cmd) {
            (void)static_cast<Presenter*>(cmd->UserCallbackData)->ensure_opaque_shaders();
        },
        this);
    // The list may end in commands that draw nothing; they are dropped from the back until the
    // callback is the last one left.
    list.PopClipRect();
    while (!list.CmdBuffer.empty() && !list.CmdBuffer.back().UserCallback) list.CmdBuffer.pop_back();
    ImDrawList* lists[] = {&list};
    // One pixel by one, because the toolkit's renderer skips a frame of zero size and would never
    // reach the callback.
    ImDrawData frame = frame_of(lists, 1, 1);
    ImGui_ImplOpenGL3_RenderDrawData(&frame);
}

Presenter::Shown Presenter::draw(ImDrawData& frame, int width, int height, const float clear_rgb[3], bool show) {
    // The flag is taken before any return, so a cover meant for a frame that is not drawn cannot
    // suppress the clear of a later one.
    const bool covered = std::exchange(covered_, false);
    if (width <= 0 || height <= 0) return Shown::no;
    if (copy_to_window && (width != width_ || height != height_)) {
        // The window system gives the back buffer its new size at a swap: this frame is drawn
        // whole and swapped, the next one whole and copied into the resized buffer.
        width_ = width;
        height_ = height;
        (void)damage_.update(frame, clear_rgb);
        damage_.forget();
        glViewport(0, 0, width, height);
        clear(clear_rgb);
        ImGui_ImplOpenGL3_RenderDrawData(&frame);
        return Shown::swap;
    }
    const bool kept = copy_to_window || ensure_buffer(width, height);
    // No rectangle means the frame looks like the last one. Then nothing is drawn, and only `show`
    // still brings the kept pixels to the window.
    const std::optional<DamageRect> damage = damage_.update(frame, clear_rgb);
    if (!damage && !show) return Shown::no;
    glViewport(0, 0, width, height);
    // Without a kept buffer there are no earlier pixels to build on, since a back buffer's content
    // is undefined after a swap; the damage is ignored and all is redrawn.
    if (!kept) {
        clear(clear_rgb);
        ImGui_ImplOpenGL3_RenderDrawData(&frame);
        return Shown::swap;
    }
    if (!copy_to_window) api().bind(GL_FRAMEBUFFER, framebuffer_);
    PixelRect p{0, 0, width, height};
    if (damage) {
        p = pixels_of(*damage, frame, height);
        // The scissor limits the clear to the damaged pixels, as `glClear` would otherwise wipe
        // the kept ones around them. When covered, the fill in the background list paints this
        // area instead.
        if (!covered) {
            glEnable(GL_SCISSOR_TEST);
            glScissor(p.x, p.y, p.w, p.h);
            clear(clear_rgb);
            glDisable(GL_SCISSOR_TEST);
        }
        // The frame's clip rectangles are cut to the damage only now, after `update` has compared
        // the frame whole. This alters the caller's `frame`, which should not be drawn again as a
        // full one.
        clip_draw_data(frame, *damage);
        ImGui_ImplOpenGL3_RenderDrawData(&frame);
    }
    if (copy_to_window) {
        // With `show` the window itself may have lost its pixels, so the whole of it is copied
        // even if only a small rectangle was redrawn.
        if (show) p = {0, 0, width, height};
        copy_to_window(p.x, p.y, p.w, p.h);
        return Shown::copied;
    }
    api().bind(GL_READ_FRAMEBUFFER, framebuffer_);
    api().bind(GL_DRAW_FRAMEBUFFER, 0);
    // The whole buffer is copied, not just the damage, because the swap leaves nothing dependable
    // in the back buffer. Sizes are equal, so each pixel lands unchanged.
    api().blit(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    api().bind(GL_FRAMEBUFFER, 0);
    return Shown::swap;
}

}  // namespace quirewell::host
