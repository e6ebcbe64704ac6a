#include "games/paint/ArenaLook.h"

#include <algorithm>
#include <cmath>

#include "games/paint/GridFloor.h"
#include "runtime/assets/FieldRegistry.h"
#include "runtime/assets/ResourceStore.h"
#include "runtime/core/Runtime.h"
#include "runtime/core/SceneObject.h"
#include "runtime/core/Transform.h"
#include "runtime/engine/Engine.h"
#include "runtime/render/Material.h"
#include "runtime/render/Mesh.h"
#include "runtime/render/Renderer.h"
#include "runtime/render/Texture.h"

namespace {

bool Slab(char c) {
    return c == '#' || c == 'o';
}

// The picture cell one step from (column, row) along a horizontal world direction (+z is the far
// side, the picture's first row).
char Neighbour(const GridFloor& g, int column, int row, int dx, int dz) {
    return g.CellAt(column + dx, row - dz);
}

struct MeshWriter {
    kest::Mesh& mesh;

    // A flat quad p0 p1 p2 p3 (around its edge) facing `normal`, whichever way its corners run.
    void Quad(const kest::Vec3 (&p)[4], kest::Vec3 normal, const kest::Vec2 (&uv)[4]) {
        const auto first = static_cast<uint32_t>(mesh.positions.size());
        for (int i = 0; i < 4; ++i) {
            mesh.positions.push_back(p[i]);
            mesh.normals.push_back(normal);
            mesh.uvs.push_back(uv[i]);
        }
        const bool front = glm::dot(glm::cross(p[1] - p[0], p[2] - p[0]), normal) > 0;
        if (front)
            mesh.indices.insert(mesh.indices.end(),
                                {first, first + 1, first + 2, first, first + 2, first + 3});
        else
            mesh.indices.insert(mesh.indices.end(),
                                {first, first + 2, first + 1, first, first + 3, first + 2});
    }
};

float PaletteU(int column) {
    return (static_cast<float>(column) + 0.5f) / static_cast<float>(ArenaLook::COLUMNS);
}

// v from 0 (a wall's top) to 1 (its foot), kept inside the first and last rows' centres.
float PaletteV(float v) {
    const auto rows = static_cast<float>(ArenaLook::PALETTE_ROWS);
    return (0.5f + v * (rows - 1)) / rows;
}

// Three box passes per axis: close to a Gaussian, and cheap for a texture of a few thousand texels.
void Blur(std::vector<float>& a, int width, int height, int radius) {
    std::vector<float> line;
    auto pass = [&](int count, int length, auto at) {
        for (int k = 0; k < count; ++k) {
            line.assign(static_cast<size_t>(length), 0.0f);
            for (int i = 0; i < length; ++i) {
                float sum = 0;
                for (int d = -radius; d <= radius; ++d) {
                    const int j = i + d;
                    if (j >= 0 && j < length) sum += at(k, j);
                }
                line[static_cast<size_t>(i)] = sum / static_cast<float>(2 * radius + 1);
            }
            for (int i = 0; i < length; ++i) at(k, i) = line[static_cast<size_t>(i)];
        }
    };
    auto rowAt = [&](int y, int x) -> float& { return a[static_cast<size_t>(y * width + x)]; };
    auto columnAt = [&](int x, int y) -> float& { return a[static_cast<size_t>(y * width + x)]; };
    for (int n = 0; n < 3; ++n) {
        pass(height, width, rowAt);
        pass(width, height, columnAt);
    }
}

kest::Material* Resource(const char* name) {
    return kest::Engine::HasCurrent() ? kest::Engine::Current().Resources().Load<kest::Material>(name)
                                      : nullptr;
}

}  // namespace

ArenaLook::ArenaLook() = default;
ArenaLook::~ArenaLook() = default;

