#pragma once

#include <cstdint>

// Unpredictable 32-bit values for new seeds; only the seeds they lead to are ever stored.

// One draw from the system random device.
uint32_t systemRandomDraw();

// A system random draw mixed with the low 32 bits of the monotonic clock's tick count.
uint32_t freshSearchSeed();

// System random draws repeated until one is not zero.
uint32_t nonZeroSystemRandomDraw();
