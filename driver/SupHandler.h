#pragma once
// The program and the benchmarks still include this path.
#include "driver/suppress/SupHandler.h"
