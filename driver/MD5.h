#pragma once
// The program and the benchmarks still include this path.
#include "driver/identify/MD5.h"
