// unzip.exe's reading of archives: the directory read whole or refused,
// names, letter case on the drive, the boot drive's files, attributes,
// times and the methods of today.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "unzipexe.h"

using namespace kerneltest;

namespace {

std::string Hex(uint64_t value, int bytes) {
    std::string hex;
    for (int i = 0; i < bytes; ++i) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", static_cast<unsigned>((value >> (8 * i)) & 0xff));
        hex += pair;
    }
    return hex;
}

// An entry of a description, with more of its fields.
std::string Entry(const std::string& name, const std::string& data, const std::string& more = "") {
    return "{\"name\": \"" + name + "\", \"data\": \"" + data + "\"" + more + "}";
}

std::string Archive(const std::vector<std::string>& entries, const std::string& more = "") {
    std::string json = "{\"entries\": [";
    for (size_t i = 0; i < entries.size(); ++i) {
        json += (i ? ", " : "") + entries[i];
    }
    return json + "]" + more + "}";
}

size_t Lines(const std::string& text) {
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

mode_t ModeOf(const std::string& path) {
    struct stat info {};
    lstat(path.c_str(), &info);
    return info.st_mode & 07777;
}

time_t ModifiedOf(const std::string& path, long* nanoseconds = nullptr) {
    struct stat info {};
    lstat(path.c_str(), &info);
    if (nanoseconds) {
        *nanoseconds = info.st_mtim.tv_nsec;
    }
    return info.st_mtime;
}

// One archive, its status, the lines on standard error, and every file or
// folder it leaves below the target.
struct ReadingCase {
    const char* label;
    std::string archive;
    int status;
    std::vector<std::string> written;
};

class UnzipReadingTest : public UnzipExeTest {
  protected:
    void Expect(const ReadingCase& c) {
        SCOPED_TRACE(c.label);
        fs::remove_all(target);
        MakeFolders(target);
        MakeZipFromSpec(kits + "/case.zip", c.archive);
        RunResult result = UnzipExe("case.zip");
        EXPECT_EQ(result.status, c.status) << result.errors;
        EXPECT_EQ(Lines(result.errors), c.status == 0 ? 0u : 1u) << result.errors;
        std::vector<std::string> written = TreeBelow(target);
        std::sort(written.begin(), written.end());
        EXPECT_EQ(written, c.written);
    }
};

const std::string kTwo =
    Entry("vok/dll/vokrt.dll", "runtime") + ", " + Entry("readme.txt", "read me");
const std::vector<std::string> kTwoWritten = {"readme.txt", "vok", "vok/dll", "vok/dll/vokrt.dll"};

// Whatever the end records claim, the directory is read whole, entry for
// entry, or the archive is refused before anything is written.
TEST_F(UnzipReadingTest, TheDirectoryIsReadWholeOrRefused) {
    const std::string entries = "{\"entries\": [" + kTwo + "]";
    const std::string zip64 = ", \"zip64\": true";
    const ReadingCase cases[] = {
        {"plain", entries + "}", 0, kTwoWritten},
        {"zip64 end record", entries + zip64 + "}", 0, kTwoWritten},
        {"zip64 sizes and offsets in extra fields",
         Archive({Entry("vok/dll/vokrt.dll", "runtime", ", \"zip64\": \"all\""),
                  Entry("readme.txt", "read me", ", \"zip64\": \"all\"")},
                 zip64),
         0, kTwoWritten},
        {"zip64 extra field with the compressed size alone",
         Archive({Entry("vok/dll/vokrt.dll", "runtime", ", \"zip64\": \"packed\""),
                  Entry("readme.txt", "read me", ", \"zip64\": \"packed\"")},
                 zip64),
         0, kTwoWritten},
        {"zip64 locator past the end of the file",
         entries + zip64 + ", \"locator\": 1000000}",
         3,
         {}},
        {"zip64 locator pointing at the directory", entries + zip64 + ", \"locator\": 0}", 3, {}},
        {"directory size of 0", entries + ", \"directory_size\": 0}", 3, {}},
        {"directory size of 0, zip64", entries + zip64 + ", \"directory_size\": 0}", 3, {}},
        {"directory smaller than its entries", entries + ", \"directory_size\": 60}", 3, {}},
        {"fewer entries counted than there are", entries + ", \"count\": 1}", 3, {}},
        {"more entries counted than there are", entries + ", \"count\": 3}", 3, {}},
        // Bytes in front, as a self-extracting program has: read as if they
        // were not there, with a warning.
        {"bytes before the archive", entries + ", \"prefix\": \"00112233445566778899\"}", 1,
         kTwoWritten},
        {"bytes before a zip64 archive", entries + zip64 + ", \"prefix\": \"4d5a900003\"}", 1,
         kTwoWritten},
        {"cut inside its last entry's data",
         Archive({Entry("a.txt", "aaaa"), Entry("b.txt", "bbbb", ", \"packed\": 4000")}),
         51,
         {}},
        {"cut before its directory", entries + ", \"cut\": 100}", 51, {}},
    };
    for (const ReadingCase& c : cases) {
        Expect(c);
    }
}

TEST_F(UnzipReadingTest, ASplitArchivesPartIsRefused) {
    MakeZip(kits + "/part.zip", {{"a.txt", "a"}});
    std::string bytes = ReadFile(kits + "/part.zip");
    bytes[bytes.size() - 22 + 4] = 1;  // the end record's disk number
    WriteFile(kits + "/part.zip", bytes);
    RunResult result = UnzipExe("part.zip");
    EXPECT_EQ(result.status, 81) << result.errors;
    EXPECT_NE(result.errors.find("split"), std::string::npos) << result.errors;
    EXPECT_TRUE(TreeBelow(target).empty());
}

// Names without the UTF-8 flag are code page 437, unless a Unicode Path
// field names them by their CRC; control characters and flagged names that
// are not UTF-8 refuse the archive.
TEST_F(UnzipReadingTest, NamesAreReadAsTheirFlagsAndFieldsSay) {
    // "Ärger.txt" in code page 437, and "tést.txt" in UTF-8 for its Unicode Path field.
    const std::string cp437 = "\x8erger.txt";
    const std::string unicodeName = "t\xc3\xa9st.txt";
    auto unicodePath = [&](uint32_t crc) {
        std::string hex = "01" + Hex(crc, 4);
        for (unsigned char c : unicodeName) {
            hex += Hex(c, 1);
        }
        return ", \"extra\": [[28789, \"" + hex + "\"]]";
    };
    const uint32_t crcOfStored = crc32(0, reinterpret_cast<const Bytef*>("t?st.txt"), 8);
    const ReadingCase cases[] = {
        {"code page 437", Archive({Entry(cp437, "x")}), 0, {"\xc3\x84rger.txt"}},
        {"flagged UTF-8",
         Archive({Entry(unicodeName, "x", ", \"flags\": 2048")}),
         0,
         {unicodeName}},
        {"Unicode Path with the stored name's CRC",
         Archive({Entry("t?st.txt", "x", unicodePath(crcOfStored))}),
         0,
         {unicodeName}},
        {"Unicode Path with another name's CRC",
         Archive({Entry("t?st.txt", "x", unicodePath(crcOfStored ^ 1))}),
         0,
         {"t?st.txt"}},
        {"flagged UTF-8 but not",
         Archive({Entry("caf\xe9.txt", "x", ", \"flags\": 2048")}),
         11,
         {}},
        {"control byte", Archive({Entry("first.txt", "1"), Entry("bell\\u0007.txt", "x")}), 11, {}},
        {"escape", Archive({Entry("first.txt", "1"), Entry("esc\\u001b[2J", "x")}), 11, {}},
        {"delete", Archive({Entry("first.txt", "1"), Entry("del\x7f.txt", "x")}), 11, {}},
        {"line feed", Archive({Entry("first.txt", "1"), Entry("two\\nlines", "x")}), 11, {}},
    };
    for (const ReadingCase& c : cases) {
        Expect(c);
    }
}

TEST_F(UnzipReadingTest, RefusedNamesAreShownEscapedInOneLine) {
    MakeZipFromSpec(kits + "/odd.zip",
                    Archive({Entry("caf\xe9\\u001b.txt", "x", ", \"flags\": 2048")}));
    RunResult result = UnzipExe("odd.zip");
    EXPECT_EQ(result.status, 11);
    EXPECT_EQ(Lines(result.errors), 1u) << result.errors;
    EXPECT_NE(result.errors.find("odd.zip"), std::string::npos) << result.errors;
    EXPECT_NE(result.errors.find("\"caf\\xe9\\x1b.txt\""), std::string::npos) << result.errors;
}

// The drive's file systems ignored letter case and kept it: an entry goes
// into what is there, and entries that differ in case alone are one file.
TEST_F(UnzipReadingTest, NamesMatchWhatIsOnTheDriveIgnoringCase) {
    MakeFolders(target + "/VOK/Bin");
    WriteFile(target + "/VOK/Bin/Tool.Exe", "old");
    MakeZipFromSpec(kits + "/case.zip",
                    Archive({Entry("vok/bin/tool.exe", "new tool"), Entry("vok/DLL/A.TXT", "first"),
                             Entry("Vok/dll/a.txt", "second"), Entry("vok/dll/", "")}));
    RunResult result = UnzipExe("case.zip");
    EXPECT_EQ(result.status, 0) << result.errors;
    std::vector<std::string> written = TreeBelow(target);
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, (std::vector<std::string>{"VOK", "VOK/Bin", "VOK/Bin/Tool.Exe", "VOK/DLL",
                                                 "VOK/DLL/A.TXT"}));
    EXPECT_EQ(ReadFile(target + "/VOK/Bin/Tool.Exe"), "new tool");
    EXPECT_EQ(ReadFile(target + "/VOK/DLL/A.TXT"), "second");
}

