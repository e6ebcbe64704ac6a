// Planted: a fuzzer is built from the sources it exercises alone.
#pragma once
#include "ui/UIModule.h"
