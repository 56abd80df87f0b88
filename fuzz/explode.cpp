/*
 * Fuzzes unzip::Explode through FuzzDecoder, passing only bits 1 and 2 of the parameter byte.
 */
#include "decoders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzDecoder(data, size,
                [](unzip::ByteSource& in, unzip::ByteSink& out, uint64_t entry, uint8_t flags) {
                    return unzip::Explode(in, out, entry, flags & 6);
                });
    return 0;
}
