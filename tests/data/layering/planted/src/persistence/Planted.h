// Planted: the save-file encoding ranks below the modules.
#pragma once
#include "ui/UIModule.h"
