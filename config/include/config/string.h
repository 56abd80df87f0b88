// The heap string that holds every CONFIG.SYS line.
#pragma once

#include <iosfwd>

class String {
  public:
    String(const char* text);
    String(const String& other);
    ~String();

    String& operator=(const String& other);
    String& operator=(const char* text);
    String& operator+=(const char* text);

    int Length() const;
    // The string's own text, valid until the string next changes.
    char* GetChar();
    // Index 0 to Length() inclusive; any other index is fatal.
    char& operator[](int index);
    char operator[](int index) const;

    // Upper-cases a to z only, whatever the locale.
    void upper();
    // 0 when this text begins with the prefix's text, 1 when it does not.
    int StartsString(String& prefix);
    // Where this text first occurs in the other's text, or null.
    char* IsInString(String& other);

  private:
    friend class ConfigSys;
    friend std::ostream& operator<<(std::ostream& out, const String& string);

    // A line of a file that the document holds in one buffer: the string
    // uses its part of the buffer in place until it first needs more room.
    struct InPlace {};
    String(char* line, int length, InPlace);

    void GetBuffer(unsigned count);
    void Replace(const char* head, int headLength, const char* tail, int tailLength);

    char* text;
    int capacity;
    bool inPlace = false;  // text is a part of a buffer that the string does not own
};

std::ostream& operator<<(std::ostream& out, const String& string);
// Reads one word; a word of 1024 or more characters yields its first 1023
// and leaves the rest in the stream.
std::istream& operator>>(std::istream& in, String& string);
