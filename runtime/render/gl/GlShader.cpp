#include "runtime/render/gl/GlShader.h"

#include <vector>

#include "runtime/core/Log.h"

namespace kest {
namespace {

std::string InfoLog(GLuint object, bool program) {
    GLint length = 0;
    if (program)
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    else
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> log(static_cast<size_t>(std::max(length, 1)), '\0');
    if (program)
        glGetProgramInfoLog(object, length, nullptr, log.data());
    else
        glGetShaderInfoLog(object, length, nullptr, log.data());
    std::string text(log.data());
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text.empty() ? "(the driver gave no log)" : text;
}

// The built-in sources are written for OpenGL 3.3 core. An OpenGL ES 3.0 context (WebGL 2) reads the
// same language under another version line and wants a default float precision in every stage.
constexpr std::string_view kDesktopVersion = "#version 330 core\n";
constexpr std::string_view kEsVersion = "#version 300 es\nprecision highp float;\n";

bool ContextIsEs() {
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    return version && std::string_view(version).starts_with("OpenGL ES");
}

GLuint CompileStage(std::string_view name, GLenum stage, const char* source, std::string* error) {
    const GLuint shader = glCreateShader(stage);
    std::string esSource;
    if (std::string_view(source).starts_with(kDesktopVersion) && ContextIsEs()) {
        esSource = Str(kEsVersion, std::string_view(source).substr(kDesktopVersion.size()));
        source = esSource.c_str();
    }
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) return shader;
    if (error)
        *error = Str("Shader '", name, "' (", stage == GL_VERTEX_SHADER ? "vertex" : "fragment",
                     " stage) does not compile: ", InfoLog(shader, false));
    glDeleteShader(shader);
    return 0;
}

}  // namespace

GLuint CompileProgram(std::string_view name, const char* vertexSource, const char* fragmentSource,
                      std::string* error) {
    const GLuint vs = CompileStage(name, GL_VERTEX_SHADER, vertexSource, error);
    if (!vs) return 0;
    const GLuint fs = CompileStage(name, GL_FRAGMENT_SHADER, fragmentSource, error);
    if (!fs) {
        glDeleteShader(vs);
        return 0;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok == GL_TRUE) return program;
    if (error) *error = Str("Shader '", name, "' does not link: ", InfoLog(program, true));
    glDeleteProgram(program);
    return 0;
}

namespace shaders {

const char* const MeshVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uViewProjection;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
out vec3 vNormal;
out vec2 vUv;
void main() {
    gl_Position = uViewProjection * (uModel * vec4(aPosition, 1.0));
    vNormal = uNormalMatrix * aNormal;
    vUv = aUv;
}
)";

const char* const UnlitFragment = R"(#version 330 core
in vec3 vNormal;
in vec2 vUv;
uniform vec4 uColor;
uniform sampler2D uMain;
out vec4 fragColor;
void main() { fragColor = uColor * texture(uMain, vUv); }
)";

// One directional light with an ambient term; meshes without normals are lit fully.
const char* const LitFragment = R"(#version 330 core
in vec3 vNormal;
in vec2 vUv;
uniform vec4 uColor;
uniform sampler2D uMain;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
out vec4 fragColor;
void main() {
    vec4 base = uColor * texture(uMain, vUv);
    float l = length(vNormal);
    float diffuse = l > 1e-5 ? max(dot(vNormal / l, -uLightDirection), 0.0) : 1.0;
    fragColor = vec4(base.rgb * (uAmbient + uLightColor * diffuse), base.a);
}
)";

