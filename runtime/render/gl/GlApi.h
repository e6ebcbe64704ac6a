// The GL entry points of the GL backend. Native builds reach OpenGL 3.3 core through libepoxy; the
// WebAssembly build has WebGL 2, which is OpenGL ES 3.0 (Emscripten's headers). The backend keeps
// to what both offer, and chooses the shader version line by the context it finds (GlShader.cpp).
#pragma once

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif
