// The program's resource table and the memory handed out for resources.
// Templates (dialogs, menus, icons) are structures the window system reads
// in place; other resources are copied into page-sized blocks, zero-filled
// after the data, as callers that read up to the block's end expect.
#include "pm/resources.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>

#include "kernel/resourcelist.h"
#include "pm/dos.h"

namespace {

constexpr size_t kPageSize = 4096;

// An empty resource still gets one whole page: 0 gives 4096, 4096 stays 4096 and 4097 gives 8192.
size_t RoundUpToPages(size_t bytes) {
    size_t pages = bytes == 0 ? 1 : (bytes + kPageSize - 1) / kPageSize;
    return pages * kPageSize;
}

bool IsTemplateType(ULONG idType) {
    return idType == RT_DIALOG || idType == RT_MENU || idType == RT_POINTER;
}

// Meant for the types IsTemplateType accepts; the default branch therefore stands for RT_POINTER.
size_t TemplateRecordSize(ULONG idType) {
    switch (idType) {
        case RT_DIALOG:
            return sizeof(DLGTEMPLATE);
        case RT_MENU:
            return sizeof(MENUTEMPLATE);
        default:
            return sizeof(ICONTEMPLATE);
    }
}

using ResourceKey = std::pair<ULONG, ULONG>;

// Filled from static registrars, so it must exist before any of them runs.
std::map<ResourceKey, RESOURCE>& Table() {
    static std::map<ResourceKey, RESOURCE> table;
    return table;
}

// Recursive because DosGetResource holds it while calling PmFindResource, which locks it again.
// FindTemplate, FindBlock and CopyToPages take no lock themselves and rely on their caller holding
// it.
std::recursive_mutex& TableMutex() {
    static std::recursive_mutex mutex;
    return mutex;
}

using BlockMap = std::map<const char*, size_t>;

// Copied resources by start address, with their page-rounded size.
BlockMap& Blocks() {
    static BlockMap blocks;
    return blocks;
}

// Matches the start address only; a pointer into the middle of a template is not found.
const RESOURCE* FindTemplate(const void* data) {
    for (const auto& entry : Table()) {
        if (IsTemplateType(entry.second.idType) && entry.second.data == data) {
            return &entry.second;
        }
    }
    return nullptr;
}

// The block holding address, or Blocks().end().
BlockMap::iterator FindBlock(const char* address) {
    BlockMap& blocks = Blocks();
    // The first block that starts beyond the address; only the one before it can hold the address.
    // With a block at 0x10000 of 8192 bytes, 0x11004 is inside, while 0x12000 is already past the
    // end.
    auto after = blocks.upper_bound(address);
    if (after == blocks.begin()) {
        return blocks.end();
    }
    auto block = std::prev(after);
    return address < block->first + block->second ? block : blocks.end();
}

void* CopyToPages(const RESOURCE& resource) {
    // aligned_alloc wants a size that is a multiple of the alignment, which the rounding provides.
    size_t size = RoundUpToPages(resource.cb);
    char* block = static_cast<char*>(std::aligned_alloc(kPageSize, size));
    if (!block) {
        return nullptr;
    }
    std::memset(block, 0, size);
    // An empty resource may have a null data pointer, which memcpy must not be given.
    if (resource.cb) {
        std::memcpy(block, resource.data, resource.cb);
    }
    // DosFreeResource and DosQueryMem recognise a copy only by this entry.
    Blocks()[block] = size;
    return block;
}

}  // namespace

void PmAddResources(const RESOURCE* entries, ULONG count) {
    std::lock_guard<std::recursive_mutex> lock(TableMutex());
    for (ULONG i = 0; i < count; ++i) {
        // A later entry with the same type and name replaces the earlier one. Only the record is
        // copied, so the data it points to must outlive the table.
        Table()[{entries[i].idType, entries[i].idName}] = entries[i];
    }
}

const RESOURCE* PmFindResource(ULONG idType, ULONG idName) {
    std::lock_guard<std::recursive_mutex> lock(TableMutex());
    auto found = Table().find({idType, idName});
    // The pointer outlives the lock: a std::map does not move its nodes on insertion, and nothing
    // here erases them.
    return found == Table().end() ? nullptr : &found->second;
}

// The result is in ascending order of idName, as the map sorts by type and then by name.
std::vector<const RESOURCE*> PmResourcesOfType(ULONG idType) {
    std::lock_guard<std::recursive_mutex> lock(TableMutex());
    std::vector<const RESOURCE*> found;
    for (const auto& [key, resource] : Table()) {
        if (key.first == idType) {
            found.push_back(&resource);
        }
    }
    return found;
}

// Each call for a copied type makes a new block, to be given back through DosFreeResource; a
// template is the same shared data each time. *ppb is written only on success.
APIRET DosGetResource(HMODULE hmod, ULONG idType, ULONG idName, PPVOID ppb) {
    if (hmod != NULLHANDLE || !ppb) {
        return ERROR_INVALID_PARAMETER;
    }
    std::lock_guard<std::recursive_mutex> lock(TableMutex());
    const RESOURCE* resource = PmFindResource(idType, idName);
    if (!resource) {
        return ERROR_RESOURCE_NOT_FOUND;
    }
    void* data =
        IsTemplateType(idType) ? const_cast<void*>(resource->data) : CopyToPages(*resource);
    if (!data) {
        return ERROR_INVALID_ADDRESS;
    }
    *ppb = data;
    return NO_ERROR;
}

// A copy must be freed by its start address. For a template there is nothing to release, so it is
// only checked to be one.
APIRET DosFreeResource(PVOID pb) {
    std::lock_guard<std::recursive_mutex> lock(TableMutex());
    auto block = Blocks().find(static_cast<const char*>(pb));
    if (block != Blocks().end()) {
        std::free(pb);
        Blocks().erase(block);
        return NO_ERROR;
    }
    return FindTemplate(pb) ? NO_ERROR : ERROR_INVALID_ADDRESS;
}

APIRET DosQueryMem(PVOID pb, PULONG pcb, PULONG pFlag) {
    if (!pcb || !pFlag) {
        return ERROR_INVALID_PARAMETER;
    }
    std::lock_guard<std::recursive_mutex> lock(TableMutex());
    const char* address = static_cast<const char*>(pb);
    auto block = FindBlock(address);
    if (block != Blocks().end()) {
        // The size runs from the start of the page holding the address to the block's end: 5000
        // bytes into an 8192-byte block, pageStart is 4096 and 4096 bytes are reported.
        size_t pageStart = (address - block->first) / kPageSize * kPageSize;
        *pcb = static_cast<ULONG>(block->second - pageStart);
        *pFlag = PAG_COMMIT | PAG_READ | PAG_WRITE;
        return NO_ERROR;
    }
    // A template's size comes from its record type, not from the resource's cb, and it is reported
    // without write access.
    if (const RESOURCE* resource = FindTemplate(pb)) {
        *pcb = static_cast<ULONG>(RoundUpToPages(TemplateRecordSize(resource->idType)));
        *pFlag = PAG_COMMIT | PAG_READ;
        return NO_ERROR;
    }
    return ERROR_INVALID_ADDRESS;
}
