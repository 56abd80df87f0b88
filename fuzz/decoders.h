// What the decoders' fuzz targets share: an input is the entry's size (4
// bytes, little-endian, up to 1 MiB), a parameter byte (the reduce factor,
// the implode flags), a byte that sets how many bytes each read of the
// source hands out, and the compressed bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "methods.h"

using DecodeFunction = unzip::Decoded (*)(unzip::ByteSource& in, unzip::ByteSink& out,
                                          uint64_t size, uint8_t parameter);

// Decodes the input and checks that no more than the size was written,
// exactly the size when the decoder says it is done, and that the source
// was not read again once it had ended.
void FuzzDecoder(const uint8_t* data, size_t size, DecodeFunction decode);
