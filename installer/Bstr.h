// The automation string that the installer's wide texts live in, and the conversions between wide
// text and the narrow text that the file and setup functions take.
//
// On Windows these are the system's own BSTR functions and the ANSI code page. Elsewhere this file
// declares a stand-in with the same contract: a length-prefixed, zero-terminated array of 16-bit
// characters, allocated and freed only through these functions, where a null pointer is a valid
// (empty) string.
#pragma once

#include <string>

#ifdef _WIN32
#include <oleauto.h>
#else

using OLECHAR = char16_t;
using BSTR = OLECHAR*;
#define OLESTR(text) u##text

// A new string holding len characters copied from chars (zeros when chars is null), plus a closing
// zero; null when the memory could not be had.
BSTR SysAllocStringLen(const OLECHAR* chars, unsigned len);
// A new string copied from the zero-terminated chars; null for null chars or when out of memory.
BSTR SysAllocString(const OLECHAR* chars);
void SysFreeString(BSTR text);
// The stored length in characters; 0 for null.
unsigned SysStringLen(BSTR text);

#endif

// Narrow text in the code page the setup functions expect (the ANSI code page on Windows, UTF-8 on
// Linux) from count wide characters, and back.
std::string WideToNarrow(const OLECHAR* chars, unsigned count);
std::u16string NarrowToWide(const std::string& text);

// For tests of the out-of-memory paths: the next n allocations succeed and the ones after fail,
// until called with a negative n. A no-op where the system allocates.
void BstrFailAllocationsAfter(int n);
