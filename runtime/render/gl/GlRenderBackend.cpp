#include "runtime/render/gl/GlRenderBackend.h"

#include "runtime/render/gl/GlApi.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "runtime/core/Log.h"
#include "runtime/render/Material.h"
#include "runtime/render/Mesh.h"
#include "runtime/render/gl/GlShader.h"

namespace kest {
namespace {

constexpr int64_t kSweepInterval = 120;  // frames between releases of GPU copies of dead sources
// The paint's look on the floor when its material does not set _Relief, _Gloss, _FaintPaint or
// _PaintEdge.
constexpr float kPaintRelief = 0.3f, kPaintGloss = 0.3f, kFaintPaint = 0.7f, kPaintEdge = 0.22f;

// Stride and offsets in UploadMesh follow this struct through sizeof and offsetof, but the
// component counts 3, 3 and 2 are written out there and must change together with the field types.
struct MeshVertex {
    Vec3 position;
    Vec3 normal;
    Vec2 uv;
};

struct GpuTexture {
    GLuint id = 0;
    int width = 0;
    int height = 0;
    Ref<Texture> source;
    // Filter and wrap record what is set on the GL object now, which differs from the source's own
    // filter while point sampling is forced. TextureFor compares against them and calls GL only
    // when something changed.
    TextureFilter filter = TextureFilter::Bilinear;
    TextureWrap wrap = TextureWrap::Clamp;
};

struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    uint64_t revision = 0;
    GLsizei indexCount = 0;
    bool valid = false;
    Ref<Mesh> source;
    Ref<Object> renderer;        // skinned copies only: the renderer whose weights they carry
    std::vector<float> weights;  // skinned copies only
};

struct MeshProgram {
    GLuint id = 0;
    GLint viewProjection = -1, model = -1, normalMatrix = -1, color = -1, main = -1, drawing = -1;
    GLint lightDirection = -1, lightColor = -1, ambient = -1, paintLook = -1;
};

struct BackdropProgram {
    GLuint id = 0;
    GLint top = -1, bottom = -1, glow = -1;
};

enum class ShaderKind { Unlit, Lit, PaintSurface, Backdrop };

struct StreamBuffer {
    GLuint vao = 0, vbo = 0;
};

// The GL object of a 1x1 texture of one colour.
GLuint SolidTexture(Rgba8 c) {
    // Only mip level 0 exists. GL's default minifying filter expects a full mip chain and would
    // leave the texture incomplete, so the nearest filter is required here and not just a matter
    // of taste.
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, &c);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return id;
}

// Works on the texture bound to the active unit, so the caller must bind the right one first.
// Neither filter uses mipmaps, because uploads fill level 0 alone.
void ApplySampling(TextureFilter filter, TextureWrap wrap) {
    const GLint f = filter == TextureFilter::Point ? GL_NEAREST : GL_LINEAR;
    const GLint w = wrap == TextureWrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, f);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, f);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, w);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, w);
}

// A vertex array over one streamed buffer with position, uv and colour attributes.
template <typename V, int PositionSize>
StreamBuffer MakeStream() {
    // V needs members named position, uv and color; PositionSize is the number of floats in its
    // position, 3 for world vertices and 2 for UI ones. The buffer stays without storage until the
    // first draw fills it.
    StreamBuffer s;
    glGenVertexArrays(1, &s.vao);
    glGenBuffers(1, &s.vbo);
    glBindVertexArray(s.vao);
    glBindBuffer(GL_ARRAY_BUFFER, s.vbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, PositionSize, GL_FLOAT, GL_FALSE, sizeof(V),
                          reinterpret_cast<void*>(offsetof(V, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(V), reinterpret_cast<void*>(offsetof(V, uv)));
    glEnableVertexAttribArray(2);
    // GL_TRUE normalises the bytes, so 255 reaches the shader as 1.0 and 0 as 0.0.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(V),
                          reinterpret_cast<void*>(offsetof(V, color)));
    glBindVertexArray(0);
    return s;
}

// Rounds outward so that partly covered pixels are included: edges at 10.4 and 15.6 give a start
// of 10 and an end of 16, hence a width of 6. An inverted rectangle gets size 0, which DrawPass
// takes as nothing to draw.
std::array<int, 4> PixelBox(const Rect& r) {
    const int x0 = static_cast<int>(std::floor(r.x)), y0 = static_cast<int>(std::floor(r.y));
    const int x1 = static_cast<int>(std::ceil(r.xMax())), y1 = static_cast<int>(std::ceil(r.yMax()));
    return {x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0)};
}

}  // namespace

struct GlRenderBackend::Impl {
    GlRenderBackend& owner;
    MeshProgram programs[3];
    BackdropProgram backdrop;
    GLuint backdropVao = 0;  // no attributes: the backdrop's triangle comes from gl_VertexID
    GLuint coloredProgram = 0, uiProgram = 0;
    GLint coloredViewProjection = -1, coloredMain = -1, uiScreenSize = -1, uiMain = -1;
    GLuint white = 0, clear = 0, magenta = 0;
    StreamBuffer coloredStream, uiStream;

