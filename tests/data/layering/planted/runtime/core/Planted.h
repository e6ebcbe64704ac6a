// A header planted against the layering: core must never include render.
#pragma once
#include "runtime/render/Texture.h"
