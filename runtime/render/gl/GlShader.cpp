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

// The floor: the main texture (white when it has none) with the paint of the drawing texture over it,
// as opaque as the paint's alpha.
const char* const PaintSurfaceFragment = R"(#version 330 core
in vec3 vNormal;
in vec2 vUv;
uniform vec4 uColor;
uniform sampler2D uMain;
uniform sampler2D uDrawing;
out vec4 fragColor;
void main() {
    vec4 base = uColor * texture(uMain, vUv);
    vec4 paint = texture(uDrawing, vUv);
    fragColor = vec4(mix(base.rgb, paint.rgb, paint.a), base.a);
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
