// A backend file planted against the layering: a render backend never reaches a component.
#include "runtime/render/Texture.h"
#include "runtime/render/Camera.h"