    std::unordered_map<uint64_t, GpuTexture> textures;
    std::unordered_map<uint64_t, GpuMesh> meshes;         // by mesh instance id
    std::unordered_map<uint64_t, GpuMesh> skinnedMeshes;  // by renderer instance id
    std::unordered_set<std::string> reported;
    GlFrameStats stats;
    int64_t pendingUploadPixels = 0;
    int64_t framesDrawn = 0;
    bool pointSampling = false;  // the quality level asks for nearest sampling of world textures
    GLuint scaledFbo = 0, scaledBuffers[2] = {0, 0};
    std::array<int, 2> origin{0, 0};      // the game screen's corner in the drawable (letterbox)
    std::array<int, 2> passOrigin{0, 0};  // where this frame's camera passes draw
    Color letterboxColor{0.08f, 0.07f, 0.14f, 1};
    int scaledWidth = 0, scaledHeight = 0;

    // Scratch, kept to reuse its capacity.
    struct TransparentDraw {
        // Both pointers lead into the frame being drawn, so entries are good only within the
        // DrawPass call that filled them; the next pass clears the list before use.
        const MeshDraw* draw;
        const Material* material;
        float distance;
        uint32_t order;  // place in the pass, the tie-break of equal distances
    };
    std::vector<TransparentDraw> transparent;
    std::vector<MeshVertex> meshVertices;
    std::vector<WorldVertex> colored;

    explicit Impl(GlRenderBackend& o) : owner(o) {}

    ~Impl() {
        for (auto& [id, t] : textures) glDeleteTextures(1, &t.id);
        for (auto* map : {&meshes, &skinnedMeshes})
            for (auto& [id, m] : *map) DeleteMesh(m);
        for (const MeshProgram& p : programs) glDeleteProgram(p.id);
        glDeleteProgram(backdrop.id);
        glDeleteVertexArrays(1, &backdropVao);
        glDeleteProgram(coloredProgram);
        glDeleteProgram(uiProgram);
        const GLuint solid[] = {white, clear, magenta};
        glDeleteTextures(3, solid);
        ReleaseScaledTarget();
        for (StreamBuffer* s : {&coloredStream, &uiStream}) {
            glDeleteBuffers(1, &s->vbo);
            glDeleteVertexArrays(1, &s->vao);
        }
    }

    // Keys are kept for the backend's whole life, so a problem met on each frame is logged once.
    // Callers put into the key whatever should count as a new problem, such as a mesh's revision.
    void ReportOnce(const std::string& key, const std::string& message) {
        if (reported.insert(key).second) Log::Warning(message);
    }

    void DrawArrays(GLenum mode, GLint first, GLsizei count) {
        glDrawArrays(mode, first, count);
        ++stats.drawCalls;
    }

    // ---- creation ----------------------------------------------------------------------------

    bool Compile(std::string* error) {
        const struct {
            const char* name;
            const char* fragment;
        } meshShaders[] = {{"Unlit", shaders::UnlitFragment},
                           {"Lit", shaders::LitFragment},
                           {"PaintSurface", shaders::PaintSurfaceFragment}};
        for (int i = 0; i < 3; ++i) {
            MeshProgram& p = programs[i];
            p.id = CompileProgram(meshShaders[i].name, shaders::MeshVertex, meshShaders[i].fragment, error);
            if (!p.id) return false;
            p.viewProjection = glGetUniformLocation(p.id, "uViewProjection");
            p.model = glGetUniformLocation(p.id, "uModel");
            p.normalMatrix = glGetUniformLocation(p.id, "uNormalMatrix");
            p.color = glGetUniformLocation(p.id, "uColor");
            p.main = glGetUniformLocation(p.id, "uMain");
            p.drawing = glGetUniformLocation(p.id, "uDrawing");
            p.lightDirection = glGetUniformLocation(p.id, "uLightDirection");
            p.lightColor = glGetUniformLocation(p.id, "uLightColor");
            p.ambient = glGetUniformLocation(p.id, "uAmbient");
            p.paintLook = glGetUniformLocation(p.id, "uPaintLook");
        }
        backdrop.id = CompileProgram("Backdrop", shaders::BackdropVertex, shaders::BackdropFragment, error);
        if (!backdrop.id) return false;
        backdrop.top = glGetUniformLocation(backdrop.id, "uTop");
        backdrop.bottom = glGetUniformLocation(backdrop.id, "uBottom");
        backdrop.glow = glGetUniformLocation(backdrop.id, "uGlow");
        coloredProgram = CompileProgram("Colored", shaders::ColoredVertex, shaders::ColoredFragment, error);
        if (!coloredProgram) return false;
        coloredViewProjection = glGetUniformLocation(coloredProgram, "uViewProjection");
        coloredMain = glGetUniformLocation(coloredProgram, "uMain");
        uiProgram = CompileProgram("UI", shaders::UiVertex, shaders::UiFragment, error);
        if (!uiProgram) return false;
        uiScreenSize = glGetUniformLocation(uiProgram, "uScreenSize");
        uiMain = glGetUniformLocation(uiProgram, "uMain");
        return true;
    }

