#include "config/string.h"

#include <cstring>
#include <iomanip>
#include <istream>
#include <ostream>

#include "config/exceptio.h"

namespace {
// The word buffer that every extraction shares.
char Str[1024];

int LengthOf(const char* text) {
    return text ? static_cast<int>(std::strlen(text)) : 0;
}
}  // namespace

String::String(const char* source) : text(nullptr), capacity(0) {
    int length = LengthOf(source);
    GetBuffer(length);
    std::memcpy(text, source ? source : "", length + 1);
}

String::String(const String& other) : String(other.text) {}

String::String(char* line, int length, InPlace) : text(line), capacity(length), inPlace(true) {}

String::~String() {
    if (!inPlace) {
        delete[] text;
    }
}

String& String::operator=(const String& other) {
    if (&other == this) {
        return *this;
    }
    return *this = other.text;
}

String& String::operator=(const char* source) {
    int length = LengthOf(source);
    if (capacity > length) {
        // The source may be a part of this very text.
        std::memmove(text, source ? source : "", length + 1);
    } else {
        Replace(source, length, "", 0);
    }
    return *this;
}

String& String::operator+=(const char* tail) {
    int length = Length();
    int tailLength = LengthOf(tail);
    if (capacity > length + tailLength) {
        std::memmove(text + length, tail ? tail : "", tailLength + 1);
    } else {
        Replace(text, length, tail, tailLength);
    }
    return *this;
}

int String::Length() const {
    return static_cast<int>(std::strlen(text));
}

char* String::GetChar() {
    return text;
}

char& String::operator[](int index) {
    EXCEPTION(index < 0 || index > Length(), "Index out of range");
    return text[index];
}

char String::operator[](int index) const {
    EXCEPTION(index < 0 || index > Length(), "Index out of range");
    return text[index];
}

void String::upper() {
    for (char* c = text; *c; ++c) {
        if (*c >= 'a' && *c <= 'z') {
            *c = static_cast<char>(*c - 'a' + 'A');
        }
    }
}

int String::StartsString(String& prefix) {
    int length = prefix.Length();
    // The terminator takes part, so a shorter text never matches.
    return std::strncmp(text, prefix.text, length) == 0 ? 0 : 1;
}

char* String::IsInString(String& other) {
    return std::strstr(other.text, text);
}

void String::GetBuffer(unsigned count) {
    capacity = static_cast<int>(count);
    text = new char[count + 1];
}

// Gives the string a new array of exactly head + tail. The old array goes
// only after the copy, since head or tail may point into it.
void String::Replace(const char* head, int headLength, const char* tail, int tailLength) {
    char* old = text;
    bool oldInPlace = inPlace;
    GetBuffer(headLength + tailLength);
    inPlace = false;
    std::memcpy(text, head ? head : "", headLength);
    std::memcpy(text + headLength, tail ? tail : "", tailLength);
    text[headLength + tailLength] = '\0';
    if (!oldInPlace) {
        delete[] old;
    }
}

std::ostream& operator<<(std::ostream& out, const String& string) {
    return out << string.text;
}

std::istream& operator>>(std::istream& in, String& string) {
    // A failed read must not hand on the word of an earlier call.
    Str[0] = '\0';
    in >> std::setw(sizeof Str) >> Str;
    string = Str;
    return in;
}