// A folder whose names the archive looks up many times is searched another
// way than one looked up a few times; both find the same names.
TEST_F(UnzipReadingTest, ManyEntriesOfOneFolderMatchWhatIsThereIgnoringCase) {
    MakeFolders(target + "/Docs");
    std::vector<std::string> expected = {"Docs"};
    std::vector<std::string> entries;
    for (int i = 0; i < 20; ++i) {
        std::string number = (i < 10 ? "0" : "") + std::to_string(i);
        WriteFile(target + "/Docs/Page" + number + ".TXT", "old");
        expected.push_back("Docs/Page" + number + ".TXT");
        entries.push_back(Entry("docs/page" + number + ".txt", "new " + number));
    }
    entries.push_back(Entry("DOCS/index.txt", "index"));
    expected.push_back("Docs/index.txt");
    MakeZipFromSpec(kits + "/many.zip", Archive(entries));
    RunResult result = UnzipExe("many.zip");
    EXPECT_EQ(result.status, 0) << result.errors;
    std::vector<std::string> written = TreeBelow(target);
    std::sort(written.begin(), written.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(written, expected);
    EXPECT_EQ(ReadFile(target + "/Docs/Page07.TXT"), "new 07");
    EXPECT_EQ(ReadFile(target + "/Docs/Page19.TXT"), "new 19");
}

// The boot drive's CONFIG.SYS and CONFIG.VOK are the installer's: no entry
// may land on them, in any letter case, as a file or a folder.
TEST_F(UnzipReadingTest, NoEntryLandsOnTheBootDrivesConfigFiles) {
    env.Set("PM_BOOTDRIVE", "e");
    WriteFile(target + "/CONFIG.SYS", "LIBPATH=.;C:\\OS2\\DLL;\r\n");
    for (std::string name : {"CONFIG.SYS", "config.sys", "Config.Vok", "./CONFIG.SYS",
                             "config.sys/", "config.vok/inside.txt"}) {
        SCOPED_TRACE(name);
        MakeZipFromSpec(kits + "/boot.zip",
                        Archive({Entry("first.txt", "1"), Entry(name, "kit's")}));
        RunResult result = UnzipExe("boot.zip");
        EXPECT_EQ(result.status, 11) << result.errors;
        EXPECT_EQ(Lines(result.errors), 1u) << result.errors;
        EXPECT_EQ(TreeBelow(target), std::vector<std::string>{"CONFIG.SYS"});
        EXPECT_EQ(ReadFile(target + "/CONFIG.SYS"), "LIBPATH=.;C:\\OS2\\DLL;\r\n");
    }
    // Below the root, and on any other drive, it is a file like any other.
    MakeZipFromSpec(kits + "/boot.zip", Archive({Entry("config.sys", "kit's")}));
    EXPECT_EQ(UnzipExe("boot.zip", "e:\\vok").status, 0);
    EXPECT_EQ(ReadFile(target + "/vok/config.sys"), "kit's");
    env.Set("PM_BOOTDRIVE", "d");
    EXPECT_EQ(UnzipExe("boot.zip").status, 0);
    EXPECT_EQ(ReadFile(target + "/CONFIG.SYS"), "kit's");
}

// Read-only is a file's attribute; on a folder the era's systems ignored it.
TEST_F(UnzipReadingTest, DosAttributesGiveTheModes) {
    const std::string dos = ", \"made_by\": 20, \"attributes\": ";
    MakeZipFromSpec(
        kits + "/dos.zip",
        Archive({Entry("locked/", "", dos + "17"), Entry("locked/ro.txt", "r", dos + "1"),
                 Entry("locked/rw.txt", "w", dos + "32"), Entry("plain/", "", dos + "16")}));
    mode_t mask = umask(022);
    RunResult result = UnzipExe("dos.zip");
    umask(mask);
    ASSERT_EQ(result.status, 0) << result.errors;
    EXPECT_EQ(ModeOf(target + "/locked"), 0755u);
    EXPECT_EQ(ModeOf(target + "/plain"), 0755u);
    EXPECT_EQ(ModeOf(target + "/locked/ro.txt"), 0444u);
    EXPECT_EQ(ModeOf(target + "/locked/rw.txt"), 0644u);
    // A second archive writes into the folder that was read-only.
    MakeZip(kits + "/more.zip", {{"locked/more.txt", "more"}});
    EXPECT_EQ(UnzipExe("more.zip").status, 0);
    EXPECT_EQ(ReadFile(target + "/locked/more.txt"), "more");
}

// The era's paths held 260 characters with their ending zero, drive and
// folders included; a longer one is refused before anything is written,
// however deep its folders go.
TEST_F(UnzipReadingTest, PathsLongerThanTheErasLimitAreRefused) {
    auto nameOf = [](size_t characters) {  // "e:\" and the name
        std::string name;
        while (name.size() + 3 < characters) {
            name += name.size() % 10 == 9 ? '/' : 'a';
        }
        return name.back() == '/' ? name.substr(0, name.size() - 1) + "b" : name;
    };
    std::string deep;
    for (int i = 0; i < 32000; ++i) {
        deep += "d/";
    }
    const ReadingCase refused[] = {
        {"260 characters", Archive({Entry("first.txt", "1"), Entry(nameOf(260), "x")}), 11, {}},
        {"32000 folders", Archive({Entry("first.txt", "1"), Entry(deep, "")}), 11, {}},
    };
    for (const ReadingCase& c : refused) {
        Expect(c);
    }
    MakeZipFromSpec(kits + "/long.zip", Archive({Entry(nameOf(259), "x")}));
    RunResult result = UnzipExe("long.zip");
    EXPECT_EQ(result.status, 0) << result.errors;
    EXPECT_EQ(ReadFile(target + "/" + nameOf(259)), "x");
}

time_t LocalNoon() {
    struct tm when {};
    when.tm_year = 2024 - 1900;
    when.tm_mday = 1;
    when.tm_hour = 12;
    when.tm_isdst = -1;
    return mktime(&when);
}

// A time in UTC from an extra field counts over the DOS time, which is
// local; a malformed field is passed over with a warning.
TEST_F(UnzipReadingTest, TimesComeFromTheExtraFieldsInUtc) {
    const uint32_t unixTime = 1700000000;
    const uint64_t fileTime = (unixTime + 11644473600ull) * 10000000 + 1234567;
    auto extra = [](unsigned id, const std::string& hex) {
        return ", \"extra\": [[" + std::to_string(id) + ", \"" + hex + "\"]]";
    };
    const std::string timestamp = extra(0x5455, "01" + Hex(unixTime, 4));
    const std::string ntfs = extra(0x000a,
                                   "00000000"
                                   "0100"
                                   "1800" +
                                       Hex(fileTime, 8) + Hex(fileTime, 8) + Hex(fileTime, 8));
    env.Set("TZ", "JST-9");
    MakeZipFromSpec(kits + "/times.zip",
                    Archive({Entry("dos.txt", "d"), Entry("unix.txt", "u", timestamp),
                             Entry("ntfs.txt", "n", ntfs)}));
    RunResult result = UnzipExe("times.zip");
    ASSERT_EQ(result.status, 0) << result.errors;
    EXPECT_EQ(ModifiedOf(target + "/dos.txt"), LocalNoon());
    EXPECT_EQ(ModifiedOf(target + "/unix.txt"), unixTime);
    long nanoseconds = 0;
    EXPECT_EQ(ModifiedOf(target + "/ntfs.txt", &nanoseconds), unixTime);
    EXPECT_EQ(nanoseconds, 1234567 * 100);

    const ReadingCase malformed[] = {
        {"field longer than the extra area",
         Archive({Entry("a.txt", "a", ", \"extra_raw\": \"554f0900aa\"")}),
         1,
         {"a.txt"}},
        {"timestamp too short for its flag",
         Archive({Entry("a.txt", "a", extra(0x5455, "0100"))}),
         1,
         {"a.txt"}},
        {"NTFS field without its tags' room",
         Archive({Entry("a.txt", "a", extra(0x000a, "0000"))}),
         1,
         {"a.txt"}},
    };
    for (const ReadingCase& c : malformed) {
        Expect(c);
    }
}

}  // namespace
