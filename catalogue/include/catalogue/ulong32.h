// The unsigned 32-bit count of the catalogue: sizes, flags and lengths.
#pragma once

#include <cstdint>

typedef std::uint32_t ulong32;
