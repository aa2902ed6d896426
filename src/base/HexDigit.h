#pragma once

namespace vesk {

// The value of one hexadecimal digit (either case); -1 for anything else. Text from devices and
// files goes through here, so every other character is refused rather than guessed at.
constexpr int HexDigitValue(int c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace vesk