// The floor: the main texture (white when it has none) with the paint of the drawing texture over it.
// The paint is reconstructed from the 3 x 3 texels around the nearest one with quadratic B-spline
// weights, so its edges are smooth curves rather than texel steps, and empty texels (black, alpha 0)
// never darken a painted edge: the colour is the weighted mean of the painted texels only, and the
// edge is anti-aliased over one screen pixel.
// The paint's alpha is read as a height: its slope lights the rim facing the light and shades the
// other, and a highlight gives it a wet gloss. uPaintLook: x relief, y gloss, z how opaque the
// faintest paint shows (0..1), w the alpha at which the edge lies. Drawing only: the pixels and their counts
// are not touched.
const char* const PaintSurfaceFragment = R"(#version 330 core
in vec3 vNormal;
in vec2 vUv;
uniform vec4 uColor;
uniform sampler2D uMain;
uniform sampler2D uDrawing;
uniform vec3 uLightDirection;
uniform vec4 uPaintLook;
out vec4 fragColor;
vec3 Weights(float f) { return vec3(0.5 * (0.5 - f) * (0.5 - f), 0.75 - f * f, 0.5 * (0.5 + f) * (0.5 + f)); }
vec3 Slopes(float f) { return vec3(f - 0.5, -2.0 * f, f + 0.5); }
void main() {
    vec4 base = uColor * texture(uMain, vUv);
    ivec2 size = textureSize(uDrawing, 0);
    vec2 t = vUv * vec2(size) - 0.5;
    vec2 nearest = floor(t + 0.5);
    vec2 f = t - nearest;
    vec3 wx = Weights(f.x), wy = Weights(f.y), sx = Slopes(f.x), sy = Slopes(f.y);
    ivec2 c = ivec2(nearest);
    float coverage = 0.0, height = 0.0;
    vec3 paint = vec3(0.0);
    vec2 slope = vec2(0.0);
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
            vec4 p = texelFetch(uDrawing, clamp(c + ivec2(i - 1, j - 1), ivec2(0), size - ivec2(1)), 0);
            float w = wx[i] * wy[j];
            float painted = step(0.5 / 255.0, p.a);
            coverage += w * painted;
            paint += w * painted * p.rgb;
            height += w * p.a;
            slope += vec2(sx[i] * wy[j], wx[i] * sy[j]) * p.a;
        }
    }
    paint /= max(coverage, 1e-4);
    float strength = clamp(height / max(coverage, 1e-4), 0.0, 1.0);
    // The edge follows the paint's alpha, which brushes ramp smoothly, where it passes uPaintLook.w:
    // a curve through the texels rather than around them.
    float aa = max(fwidth(height), 1e-3);
    float edge = clamp((height - uPaintLook.w) / aa + 0.5, 0.0, 1.0) * step(0.25, coverage);
    float opacity = edge * mix(uPaintLook.z, 1.0, strength);
    // The height's slope (per texel) as a normal on the floor: u runs along +x, v along +z.
    vec3 n = normalize(vec3(-slope.x * uPaintLook.x, 1.0, -slope.y * uPaintLook.x));
    vec3 toLight = -normalize(uLightDirection);
    float relief = 1.0 + (dot(n, toLight) - toLight.y);
    vec3 halfway = normalize(toLight + vec3(0.0, 0.8, -0.6));
    float gloss = pow(max(dot(n, halfway), 0.0), 24.0) * uPaintLook.y;
    vec3 lit = paint * relief + vec3(gloss);
    fragColor = vec4(mix(base.rgb, clamp(lit, 0.0, 1.0), opacity), base.a);
}
)";

// The backdrop: one triangle over the whole view at the far plane, drawn after the opaque meshes so
// that only the pixels nothing else covered are shaded. A vertical gradient from uBottom to uTop with
// a soft light in the middle (uGlow, its alpha the strength) and darker corners.
const char* const BackdropVertex = R"(#version 330 core
out vec2 vScreen;
void main() {
    vec2 p = vec2(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID & 2) * 2 - 1));
    vScreen = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* const BackdropFragment = R"(#version 330 core
in vec2 vScreen;
uniform vec4 uTop;
uniform vec4 uBottom;
uniform vec4 uGlow;
out vec4 fragColor;
void main() {
    float v = clamp(vScreen.y * 0.5 + 0.5, 0.0, 1.0);
    vec3 c = mix(uBottom.rgb, uTop.rgb, smoothstep(0.0, 1.0, v));
    float d = length(vScreen * vec2(0.9, 0.6));
    c = mix(c, uGlow.rgb, uGlow.a * (1.0 - smoothstep(0.0, 1.0, d)));
    c *= 1.0 - 0.18 * smoothstep(0.7, 1.5, length(vScreen));
    fragColor = vec4(c, 1.0);
}
)";

const char* const ColoredVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
out vec2 vUv;
out vec4 vColor;
void main() {
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
    vUv = aUv;
    vColor = aColor;
}
)";

const char* const ColoredFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uMain;
out vec4 fragColor;
void main() { fragColor = vColor * texture(uMain, vUv); }
)";

const char* const UiVertex = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreenSize;
out vec2 vUv;
out vec4 vColor;
void main() {
    gl_Position = vec4(aPosition / uScreenSize * 2.0 - 1.0, 0.0, 1.0);
    vUv = aUv;
    vColor = aColor;
}
)";

const char* const UiFragment = ColoredFragment;

}  // namespace shaders
}  // namespace kest
