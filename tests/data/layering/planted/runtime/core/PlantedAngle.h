// Planted: an angle-bracket include of a project header is checked like a quoted one.
#pragma once
#include <runtime/engine/Engine.h>
