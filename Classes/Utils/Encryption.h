#pragma once
// Byte-wise XOR of a text with an 8-bit key: obfuscation, not for secrets. The result carries its
// length, because it may hold NUL bytes.
#include <string>

class Encryption {
public:
    // A null text gives "" (logged).
    [[nodiscard]] static std::string xorCalc(int key, const char* text);
};
