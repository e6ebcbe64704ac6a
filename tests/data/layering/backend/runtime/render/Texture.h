#pragma once
#include "runtime/core/Math.h"