    void CreateResources() {
        white = SolidTexture({255, 255, 255, 255});
        clear = SolidTexture({0, 0, 0, 0});
        magenta = SolidTexture({255, 0, 255, 255});
        glGenVertexArrays(1, &backdropVao);
        coloredStream = MakeStream<WorldVertex, 3>();
        uiStream = MakeStream<UiVertex, 2>();
    }

    // ---- textures ----------------------------------------------------------------------------

    void UploadWhole(GpuTexture& e, const Texture& t) {
        // Reuses an existing GL name and replaces its storage, so a resized texture keeps its id.
        // The entry then takes the source's own filter and wrap along with its size.
        if (!e.id) glGenTextures(1, &e.id);
        glBindTexture(GL_TEXTURE_2D, e.id);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.Width(), t.Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     t.Data());
        e.width = t.Width();
        e.height = t.Height();
        e.source = Ref<Texture>(const_cast<Texture*>(&t));  // a handle for liveness only
        e.filter = t.filter;
        e.wrap = t.wrap;
        ApplySampling(e.filter, e.wrap);
        // Widening before the multiplication keeps the product from overflowing int on very large
        // textures.
        pendingUploadPixels += static_cast<int64_t>(t.Width()) * t.Height();
    }

    // Sends just the changed rectangle when a copy of the right size exists. With no copy yet, or
    // one of another size, the whole image goes up and the rectangle is ignored.
    void Upload(const Texture& t, PixelRect r) {
        if (t.Width() <= 0 || t.Height() <= 0) return;
        GpuTexture& e = textures[t.InstanceId()];
        if (!e.id || e.width != t.Width() || e.height != t.Height()) {
            UploadWhole(e, t);
            return;
        }
        // Clips the rectangle to the image. With a width of 100, r.x = -5 and r.width = 20 give x0
        // = 0 and x1 = 15, so 15 columns are sent; a rectangle wholly outside sends nothing.
        const int x0 = std::max(r.x, 0), y0 = std::max(r.y, 0);
        const int x1 = std::min(r.x + r.width, t.Width()), y1 = std::min(r.y + r.height, t.Height());
        if (x1 <= x0 || y1 <= y0) return;
        glBindTexture(GL_TEXTURE_2D, e.id);
        // The data pointer is the start of the full image, so GL must be told the full row length
        // and how many pixels and rows to skip to reach the rectangle.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, t.Width());
        glPixelStorei(GL_UNPACK_SKIP_PIXELS, x0);
        glPixelStorei(GL_UNPACK_SKIP_ROWS, y0);
        glTexSubImage2D(GL_TEXTURE_2D, 0, x0, y0, x1 - x0, y1 - y0, GL_RGBA, GL_UNSIGNED_BYTE, t.Data());
        // Pixel store settings are context-wide. Left set, they would make the next whole-image
        // upload read from the wrong offsets.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
        glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
        pendingUploadPixels += static_cast<int64_t>(x1 - x0) * (y1 - y0);
    }

    // The GL texture to sample for `t`: `empty` for none, magenta for a texture without pixels.
    GLuint TextureFor(const Texture* t, GLuint empty) {
        if (!t) return empty;
        if (t->Width() <= 0 || t->Height() <= 0) {
            ReportOnce(Str("texture:", t->InstanceId()),
                       Str("Texture '", t->Name(), "' has no pixels; drawing a magenta placeholder"));
            return magenta;
        }
        // May bind a texture to the active unit while uploading or changing its sampling. Callers
        // therefore fetch all the ids they need before they bind any for drawing.
        auto it = textures.find(t->InstanceId());
        if (it == textures.end() || it->second.width != t->Width() || it->second.height != t->Height()) {
            // Its pending upload went elsewhere (or it was never handed over): take all of it now.
            UploadWhole(textures[t->InstanceId()], *t);
            return textures[t->InstanceId()].id;
        }
        GpuTexture& e = it->second;
        // A texture used both in the world and in the UI can switch here twice a frame when point
        // sampling is on, since Draw turns that off before the UI.
        const TextureFilter filter = pointSampling ? TextureFilter::Point : t->filter;
        if (e.filter != filter || e.wrap != t->wrap) {
            glBindTexture(GL_TEXTURE_2D, e.id);
            e.filter = filter;
            e.wrap = t->wrap;
            ApplySampling(e.filter, e.wrap);
        }
        return e.id;
    }

    // ---- meshes ------------------------------------------------------------------------------

    static void DeleteMesh(GpuMesh& m) {
        // The entry is reset as well, so its ids read 0 and a second call would delete nothing.
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
        glDeleteVertexArrays(1, &m.vao);
        m = {};
    }

    // Rebuilds the interleaved vertices on the CPU and replaces both buffers. `weights` is null
    // for the copy shared by all renderers of a mesh. Missing normals or uvs become zeros, so the
    // vertex layout is the same for each mesh.
    void UploadMesh(GpuMesh& e, const Mesh& m, const std::vector<float>* weights) {
        meshVertices.resize(m.VertexCount());
        for (size_t i = 0; i < m.VertexCount(); ++i) {
            MeshVertex& v = meshVertices[i];
            v.position = m.positions[i];
            v.normal = m.normals.empty() ? Vec3(0) : m.normals[i];
            v.uv = m.uvs.empty() ? Vec2(0) : m.uvs[i];
        }
        if (weights)
            for (size_t s = 0; s < m.blendShapes.size() && s < weights->size(); ++s) {
                // Weights run on a scale where 100 is the full shape: at 50, a delta of (0, 2, 0)
                // moves the vertex by (0, 1, 0). Shapes add up, and only positions are moved. A
                // shape whose delta count differs from the vertex count is skipped.
                const float w = (*weights)[s] / 100.0f;
                const auto& deltas = m.blendShapes[s].deltaPositions;
                if (w == 0 || deltas.size() != meshVertices.size()) continue;
                for (size_t i = 0; i < deltas.size(); ++i) meshVertices[i].position += deltas[i] * w;
            }
        if (!e.vao) {
            glGenVertexArrays(1, &e.vao);
            glGenBuffers(1, &e.vbo);
            glGenBuffers(1, &e.ibo);
            glBindVertexArray(e.vao);
            glBindBuffer(GL_ARRAY_BUFFER, e.vbo);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, e.ibo);
            glEnableVertexAttribArray(0);
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                                  reinterpret_cast<void*>(offsetof(MeshVertex, position)));
            glEnableVertexAttribArray(1);
            glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                                  reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
            glEnableVertexAttribArray(2);
            glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                                  reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
        } else {
            // The vertex array remembers its index buffer but not the GL_ARRAY_BUFFER binding, so
            // only the vertex buffer has to be bound again before both are refilled.
            glBindVertexArray(e.vao);
            glBindBuffer(GL_ARRAY_BUFFER, e.vbo);
        }
        const GLenum usage = m.dynamic || weights ? GL_STREAM_DRAW : GL_STATIC_DRAW;
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(meshVertices.size() * sizeof(MeshVertex)),
                     meshVertices.data(), usage);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.indices.size() * sizeof(uint32_t)),
                     m.indices.data(), usage);
        // Unbound so that a later index buffer binding cannot replace the one stored in this
        // vertex array.
        glBindVertexArray(0);
        e.indexCount = static_cast<GLsizei>(m.indices.size());
        e.revision = m.Revision();
        e.source = Ref<Mesh>(const_cast<Mesh*>(&m));
        e.valid = true;
    }

    // The GPU copy of a draw's mesh (with blend shapes applied for a skinned renderer), or nullptr
    // when the mesh cannot be drawn.
    GpuMesh* MeshFor(const MeshDraw& d) {
        const Mesh& m = *d.mesh;
        const std::vector<float>& weights = d.blendShapeWeights;
        const bool skinned = d.skinned && !m.blendShapes.empty() &&
                             std::any_of(weights.begin(), weights.end(), [](float w) { return w != 0; });
        GpuMesh& e = skinned ? skinnedMeshes[d.rendererId] : meshes[m.InstanceId()];
        const bool current =
            e.revision == m.Revision() && e.source.Get() == &m && (!skinned || e.weights == weights);
        if (current) return e.valid ? &e : nullptr;
        std::string error;
        if (!m.Validate(&error)) {
            ReportOnce(Str("mesh:", m.InstanceId(), ":", m.Revision()),
                       Str("Mesh '", m.Name(), "' cannot be drawn: ", error));
            e.revision = m.Revision();
            e.source = Ref<Mesh>(const_cast<Mesh*>(&m));
            e.valid = false;
            return nullptr;
        }
        UploadMesh(e, m, skinned ? &weights : nullptr);
        if (skinned) {
            e.weights = weights;
            e.renderer = d.renderer;
        }
        return &e;
    }

    // ---- camera passes -----------------------------------------------------------------------

    struct PassView {
        Mat4 viewProjection{1};
        Vec3 eye{0};
    };

    static ShaderKind KindOf(std::string_view shader, std::string_view* mainSlot, bool* known) {
        *known = true;
        if (shader == "Lit") {
            *mainSlot = "_BaseMap";
            return ShaderKind::Lit;
        }
        if (shader == "Standard") {
            *mainSlot = "_MainTex";
            return ShaderKind::Lit;
        }
        if (shader == "PaintSurface") {
            *mainSlot = "_MainTexture";
            return ShaderKind::PaintSurface;
        }
        if (shader == "Backdrop") {
            *mainSlot = "_MainTex";
            return ShaderKind::Backdrop;
        }
        *mainSlot = "_MainTex";
        *known = shader == "Unlit" || shader == "Particles";
        return ShaderKind::Unlit;
    }

    void DrawMesh(const MeshDraw& d, const Material* material, const PassView& view) {
        GpuMesh* gm = MeshFor(d);
        if (!gm || gm->indexCount == 0) return;

        ShaderKind kind = ShaderKind::Unlit;
        Color color{1, 0, 1, 1};
        GLuint main = magenta, drawing = clear;
        if (material) {
            std::string_view mainSlot;
            bool known = true;
            kind = KindOf(material->ShaderName(), &mainSlot, &known);
            if (!known)
                ReportOnce(Str("shader:", material->ShaderName()),
                           Str("Material '", material->Name(), "' uses shader '", material->ShaderName(),
                               "', which this renderer does not have; drawing it unlit"));
            color = material->color;
            main = TextureFor(material->GetTexture(mainSlot).Get(), white);
            if (kind == ShaderKind::PaintSurface)
                drawing = TextureFor(material->GetTexture("_DrawingTexture").Get(), clear);
        } else {
            ReportOnce(Str("slot:", d.rendererId),
                       Str("The renderer on '", d.objectName.empty() ? std::string_view("?") : d.objectName,
                           "' has an empty material slot; drawing it magenta"));
        }

        const MeshProgram& p = programs[static_cast<int>(kind)];
        glUseProgram(p.id);
        glUniformMatrix4fv(p.viewProjection, 1, GL_FALSE, &view.viewProjection[0][0]);
        glUniformMatrix4fv(p.model, 1, GL_FALSE, &d.localToWorld[0][0]);
        const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(d.localToWorld)));
        glUniformMatrix3fv(p.normalMatrix, 1, GL_FALSE, &normalMatrix[0][0]);
        glUniform4f(p.color, color.r, color.g, color.b, color.a);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, main);
        glUniform1i(p.main, 0);
        if (kind == ShaderKind::PaintSurface) {
            glActiveTexture(GL_TEXTURE1);
            glBindTexture(GL_TEXTURE_2D, drawing);
            glUniform1i(p.drawing, 1);
            glActiveTexture(GL_TEXTURE0);
        }
        if (kind == ShaderKind::Lit) {
            const GlLighting& l = owner.lighting;
            glUniform3fv(p.lightDirection, 1, &l.direction[0]);
            glUniform3fv(p.lightColor, 1, &l.color[0]);
            glUniform3fv(p.ambient, 1, &l.ambient[0]);
        }
        if (kind == ShaderKind::PaintSurface) {
            glUniform3fv(p.lightDirection, 1, &owner.lighting.direction[0]);
            glUniform4f(p.paintLook, material->GetFloat("_Relief", kPaintRelief),
                        material->GetFloat("_Gloss", kPaintGloss),
                        material->GetFloat("_FaintPaint", kFaintPaint),
                        material->GetFloat("_PaintEdge", kPaintEdge));
        }
        glBindVertexArray(gm->vao);
        glDrawElements(GL_TRIANGLES, gm->indexCount, GL_UNSIGNED_INT, nullptr);
        ++stats.drawCalls;
    }

    // The backdrop of a pass: the whole view at the far plane, only where nothing opaque was drawn.
    void DrawBackdrop(const Material& m) {
        glUseProgram(backdrop.id);
        const Color top = m.GetColor("_Top", m.color), bottom = m.GetColor("_Bottom", m.color);
        const Color glow = m.GetColor("_Glow", Color::Clear());
        glUniform4f(backdrop.top, top.r, top.g, top.b, 1);
        glUniform4f(backdrop.bottom, bottom.r, bottom.g, bottom.b, 1);
        glUniform4f(backdrop.glow, glow.r, glow.g, glow.b, glow.a);
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        glBindVertexArray(backdropVao);
        DrawArrays(GL_TRIANGLES, 0, 3);
        glEnable(GL_CULL_FACE);
        glDepthMask(GL_TRUE);
    }

    // Ribbons and particles take only the texture and colour from their material and always use
    // the coloured program, so an unknown shader name gives no warning here.
    GLuint MainTextureOf(const Material* m) {
        if (!m) return white;
        std::string_view slot;
        bool known = true;
        KindOf(m->ShaderName(), &slot, &known);
        return TextureFor(m->GetTexture(slot).Get(), white);
    }

    void FlushColored(GLuint texture, const PassView& view) {
        if (colored.empty()) return;
        glUseProgram(coloredProgram);
        glUniformMatrix4fv(coloredViewProjection, 1, GL_FALSE, &view.viewProjection[0][0]);
        glUniform1i(coloredMain, 0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture);
        glBindVertexArray(coloredStream.vao);
        glBindBuffer(GL_ARRAY_BUFFER, coloredStream.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(colored.size() * sizeof(WorldVertex)),
                     colored.data(), GL_STREAM_DRAW);
        DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(colored.size()));
        colored.clear();
    }

    // The pass's lines, trails and particles, as the render system built them: one buffer, and one
    // draw for each run of consecutive batches that sample the same texture.
    void DrawWorldBatches(const CameraPass& pass, const PassView& view) {
        const auto& batches = pass.worldBatches;
        const size_t vertexCount = pass.worldVertices.size();
        if (batches.empty() || vertexCount == 0) return;
        glUseProgram(coloredProgram);
        glUniformMatrix4fv(coloredViewProjection, 1, GL_FALSE, &view.viewProjection[0][0]);
        glUniform1i(coloredMain, 0);
        glActiveTexture(GL_TEXTURE0);
        glBindVertexArray(coloredStream.vao);
        glBindBuffer(GL_ARRAY_BUFFER, coloredStream.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexCount * sizeof(WorldVertex)),
                     pass.worldVertices.data(), GL_STREAM_DRAW);
        GLuint runTexture = 0;
        int runFirst = 0, runEnd = 0;
        auto drawRun = [&] {
            if (runEnd <= runFirst) return;
            glBindTexture(GL_TEXTURE_2D, runTexture);
            DrawArrays(GL_TRIANGLES, runFirst, runEnd - runFirst);
        };
        for (const WorldBatch& b : batches) {
            if (b.count <= 0 || b.first < 0 ||
                static_cast<size_t>(b.first) + static_cast<size_t>(b.count) > vertexCount)
                continue;
            const GLuint texture = MainTextureOf(b.material);
            if (texture != runTexture || b.first != runEnd) {
                drawRun();
                runTexture = texture;
                runFirst = b.first;
            }
            runEnd = b.first + b.count;
        }
        drawRun();
    }

    // The frame's world-space labels this camera sees: glyph quads taken from each label's plane to the
    // world, depth-tested against the scene but not hiding one another.
    void DrawWorldTexts(const CameraPass& pass, const PassView& view, const UiDrawList* ui) {
        if (!ui || ui->worldTexts.empty()) return;
        GLuint batchTexture = 0;
        for (const WorldTextDraw& t : ui->worldTexts) {
            if (!pass.DrawsLayer(t.layer) || t.count <= 0) continue;
            if (t.first < 0 ||
                static_cast<size_t>(t.first) + static_cast<size_t>(t.count) > ui->worldVertices.size())
                continue;
            const GLuint texture = TextureFor(t.texture, white);
            if (texture != batchTexture) FlushColored(batchTexture, view);
            batchTexture = texture;
            for (int i = t.first; i < t.first + t.count; ++i) {
                const UiVertex& v = ui->worldVertices[static_cast<size_t>(i)];
                colored.push_back({Vec3(t.localToWorld * Vec4(v.position, 0, 1)), v.uv, v.color});
            }
        }
        FlushColored(batchTexture, view);
    }

    void DrawPass(const CameraPass& pass, Vec2 scale, const UiDrawList* ui) {
        const Rect& r = pass.pixelRect;
        const auto box = PixelBox({r.x * scale.x, r.y * scale.y, r.width * scale.x, r.height * scale.y});
        if (box[2] <= 0 || box[3] <= 0) return;
        glViewport(box[0] + passOrigin[0], box[1] + passOrigin[1], box[2], box[3]);
        glEnable(GL_SCISSOR_TEST);
        glScissor(box[0] + passOrigin[0], box[1] + passOrigin[1], box[2], box[3]);
        glDepthMask(GL_TRUE);
        if (pass.clear == PassClear::ColorAndDepth) {
            const Color& b = pass.background;
            glClearColor(b.r, b.g, b.b, b.a);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        } else if (pass.clear == PassClear::Depth) {
            glClear(GL_DEPTH_BUFFER_BIT);
        }

        PassView view;
        view.viewProjection = pass.projection * pass.view;
        const Mat4 cameraToWorld = glm::inverse(pass.view);
        view.eye = Vec3(cameraToWorld[3]);

        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        // Our triangles are clockwise from their front, and the projection keeps the world's handedness.
        glFrontFace(GL_CW);

        // Opaque first; see-through materials after, farthest first, without writing depth.
        transparent.clear();
        const Material* backdropMaterial = nullptr;
        // Opaque meshes skip blending: on a software rasteriser reading the framebuffer back costs as
        // much as shading the floor.
        glDisable(GL_BLEND);
        for (const MeshDraw& d : pass.meshes) {
            if (!d.mesh) continue;
            if (d.materials.empty()) DrawMesh(d, nullptr, view);
            for (const Material* m : d.materials) {
                if (m && m->ShaderName() == "Backdrop") {
                    // After every opaque mesh, so the depth test spares the pixels they cover; one a pass.
                    backdropMaterial = m;
                    continue;
                }
                if (m && m->color.a < 1) {
                    // A broken matrix must not break the sort's ordering: it sorts as distance 0.
                    const float distance = glm::distance(view.eye, Vec3(d.localToWorld[3]));
                    transparent.push_back({&d, m, std::isfinite(distance) ? distance : 0.0f,
                                           static_cast<uint32_t>(transparent.size())});
                    continue;
                }
                DrawMesh(d, m, view);
            }
        }
        // An overlay draws over its base camera's picture: a backdrop there would hide it.
        if (backdropMaterial && !pass.overlay) DrawBackdrop(*backdropMaterial);
        glEnable(GL_BLEND);
        glDepthMask(GL_FALSE);
        // Equal distances keep the frame's order; sorting with that tie-break needs no buffer, unlike
        // a stable sort.
        std::sort(transparent.begin(), transparent.end(),
                  [](const TransparentDraw& a, const TransparentDraw& b) {
                      return a.distance != b.distance ? a.distance > b.distance : a.order < b.order;
                  });
        for (const TransparentDraw& t : transparent) DrawMesh(*t.draw, t.material, view);

        glDisable(GL_CULL_FACE);
        DrawWorldBatches(pass, view);
        DrawWorldTexts(pass, view, ui);
        glDepthMask(GL_TRUE);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_SCISSOR_TEST);
    }

    // ---- UI ----------------------------------------------------------------------------------

    // The UI's draw data, over every camera pass, in its batch order.
    void DrawUi(int width, int height, const UiDrawList* ui) {
        if (!ui || ui->Empty() || width <= 0 || height <= 0) return;
        glViewport(origin[0], origin[1], width, height);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glUseProgram(uiProgram);
        glUniform2f(uiScreenSize, static_cast<float>(width), static_cast<float>(height));
        glUniform1i(uiMain, 0);
        glActiveTexture(GL_TEXTURE0);
        glBindVertexArray(uiStream.vao);
        glBindBuffer(GL_ARRAY_BUFFER, uiStream.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(ui->vertices.size() * sizeof(UiVertex)),
                     ui->vertices.data(), GL_STREAM_DRAW);
        for (const UiBatch& b : ui->batches) {
            if (b.count <= 0) continue;
            if (b.clipped) {
                glEnable(GL_SCISSOR_TEST);
                glScissor(b.scissor.x + origin[0], b.scissor.y + origin[1], b.scissor.width,
                          b.scissor.height);
            } else {
                glDisable(GL_SCISSOR_TEST);
            }
            const GLuint texture = b.fill == UiFill::Missing ? magenta
                                   : b.fill == UiFill::White ? white
                                                             : TextureFor(b.texture, white);
            glBindTexture(GL_TEXTURE_2D, texture);
            DrawArrays(GL_TRIANGLES, b.first, b.count);
        }
        glDisable(GL_SCISSOR_TEST);
        stats.uiBatches = static_cast<int>(ui->batches.size());
    }

    // ---- the frame ---------------------------------------------------------------------------

    void Sweep() {
        // Removes entries whose source handle has gone empty. Erasing returns the next iterator,
        // so the loops step forward only when an entry is kept.
        for (auto it = textures.begin(); it != textures.end();) {
            if (it->second.source) {
                ++it;
                continue;
            }
            glDeleteTextures(1, &it->second.id);
            it = textures.erase(it);
        }
        for (auto* map : {&meshes, &skinnedMeshes})
            for (auto it = map->begin(); it != map->end();) {
                const bool skinned = map == &skinnedMeshes;
                // A skinned copy needs both its mesh and its renderer; the shared copies have no
                // renderer set, so that test must not apply to them.
                if (it->second.source && (!skinned || it->second.renderer)) {
                    ++it;
                    continue;
                }
                DeleteMesh(it->second);
                it = map->erase(it);
            }
    }

    // ---- render scale ------------------------------------------------------------------------

    // The framebuffer the camera passes draw into at a reduced render scale, made or resized on demand.
    void EnsureScaledTarget(int width, int height) {
        // Kept from frame to frame while the size is unchanged. Leaves framebuffer 0 bound after
        // building, so the caller has to bind the scaled one itself.
        if (scaledFbo && scaledWidth == width && scaledHeight == height) return;
        ReleaseScaledTarget();
        glGenFramebuffers(1, &scaledFbo);
        glGenRenderbuffers(2, scaledBuffers);
        glBindRenderbuffer(GL_RENDERBUFFER, scaledBuffers[0]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, scaledBuffers[1]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
        glBindFramebuffer(GL_FRAMEBUFFER, scaledFbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, scaledBuffers[0]);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, scaledBuffers[1]);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        scaledWidth = width;
        scaledHeight = height;
    }

    void ReleaseScaledTarget() {
        // Does nothing without a target, so both the full-scale path and the destructor can call
        // it freely.
        if (!scaledFbo) return;
        glDeleteFramebuffers(1, &scaledFbo);
        glDeleteRenderbuffers(2, scaledBuffers);
        scaledFbo = 0;
        scaledBuffers[0] = scaledBuffers[1] = 0;
        scaledWidth = scaledHeight = 0;
    }

    void Draw(const RenderFrame& frame) {
        stats = {};
        stats.texturePixelsUploaded = pendingUploadPixels;
        // Below full scale the cameras draw into a smaller framebuffer that is stretched over the
        // screen before the UI, so a slow machine shades fewer pixels while text and buttons stay sharp.
        const float scale =
            std::isfinite(frame.renderScale) ? std::clamp(frame.renderScale, 0.25f, 1.0f) : 1.0f;
        const bool scaled = scale < 1.0f && frame.screenWidth > 0 && frame.screenHeight > 0;
        const int targetWidth = scaled ? std::max(1, static_cast<int>(std::lround(frame.screenWidth * scale)))
                                       : frame.screenWidth;
        const int targetHeight = scaled
                                     ? std::max(1, static_cast<int>(std::lround(frame.screenHeight * scale)))
                                     : frame.screenHeight;
        const Vec2 passScale =
            scaled ? Vec2(static_cast<float>(targetWidth) / static_cast<float>(frame.screenWidth),
                          static_cast<float>(targetHeight) / static_cast<float>(frame.screenHeight))
                   : Vec2(1);
        stats.renderScale = passScale.x;
        if (scaled) {
            EnsureScaledTarget(targetWidth, targetHeight);
            glBindFramebuffer(GL_FRAMEBUFFER, scaledFbo);
        } else {
            ReleaseScaledTarget();
        }
        pointSampling = !frame.smoothTextures;
        glDisable(GL_SCISSOR_TEST);
        const bool letterboxed = origin[0] != 0 || origin[1] != 0;
        if (letterboxed) {
            // The bars beside the game: the whole drawable first, then the game's own area below.
            glClearColor(letterboxColor.r, letterboxColor.g, letterboxColor.b, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        }
        // Camera passes draw at the game's origin, or at 0 inside the scaled target.
        passOrigin = scaled ? std::array<int, 2>{0, 0} : origin;
        glViewport(passOrigin[0], passOrigin[1], targetWidth, targetHeight);
        glDepthMask(GL_TRUE);
        // Black where no camera draws; skipped when the first camera clears the whole screen anyway.
        const bool firstClearsAll = !frame.passes.empty() &&
                                    frame.passes.front().clear == PassClear::ColorAndDepth &&
                                    PixelBox(frame.passes.front().pixelRect) ==
                                        std::array<int, 4>{0, 0, frame.screenWidth, frame.screenHeight} &&
                                    !scaled;
        if (!firstClearsAll) {
            glEnable(GL_SCISSOR_TEST);
            glScissor(passOrigin[0], passOrigin[1], targetWidth, targetHeight);
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            glDisable(GL_SCISSOR_TEST);
        }
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

        for (const CameraPass& pass : frame.passes) DrawPass(pass, passScale, frame.ui);
        if (scaled) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, scaledFbo);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
            glBlitFramebuffer(0, 0, targetWidth, targetHeight, origin[0], origin[1],
                              origin[0] + frame.screenWidth, origin[1] + frame.screenHeight,
                              GL_COLOR_BUFFER_BIT, GL_LINEAR);
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
        }
        pointSampling = false;  // the UI keeps its sprites' own sampling
        DrawUi(frame.screenWidth, frame.screenHeight, frame.ui);

        glBindVertexArray(0);
        glUseProgram(0);
        stats.texturePixelsUploaded = pendingUploadPixels;
        pendingUploadPixels = 0;
        if (++framesDrawn % kSweepInterval == 0) Sweep();
    }
};

