// The automation string stand-in and the UTF-8 code page of the Linux build.
#include "installer/Bstr.h"

#include <QString>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// Allocations still allowed before the simulated shortage; negative: no shortage.
int g_allocationsLeft = -1;

// The byte count the string's characters take, stored in front of them as the system does.
struct Header {
    // The closing zero is not counted, so "ab" stores 4.
    uint32_t bytes;
};

} // namespace

void BstrFailAllocationsAfter(int n) {
    g_allocationsLeft = n;
}

BSTR SysAllocStringLen(const OLECHAR* chars, unsigned len) {
    // The counter stops at 0, so once the allowance is used up each further call fails: with 2
    // set, two calls succeed and the third returns null. A negative value is never changed.
    if (g_allocationsLeft == 0)
        return nullptr;
    if (g_allocationsLeft > 0)
        --g_allocationsLeft;
    // Leaves room for the header and the closing zero, so that the total block size still fits 32
    // bits.
    if (len > (std::numeric_limits<uint32_t>::max() - sizeof(Header)) / sizeof(OLECHAR) - 1)
        return nullptr;
    const size_t bytes = size_t(len) * sizeof(OLECHAR);
    void* block = std::malloc(sizeof(Header) + bytes + sizeof(OLECHAR));
    if (!block)
        return nullptr;
    static_cast<Header*>(block)->bytes = uint32_t(bytes);
    // Callers get the address just after the header; SysFreeString and SysStringLen step back by
    // the same amount, so a pointer from elsewhere must not be passed to them.
    auto* text = reinterpret_cast<OLECHAR*>(static_cast<char*>(block) + sizeof(Header));
    if (chars)
        std::memcpy(text, chars, bytes);
    else
        std::memset(text, 0, bytes);
    text[len] = 0;
    return text;
}

BSTR SysAllocString(const OLECHAR* chars) {
    if (!chars)
        return nullptr;
    unsigned len = 0;
    while (chars[len])
        ++len;
    return SysAllocStringLen(chars, len);
}

void SysFreeString(BSTR text) {
    if (text)
        std::free(reinterpret_cast<char*>(text) - sizeof(Header));
}

// Reads the header and does not look for a zero, so zero characters inside the text count.
unsigned SysStringLen(BSTR text) {
    if (!text)
        return 0;
    const auto* header =
        reinterpret_cast<const Header*>(reinterpret_cast<const char*>(text) - sizeof(Header));
    return header->bytes / sizeof(OLECHAR);
}

std::string WideToNarrow(const OLECHAR* chars, unsigned count) {
    if (!chars || count == 0)
        return {};
    const QByteArray utf8 = QString::fromUtf16(chars, qsizetype(count)).toUtf8();
    return std::string(utf8.constData(), size_t(utf8.size()));
}

// Bytes that are not valid UTF-8 become replacement characters, so such text does not convert back
// to the same bytes.
std::u16string NarrowToWide(const std::string& text) {
    const QString wide = QString::fromUtf8(text.data(), qsizetype(text.size()));
    return std::u16string(reinterpret_cast<const char16_t*>(wide.utf16()), size_t(wide.size()));
}
