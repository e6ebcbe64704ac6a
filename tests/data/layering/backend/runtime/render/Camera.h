#pragma once
#include "runtime/core/Component.h"