std::unique_ptr<kest::Mesh> ArenaLook::BuildSides(const GridFloor& g) const {
    auto mesh = std::make_unique<kest::Mesh>("ArenaSides");
    MeshWriter out{*mesh};
    const float h = g.cellSize / 2;
    const kest::Vec3 up(0, 1, 0);
    const int dirs[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (int row = 0; row < g.Rows(); ++row)
        for (int column = 0; column < g.Columns(); ++column) {
            const char cell = g.CellAt(column, row);
            if (!Slab(cell)) continue;
            const kest::Vec3 c = g.CellCentre(column, row);
            for (const auto& d : dirs) {
                const kest::Vec3 n(static_cast<float>(d[0]), 0, static_cast<float>(d[1]));
                const kest::Vec3 t(n.z, 0, -n.x);
                const int tx = static_cast<int>(t.x), tz = static_cast<int>(t.z);
                const char beyond = Neighbour(g, column, row, d[0], d[1]);
                const kest::Vec3 mid = c + n * h;
                if (!Slab(beyond)) {
                    // Each end of the lip meets the next edge's: out past a convex corner, in before
                    // a concave one, so the two trapezoids share the corner's diagonal.
                    float ext[2];
                    for (int e = 0; e < 2; ++e) {
                        const int s = e == 0 ? -1 : 1;
                        const bool along = Slab(Neighbour(g, column, row, s * tx, s * tz));
                        const bool diagonal = Slab(Neighbour(g, column, row, s * tx + d[0], s * tz + d[1]));
                        ext[e] = !along ? bevel : diagonal ? -bevel : 0.0f;
                    }
                    const kest::Vec3 p0 = mid - t * h, p1 = mid + t * h;
                    const kest::Vec3 q0 = p0 + n * bevel - t * ext[0] - up * bevel;
                    const kest::Vec3 q1 = p1 + n * bevel + t * ext[1] - up * bevel;
                    const kest::Vec3 b0 = q0 - up * (thickness - bevel), b1 = q1 - up * (thickness - bevel);
                    const float ue = PaletteU(EDGE), uw = PaletteU(WALL);
                    out.Quad({p0, p1, q1, q0}, glm::normalize(n + up),
                             {{ue, PaletteV(0)}, {ue, PaletteV(0)}, {ue, PaletteV(1)}, {ue, PaletteV(1)}});
                    out.Quad({q0, q1, b1, b0}, n,
                             {{uw, PaletteV(0)}, {uw, PaletteV(0)}, {uw, PaletteV(1)}, {uw, PaletteV(1)}});
                }
                if (cell == 'o' && beyond != 'o') {
                    // The pit's wall on this side, facing into the hole.
                    const kest::Vec3 p0 = mid - t * h, p1 = mid + t * h;
                    const kest::Vec3 b0 = p0 - up * pitDepth, b1 = p1 - up * pitDepth;
                    const float u = PaletteU(PIT_WALL);
                    out.Quad({p0, p1, b1, b0}, -n,
                             {{u, PaletteV(0)}, {u, PaletteV(0)}, {u, PaletteV(1)}, {u, PaletteV(1)}});
                }
            }
            if (cell == 'o') {
                const kest::Vec3 f = c - up * pitDepth;
                const float u = PaletteU(PIT_FLOOR);
                const kest::Vec2 uv{u, PaletteV(1)};
                out.Quad({f + kest::Vec3(-h, 0, -h), f + kest::Vec3(-h, 0, h), f + kest::Vec3(h, 0, h),
                          f + kest::Vec3(h, 0, -h)},
                         up, {uv, uv, uv, uv});
            }
        }
    return mesh;
}

std::unique_ptr<kest::Texture> ArenaLook::BuildPalette() const {
    auto palette = std::make_unique<kest::Texture>(COLUMNS, PALETTE_ROWS, "ArenaPalette");
    for (int y = 0; y < PALETTE_ROWS; ++y) {
        const float v = static_cast<float>(y) / static_cast<float>(PALETTE_ROWS - 1);
        palette->SetPixel(EDGE, y, edgeColor);
        palette->SetPixel(WALL, y, kest::LerpUnclamped(wallColor, wallShadeColor, v));
        // The pit darkens fast: its upper part catches light, the rest is shade.
        palette->SetPixel(PIT_WALL, y, kest::LerpUnclamped(pitColor, pitDeepColor, std::sqrt(v)));
        palette->SetPixel(PIT_FLOOR, y, pitDeepColor);
    }
    palette->Apply();
    return palette;
}

std::unique_ptr<kest::Texture> ArenaLook::BuildShadowTexture(const GridFloor& g, int* margin) const {
    const int k = SHADOW_TEXELS_PER_CELL;
    const float cell = g.cellSize > 0 ? g.cellSize : 1;
    const int m = static_cast<int>(std::ceil(std::max(shadowBlur, 0.0f) / cell)) + 1;
    const int width = (g.Columns() + 2 * m) * k, height = (g.Rows() + 2 * m) * k;
    std::vector<float> alpha(static_cast<size_t>(width * height), 0.0f);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int column = x / k - m, fromNear = y / k - m;
            if (Slab(g.CellAt(column, g.Rows() - 1 - fromNear)))
                alpha[static_cast<size_t>(y * width + x)] = 1;
        }
    const int radius = std::max(1, static_cast<int>(std::lround(shadowBlur / cell * k / 3)));
    Blur(alpha, width, height, radius);
    auto texture = std::make_unique<kest::Texture>(width, height, "ArenaShadow");
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            texture->SetPixel(x, y,
                              {1, 1, 1, std::clamp(alpha[static_cast<size_t>(y * width + x)], 0.0f, 1.0f)});
    texture->Apply();
    if (margin) *margin = m;
    return texture;
}

