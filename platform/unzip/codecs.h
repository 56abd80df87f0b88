// The functions of the decoding libraries other than zlib. The static build
// links them in; a distribution's build loads each shared library when an
// archive first needs it, so that the usual deflated archive loads zlib
// alone and unzip.exe starts nearly as fast as the static one.
#pragma once

#ifdef UNZIP_CODECS_LINKED
#define UNZIP_CODEC(library, function) (&::function)
#else
#define UNZIP_CODEC(library, function) \
    (reinterpret_cast<decltype(&::function)>(::unzip::LoadedSymbol(library, #function)))
#endif

namespace unzip {

constexpr const char* kLibBz2 = "libbz2.so.1.0";
constexpr const char* kLibLzma = "liblzma.so.5";
constexpr const char* kLibZstd = "libzstd.so.1";
constexpr const char* kLibArchive = "libarchive.so.13";

// The function of the library, which is loaded once; throws Failure (81)
// when either is not there.
void* LoadedSymbol(const char* library, const char* name);

}  // namespace unzip
