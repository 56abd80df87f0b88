// Writes a stored archive again with one of the era's methods, by the test
// encoders, for kits whose archives use them:
//
//   method_repack IN.zip OUT.zip METHOD      METHOD 1 (shrink), 2 to 5
//                                            (reduce), 6 (implode, 8 KiB
//                                            window and three trees)
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "encoders.h"
#include "zipwalk.h"

int main(int argc, char** argv) {
    int method = argc == 4 ? std::atoi(argv[3]) : 0;
    if (method < 1 || method > 6) {
        std::fprintf(stderr, "usage: method_repack IN.zip OUT.zip 1-6\n");
        return 2;
    }
    try {
        std::vector<encoders::ZipEntry> entries = encoders::ReadZip(argv[1]);
        for (encoders::ZipEntry& entry : entries) {
            if (entry.method != 0 || entry.name.back() == '/') {
                continue;
            }
            if (method == 1) {
                entry.data = encoders::Shrink(entry.data);
            } else if (method <= 5) {
                entry.data = encoders::Reduce(entry.data, method - 1);
            } else {
                entry.flags = 6;
                entry.data = encoders::Implode(entry.data, entry.flags);
            }
            entry.method = static_cast<uint16_t>(method);
        }
        encoders::WriteZip(argv[2], entries);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "method_repack: %s\n", error.what());
        return 1;
    }
    return 0;
}