kest::SceneObject& ArenaLook::Child(const char* name, kest::Vec3 position) {
    kest::SceneObject& o = kest::Runtime::Current().CreateObject(name, &GetTransform());
    o.GetTransform().SetPosition(position);
    return o;
}

void ArenaLook::MakeSides(const GridFloor& grid, kest::Vec3 at) {
    std::unique_ptr<kest::Mesh> mesh = BuildSides(grid);
    if (mesh->indices.empty()) return;
    textures.push_back(BuildPalette());
    auto material = std::make_unique<kest::Material>("Lit", "ArenaSides");
    material->SetTexture("_BaseMap", textures.back().get());
    kest::SceneObject& sides = Child("Sides", at);
    sides.AddComponent<kest::MeshFilter>().SetOwnedMesh(std::move(mesh));
    sides.AddComponent<kest::MeshRenderer>().SetSharedMaterial(material.get());
    materials.push_back(std::move(material));
}

void ArenaLook::MakeShadow(const GridFloor& grid, kest::Vec3 at) {
    if (shadowColor.a <= 0) return;
    int margin = 0;
    textures.push_back(BuildShadowTexture(grid, &margin));
    const kest::Texture& t = *textures.back();
    const float perTexel = grid.cellSize / SHADOW_TEXELS_PER_CELL;
    auto material = std::make_unique<kest::Material>("Unlit", "ArenaShadow");
    material->color = shadowColor;
    material->SetTexture("_MainTex", textures.back().get());
    kest::SceneObject& shadow = Child("Shadow", at + shadowOffset);
    // The picture's centre is the floor's; the margin is the same on every side.
    shadow.AddComponent<kest::MeshFilter>().SetOwnedMesh(kest::Mesh::CreatePlane(
        static_cast<float>(t.Width()) * perTexel, static_cast<float>(t.Height()) * perTexel));
    shadow.AddComponent<kest::MeshRenderer>().SetSharedMaterial(material.get());
    materials.push_back(std::move(material));
}

void ArenaLook::MakeBackdrop() {
    auto material = std::make_unique<kest::Material>("Backdrop", "ArenaBackdrop");
    material->SetColor("_Top", skyTop);
    material->SetColor("_Bottom", skyBottom);
    material->SetColor("_Glow", skyGlow);
    kest::SceneObject& backdrop = Child("Backdrop", GetTransform().Position());
    // The shader draws the whole view by itself; the mesh only gives the renderer something to hold.
    auto mesh = std::make_unique<kest::Mesh>("Backdrop");
    mesh->positions = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}};
    mesh->indices = {0, 1, 2};
    backdrop.AddComponent<kest::MeshFilter>().SetOwnedMesh(std::move(mesh));
    backdrop.AddComponent<kest::MeshRenderer>().SetSharedMaterial(material.get());
    materials.push_back(std::move(material));
}

void ArenaLook::TintFloor(const GridFloor& grid) const {
    if (auto* renderer = grid.GetComponent<kest::MeshRenderer>())
        if (kest::Material* m = renderer->GetMaterial())
            m->color = {floorColor.r, floorColor.g, floorColor.b, 1};
}

