/*
 * Bounded access, comparison, printf-style formatting and resource loading for a string held in a
 * std::string. Format and FormatV replace the text and AppendFormat extends it, all through
 * FormatInto. Formatting and LoadString build their result in a separate buffer, so m_str changes
 * only once the new text is complete.
 */
#include "platform/framework/CString.h"

#include "platform/res/Resources.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

CString::CString(const char* text, int length) {
    if (!text || length <= 0)
        return;
    // strnlen reads at most length chars, so text needs no terminating zero within that span.
    // "abc" with length 5 stores 3 chars.
    m_str.assign(text, strnlen(text, std::size_t(length)));
}

char CString::GetAt(int index) const {
    if (index < 0 || std::size_t(index) >= m_str.size())
        return '\0';
    return m_str[std::size_t(index)];
}

void CString::SetAt(int index, char ch) {
    if (index < 0 || std::size_t(index) >= m_str.size())
        return;
    m_str[std::size_t(index)] = ch;
}

int CString::Compare(const char* text) const {
    return std::strcmp(m_str.c_str(), text ? text : "");
}

int CString::CompareNoCase(const char* text) const {
    return strcasecmp(m_str.c_str(), text ? text : "");
}

namespace {

// Formats into a fresh string, so that the arguments may point into the
// string being assigned. False when the format cannot be formatted.
bool FormatInto(std::string* out, const char* format, va_list args) {
    if (!format)
        return false;
    // vsnprintf consumes the list it is given, so the measuring pass runs on a copy and args stays
    // usable for the second pass.
    va_list measure;
    va_copy(measure, args);
    int n = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (n < 0)
        return false;
    // The extra char holds the terminating zero that vsnprintf writes: "%d" with 42 gives n = 2, a
    // buffer of 3, then a text of 2.
    std::string text(std::size_t(n) + 1, '\0');
    if (std::vsnprintf(text.data(), text.size(), format, args) != n)
        return false;
    text.resize(std::size_t(n));
    *out = std::move(text);
    return true;
}

} // namespace

void CString::FormatV(const char* format, va_list args) {
    std::string text;
    if (FormatInto(&text, format, args))
        m_str = std::move(text);
}

void CString::Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

void CString::AppendFormat(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text;
    if (FormatInto(&text, format, args))
        m_str += text;
    va_end(args);
}

BOOL CString::LoadString(UINT nID) {
    // String resources have no stated limit: grow the buffer until the text
    // fits with room to spare.
    std::string buffer(256, '\0');
    for (;;) {
        const int n =
            ::LoadString(platform::res::AppInstance(), nID, buffer.data(), int(buffer.size()));
        if (n <= 0)
            return FALSE;
        // A result that fills the buffer may have been cut short. With 256 chars, n = 254 is
        // accepted and n = 255 is tried again with 512.
        if (std::size_t(n) + 1 < buffer.size()) {
            m_str.assign(buffer.data(), std::size_t(n));
            return TRUE;
        }
        buffer.resize(buffer.size() * 2);
    }
}