// Impl only stores the reference while the backend is still being built and first uses it when
// drawing.
GlRenderBackend::GlRenderBackend() : impl(std::make_unique<Impl>(*this)) {}
// Defaulted here, where Impl is a complete type, because destroying the unique_ptr needs its
// definition.
GlRenderBackend::~GlRenderBackend() = default;

// Returns nullptr when a shader fails to build. The message is logged in any case and copied to
// `error` unless that is null; the unfinished backend then releases the programs it had already
// made.
std::unique_ptr<GlRenderBackend> GlRenderBackend::Create(std::string* error) {
    std::unique_ptr<GlRenderBackend> b(new GlRenderBackend);
    std::string message;
    if (!b->impl->Compile(&message)) {
        Log::Error(message);
        if (error) *error = message;
        return nullptr;
    }
    b->impl->CreateResources();
    return b;
}

void GlRenderBackend::UploadTexture(const Texture& texture, PixelRect changed) {
    impl->Upload(texture, changed);
}

void GlRenderBackend::Draw(const RenderFrame& frame) {
    impl->Draw(frame);
}

void GlRenderBackend::SetScreenOrigin(int x, int y, Color bars) {
    impl->origin = {std::max(x, 0), std::max(y, 0)};
    impl->letterboxColor = bars;
}

// Refers to the live counters, which the next Draw resets. Copy the result to compare frames.
const GlFrameStats& GlRenderBackend::LastFrame() const {
    return impl->stats;
}

Screenshot GlRenderBackend::ReadScreen(int width, int height) const {
    Screenshot s;
    if (width <= 0 || height <= 0) return s;
    s.width = width;
    s.height = height;
    s.rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(impl->origin[0], impl->origin[1], width, height, GL_RGBA, GL_UNSIGNED_BYTE, s.rgba.data());
    return s;
}

}  // namespace kest
