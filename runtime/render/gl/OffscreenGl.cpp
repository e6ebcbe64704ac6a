#include "runtime/render/gl/OffscreenGl.h"

namespace kest {

OffscreenGl OffscreenGl::Create(int width, int height, std::string* error) {
    GlContextOptions options;
    options.width = width;
    options.height = height;
    options.offscreen = true;
    OffscreenGl frame;
    std::string why;
    frame.context = GlContext::Create(options, &why);
    if (!frame.context) {
        if (error) *error = "no GL context: " + why;
        return {};
    }
    frame.backend = GlRenderBackend::Create(&why);
    if (!frame.backend) {
        if (error) *error = why;
        return {};
    }
    return frame;
}

}  // namespace kest
