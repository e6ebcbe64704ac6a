// Shader programs of the GL backend: compiling and linking one from its two stages, and the sources of
// the built-in programs. Called by GlRenderBackend while it is created (a GL context must be current).
#pragma once

#include "runtime/render/gl/GlApi.h"

#include <string>
#include <string_view>

namespace kest {

// A linked program, or 0 with `error` set to a message naming the program, the stage and the
// driver's log.
GLuint CompileProgram(std::string_view name, const char* vertexSource, const char* fragmentSource,
                      std::string* error);

namespace shaders {
// Meshes: positions, normals and texture coordinates at locations 0, 1, 2.
extern const char* const MeshVertex;
extern const char* const UnlitFragment;
extern const char* const LitFragment;
extern const char* const PaintSurfaceFragment;
// The backdrop: a full-view triangle from gl_VertexID alone (no attributes).
extern const char* const BackdropVertex;
extern const char* const BackdropFragment;
// Lines, trails and particles: world positions, texture coordinates and colours at 0, 1, 2.
extern const char* const ColoredVertex;
extern const char* const ColoredFragment;
// The UI: screen pixels, texture coordinates and colours at 0, 1, 2.
extern const char* const UiVertex;
extern const char* const UiFragment;
}  // namespace shaders

}  // namespace kest