// The authored props are drawn as one mesh (their colours are texels of a palette) and their
// shadows as another, so a stage of many props costs two draws; the props' own renderers are switched
// off.
void ArenaLook::MergeProps() {
    kest::Transform* props = nullptr;
    for (kest::Transform* child : GetTransform().Children())
        if (child->GetSceneObject().Name() == "Props") props = child;
    if (!props) return;
    std::vector<kest::MeshRenderer*> renderers;
    props->GetSceneObject().GetComponentsInChildren(renderers);
    if (renderers.empty()) return;

    const int colours = std::max<int>(1, static_cast<int>(propColors.size()));
    auto palette = std::make_unique<kest::Texture>(colours, 1, "ArenaPropColours");
    for (int i = 0; i < colours; ++i) {
        kest::Color c = propColors.empty() ? kest::Color::White() : propColors[static_cast<size_t>(i)];
        c.a = 1;
        palette->SetPixel(i, 0, c);
    }
    palette->Apply();

    auto merged = std::make_unique<kest::Mesh>("ArenaProps");
    auto shadows = std::make_unique<kest::Mesh>("ArenaPropShadows");
    MeshWriter shadowOut{*shadows};
    int index = 0;
    for (kest::MeshRenderer* r : renderers) {
        const kest::Mesh* mesh = r->GetMesh();
        const kest::Transform& t = r->GetTransform();
        if (mesh) {
            const kest::Mat4 toWorld = t.LocalToWorld();
            const glm::mat3 turn = glm::transpose(glm::inverse(glm::mat3(toWorld)));
            const float u = (static_cast<float>(index % colours) + 0.5f) / static_cast<float>(colours);
            const auto first = static_cast<uint32_t>(merged->positions.size());
            for (size_t i = 0; i < mesh->positions.size(); ++i) {
                merged->positions.push_back(kest::Vec3(toWorld * kest::Vec4(mesh->positions[i], 1)));
                const kest::Vec3 n = i < mesh->normals.size() ? turn * mesh->normals[i] : kest::Vec3(0, 1, 0);
                merged->normals.push_back(glm::length(n) > 0 ? glm::normalize(n) : n);
                merged->uvs.emplace_back(u, 0.5f);
            }
            for (uint32_t i : mesh->indices) merged->indices.push_back(first + i);
        }
        r->SetEnabled(false);
        ++index;
        const float h = propShadowSize * t.LossyScale().x / 2;
        const kest::Vec3 c = t.Position() + kest::Vec3(0, 0.02f, 0);
        shadowOut.Quad({c + kest::Vec3(-h, 0, -h), c + kest::Vec3(-h, 0, h), c + kest::Vec3(h, 0, h),
                        c + kest::Vec3(h, 0, -h)},
                       {0, 1, 0}, {{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    }
    auto material = std::make_unique<kest::Material>("Lit", "ArenaProps");
    material->SetTexture("_BaseMap", palette.get());
    textures.push_back(std::move(palette));
    kest::SceneObject& drawn = kest::Runtime::Current().CreateObject("Props (drawn)", &GetTransform());
    drawn.GetTransform().SetPosition({0, 0, 0});
    drawn.AddComponent<kest::MeshFilter>().SetOwnedMesh(std::move(merged));
    drawn.AddComponent<kest::MeshRenderer>().SetSharedMaterial(material.get());
    materials.push_back(std::move(material));
    if (kest::Material* shadowMaterial = Resource("materials/blob-shadow")) {
        kest::SceneObject& o = kest::Runtime::Current().CreateObject("Prop shadows", &GetTransform());
        o.GetTransform().SetPosition({0, 0, 0});
        o.AddComponent<kest::MeshFilter>().SetOwnedMesh(std::move(shadows));
        o.AddComponent<kest::MeshRenderer>().SetSharedMaterial(shadowMaterial);
    }
}

void ArenaLook::Start() {
    MakeBackdrop();
    MergeProps();
    const GridFloor* grid = floor.Get();
    if (!grid || grid->Rows() == 0) return;
    const kest::Vec3 at = grid->GetTransform().Position();
    TintFloor(*grid);
    MakeSides(*grid, at);
    MakeShadow(*grid, at);
}

void ArenaLook::RegisterFields(kest::FieldRegistry& r) {
    r.AddComponentType<ArenaLook>("ArenaLook")
        .Field("floor", &ArenaLook::floor)
        .Field("floorColor", &ArenaLook::floorColor)
        .Field("edgeColor", &ArenaLook::edgeColor)
        .Field("wallColor", &ArenaLook::wallColor)
        .Field("wallShadeColor", &ArenaLook::wallShadeColor)
        .Field("pitColor", &ArenaLook::pitColor)
        .Field("pitDeepColor", &ArenaLook::pitDeepColor)
        .Field("thickness", &ArenaLook::thickness)
        .Field("bevel", &ArenaLook::bevel)
        .Field("pitDepth", &ArenaLook::pitDepth)
        .Field("shadowColor", &ArenaLook::shadowColor)
        .Field("shadowOffset", &ArenaLook::shadowOffset)
        .Field("shadowBlur", &ArenaLook::shadowBlur)
        .Field("skyTop", &ArenaLook::skyTop)
        .Field("skyBottom", &ArenaLook::skyBottom)
        .Field("skyGlow", &ArenaLook::skyGlow)
        .Field("propColors", &ArenaLook::propColors)
        .Field("propShadowSize", &ArenaLook::propShadowSize);
}
