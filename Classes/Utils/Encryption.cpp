/*
 * XORs each byte of a text with the low byte of the key, so key 0x141 acts as 0x41.
 */
#include "Utils/Encryption.h"

#include "engine/base/Log.h"

std::string Encryption::xorCalc(int key, const char* text) {
    if (!text) {
        eng::log("Encryption::xorCalc: no text");
        return {};
    }
    // Reading stops at the first NUL byte.
    std::string out(text);
    const auto mask = static_cast<unsigned char>(key & 0xFF);
    for (char& c : out) c = static_cast<char>(static_cast<unsigned char>(c) ^ mask);
    return out;
}
