// ProgressionStatus: the status handed to the analytics layer with a progression event. It is the
// analytics layer's own type (Start = 1, Complete = 2, Fail = 3; 0 is its undefined status, which the
// template never sends), named here where the template's callers look for it.
#pragma once

#include "runtime/services/AnalyticsService.h"

namespace KestTemplateNamespace {
using ProgressionStatus = kest::ProgressionStatus;
}  // namespace KestTemplateNamespace
