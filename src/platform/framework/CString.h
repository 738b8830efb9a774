// CString: a growable text string of chars that converts to const char*
// wherever the platform takes text.
//
// A null const char* is taken as the empty string everywhere. Indexing out of
// range reads '\0' and writes nothing. Pass a CString to Format's variable
// arguments as (const char*) or GetString(), never as the object itself.
#pragma once

#include "platform/base/Types.h"

#include <concepts>
#include <cstdarg>
#include <string>
#include <utility>

class CString {
public:
    CString() = default;
    CString(const char* text) : m_str(text ? text : "") {}
    // The first length characters of text (fewer when text ends sooner).
    CString(const char* text, int length);
    // ch repeated count times.
    explicit CString(char ch, int count = 1) : m_str(count > 0 ? std::size_t(count) : 0, ch) {}

    CString& operator=(const char* text) {
        m_str = text ? text : "";
        return *this;
    }
    CString& operator=(char ch) {
        m_str.assign(1, ch);
        return *this;
    }

    int GetLength() const { return int(m_str.size()); }
    bool IsEmpty() const { return m_str.empty(); }
    void Empty() { m_str.clear(); }
    // Replaces the text with string resource nID of the application; FALSE
    // (and the text unchanged) when there is no such string or it is empty.
    BOOL LoadString(UINT nID);

    const char* GetString() const { return m_str.c_str(); }
    operator const char*() const { return m_str.c_str(); }

    char GetAt(int index) const;
    // Any integer type, so that s[i] never competes with indexing the
    // const char* conversion.
    template <std::integral I> char operator[](I index) const {
        if (std::cmp_less(index, 0) || std::cmp_greater_equal(index, m_str.size()))
            return '\0';
        return m_str[std::size_t(index)];
    }
    void SetAt(int index, char ch);

    // strcmp-style result: negative, zero or positive.
    int Compare(const char* text) const;
    int CompareNoCase(const char* text) const;

    CString& operator+=(const CString& s) {
        m_str += s.m_str;
        return *this;
    }
    CString& operator+=(const char* text) {
        if (text)
            m_str += text;
        return *this;
    }
    CString& operator+=(char ch) {
        m_str += ch;
        return *this;
    }

    // printf-style formatting into this string, of any length. Arguments may
    // include this string's own text. When the format is null or cannot be
    // formatted, the string keeps its previous content.
    void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void FormatV(const char* format, va_list args);
    // Formats as Format does and appends the result.
    void AppendFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));

    friend CString operator+(const CString& a, const CString& b) {
        CString r(a);
        r += b;
        return r;
    }
    friend CString operator+(const CString& a, const char* b) {
        CString r(a);
        r += b;
        return r;
    }
    friend CString operator+(const char* a, const CString& b) {
        CString r(a);
        r += b;
        return r;
    }
    friend CString operator+(const CString& a, char b) {
        CString r(a);
        r += b;
        return r;
    }
    friend CString operator+(char a, const CString& b) {
        CString r(a);
        r += b;
        return r;
    }

    friend bool operator==(const CString& a, const CString& b) { return a.m_str == b.m_str; }
    friend bool operator==(const CString& a, const char* b) { return a.Compare(b) == 0; }
    friend bool operator<(const CString& a, const CString& b) { return a.Compare(b) < 0; }
    friend bool operator<(const CString& a, const char* b) { return a.Compare(b) < 0; }
    friend bool operator<(const char* a, const CString& b) { return b.Compare(a) > 0; }
    friend bool operator>(const CString& a, const CString& b) { return a.Compare(b) > 0; }
    friend bool operator>(const CString& a, const char* b) { return a.Compare(b) > 0; }
    friend bool operator>(const char* a, const CString& b) { return b.Compare(a) < 0; }
    friend bool operator<=(const CString& a, const CString& b) { return a.Compare(b) <= 0; }
    friend bool operator<=(const CString& a, const char* b) { return a.Compare(b) <= 0; }
    friend bool operator<=(const char* a, const CString& b) { return b.Compare(a) >= 0; }
    friend bool operator>=(const CString& a, const CString& b) { return a.Compare(b) >= 0; }
    friend bool operator>=(const CString& a, const char* b) { return a.Compare(b) >= 0; }
    friend bool operator>=(const char* a, const CString& b) { return b.Compare(a) <= 0; }

private:
    std::string m_str;
};
