// Short, plain decoders of Deflate64 and implode, a bit at a time and a
// code at a time, to hold the table-driven ones against.
#pragma once

#include <cstdint>
#include <vector>

#include "methods.h"

namespace reference {

using Bytes = std::vector<uint8_t>;

unzip::Decoded Inflate64(const Bytes& in, uint64_t size, Bytes& out);
unzip::Decoded Explode(const Bytes& in, uint64_t size, uint16_t flags, Bytes& out);

}  // namespace reference
