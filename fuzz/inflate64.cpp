/*
 * Fuzzes unzip::Inflate64 through FuzzDecoder; the input's parameter byte has no effect here.
 */
#include "decoders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzDecoder(data, size,
                [](unzip::ByteSource& in, unzip::ByteSink& out, uint64_t entry, uint8_t) {
                    return unzip::Inflate64(in, out, entry);
                });
    return 0;
}
