/*
 * Checks the resource table and the memory blocks handed out from it. Resources enter through
 * PmAddResources or a static registrar, DosGetResource looks them up by type and name, DosQueryMem
 * measures the block and DosFreeResource gives it back. User resources come as page-sized copies,
 * while dialog and menu templates come as the registered pointers themselves. The table is shared
 * by the tests, so each uses names that do not clash with the others'.
 */
#include "pm/resources.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pm/dos.h"

namespace {

const char kStaticBytes[] = "registered before main";
// The size leaves out the string's terminator. The test that reads it as a string relies on the
// zero fill after the data.
const RESOURCE kStaticTable[] = {{RT_USER, 77, kStaticBytes, sizeof kStaticBytes - 1}};
// Its constructor runs during static initialization, after the table above it in this same file.
PmResourceRegistrar staticRegistrar(kStaticTable, 1);

constexpr ULONG kTestType = RT_USER + 5;

struct CopiedCase {
    ULONG bytes;
    ULONG pages;  // expected size in 4096-byte pages
};

TEST(ResourceTest, UserResourcesAreCopiedIntoWholePagesZeroFilledAfterTheData) {
    // Sizes on both sides of a page boundary: 4096 bytes fill one page exactly, 4097 need a
    // second. Even an empty resource gets one page.
    const CopiedCase cases[] = {{1, 1}, {4095, 1}, {4096, 1}, {4097, 2}, {10000, 3}, {0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        // A nonzero fill keeps the data distinct from the zeros expected after it.
        std::vector<char> data(c.bytes, '\xAB');
        // The name is the size plus one, which gives each case its own entry and keeps the name of
        // the empty case from being 0.
        RESOURCE entry{kTestType, c.bytes + 1, data.data(), c.bytes};
        PmAddResources(&entry, 1);

        PVOID block = nullptr;
        ASSERT_EQ(DosGetResource(NULLHANDLE, kTestType, c.bytes + 1, &block), NO_ERROR);
        ASSERT_NE(block, data.data());
        ULONG size = 0, flags = 0;
        ASSERT_EQ(DosQueryMem(block, &size, &flags), NO_ERROR);
        EXPECT_EQ(size, c.pages * 4096);
        EXPECT_TRUE(flags & PAG_COMMIT);
        const char* bytes = static_cast<const char*>(block);
        EXPECT_EQ(std::string(bytes, c.bytes), std::string(data.begin(), data.end()));
        EXPECT_EQ(std::string(bytes + c.bytes, size - c.bytes), std::string(size - c.bytes, '\0'));
        EXPECT_EQ(DosFreeResource(block), NO_ERROR);
    }
}

TEST(ResourceTest, QueryMemCountsPagesFromTheAddressToTheBlockEnd) {
    std::vector<char> data(10000, 'x');
    RESOURCE entry{kTestType, 500, data.data(), 10000};
    PmAddResources(&entry, 1);
    PVOID block = nullptr;
    ASSERT_EQ(DosGetResource(NULLHANDLE, kTestType, 500, &block), NO_ERROR);
    ULONG size = 0, flags = 0;
    // 10000 bytes take three pages. Offset 5000 lies in the second, so two pages remain, counted
    // from the start of that page. Offset 3 * 4096 is the first byte past the block and belongs to
    // nothing.
    ASSERT_EQ(DosQueryMem(static_cast<char*>(block) + 5000, &size, &flags), NO_ERROR);
    EXPECT_EQ(size, 2u * 4096);
    EXPECT_EQ(DosQueryMem(static_cast<char*>(block) + 3 * 4096, &size, &flags),
              ERROR_INVALID_ADDRESS);
    DosFreeResource(block);
}

TEST(ResourceTest, TemplatesAreHandedOutAsRegistered) {
    // These are static because the table is handed their addresses and returns the same ones.
    static const DLGITEM items[] = {{"frame", "Dialog", 100, 0, 0, 100, 50, 0, 0}};
    static const DLGTEMPLATE dialog = {items, 1};
    static const MENUTEMPLATE menu = {nullptr, 0};
    const RESOURCE entries[] = {{RT_DIALOG, 1000, &dialog, 0}, {RT_MENU, 1, &menu, 0}};
    PmAddResources(entries, 2);

    for (const RESOURCE& entry : entries) {
        PVOID found = nullptr;
        ASSERT_EQ(DosGetResource(NULLHANDLE, entry.idType, entry.idName, &found), NO_ERROR);
        EXPECT_EQ(found, entry.data);
        ULONG size = 0, flags = 0;
        EXPECT_EQ(DosQueryMem(found, &size, &flags), NO_ERROR);
        // A template is registered with size 0, yet its address is reported as one page.
        EXPECT_EQ(size, 4096u);
        EXPECT_EQ(PmFindResource(entry.idType, entry.idName)->data, entry.data);
    }
}

TEST(ResourceTest, StaticRegistrationAndReplacement) {
    PVOID block = nullptr;
    ASSERT_EQ(DosGetResource(NULLHANDLE, RT_USER, 77, &block), NO_ERROR);
    EXPECT_STREQ(static_cast<const char*>(block), kStaticBytes);
    DosFreeResource(block);

    const char replacement[] = "later";
    RESOURCE entry{RT_USER, 78, kStaticBytes, sizeof kStaticBytes};
    PmAddResources(&entry, 1);
    // Registering the same type and name again replaces the entry, so the lookup below must see
    // the later data.
    entry.data = replacement;
    entry.cb = sizeof replacement;
    PmAddResources(&entry, 1);
    ASSERT_EQ(DosGetResource(NULLHANDLE, RT_USER, 78, &block), NO_ERROR);
    EXPECT_STREQ(static_cast<const char*>(block), replacement);
    DosFreeResource(block);
}

TEST(ResourceTest, MissingResourcesAndUnknownAddressesAreRefused) {
    PVOID block = nullptr;
    EXPECT_EQ(DosGetResource(NULLHANDLE, RT_USER, 4242, &block), ERROR_RESOURCE_NOT_FOUND);
    EXPECT_EQ(PmFindResource(RT_USER, 4242), nullptr);

    int local = 0;
    ULONG size = 0, flags = 0;
    EXPECT_EQ(DosQueryMem(&local, &size, &flags), ERROR_INVALID_ADDRESS);
    EXPECT_EQ(DosFreeResource(&local), ERROR_INVALID_ADDRESS);

    ASSERT_EQ(DosGetResource(NULLHANDLE, RT_USER, 77, &block), NO_ERROR);
    ASSERT_EQ(DosFreeResource(block), NO_ERROR);
    // Freeing makes the address unknown again. The pointer is only passed as a value here and not
    // read through.
    EXPECT_EQ(DosQueryMem(block, &size, &flags), ERROR_INVALID_ADDRESS);
}

}  // namespace
