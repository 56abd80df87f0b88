// The package catalogue and the loader of the setup script.
#pragma once

#include <cstdint>

#include "catalogue/ulong32.h"

class pack {
  public:
    pack();
    ~pack();

    // Keeps the first 13 characters.
    void SetFileName(const char* name);
    // Keeps the first 79 characters.
    void SetDescription(const char* text);
    // Fills the record from "size=file=description;selection" and returns the size.
    ulong32 SetValues(const char* line);

    ulong32 GetSize();
    char* GetFileName();
    const char* GetDescription() const;
    ulong32 IsSelected();
    void SetSelected(ulong32 flag);

  private:
    ulong32 size;
    char filename[14];
    char description[80];
    ulong32 selected;
};

class Packages {
  public:
    Packages();
    ~Packages();
    Packages(const Packages&) = delete;
    Packages& operator=(const Packages&) = delete;

    // Reads the script: the first section gives the required packages, the
    // second the optional ones, every other line goes to cfg as a directive.
    int LoadPackages(char* text, ulong32 length);
    // Sets the flag of every optional package with exactly this description.
    void SetSelected(ulong32 flag, const char* description);

    pack* GetFirstRequired();
    pack* GetNextRequired();
    pack* GetFirstOptional();
    pack* GetNextOptional();

    // The required sizes plus the selected optional ones, as a 32-bit sum.
    ulong32 GetTotalSize();

  private:
    void OpenSection(int section, const char* header);
    void HandleLine(int section, std::int64_t index, char* line);

    pack* required;
    pack* optional;
    std::int32_t requiredCount;
    std::int32_t requiredCursor;
    std::int32_t optionalCount;
    std::int32_t optionalCursor;
    ulong32 requiredSize;
};
