// Decimal digits from instrument replies read into an integer without overflow.
#pragma once

#include <QByteArray>

// value becomes the number the digits write; false for an empty text, anything but '0'-'9', or a number
// too large for T.
template <typename T> bool ParseDecimalDigits(const QByteArray& digits, T* value) {
    if (digits.isEmpty())
        return false;
    T result = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return false;
        if (__builtin_mul_overflow(result, T{10}, &result) ||
            __builtin_add_overflow(result, T(c - '0'), &result))
            return false;
    }
    *value = result;
    return true;
}
