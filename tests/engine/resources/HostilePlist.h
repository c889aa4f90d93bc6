#pragma once
// Builds the property lists a damaged or hostile file would hold: binary lists object by object
// (so references can be shared or circular) and XML nested to any depth.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace eng::test {

inline void appendBigEndian(std::string& out, std::uint64_t v, unsigned bytes) {
    for (unsigned i = bytes; i-- > 0;) out += static_cast<char>((v >> (8 * i)) & 0xff);
}

// A marker with its count (the long form past 14).
inline std::string binaryMarker(unsigned kind, std::uint64_t count) {
    std::string out;
    if (count < 15) {
        out += static_cast<char>((kind << 4) | count);
    } else {
        out += static_cast<char>((kind << 4) | 0x0f);
        out += static_cast<char>(0x13);
        appendBigEndian(out, count, 8);
    }
    return out;
}

// References are 4 bytes wide.
inline std::string binaryArray(const std::vector<std::uint32_t>& refs) {
    std::string out = binaryMarker(0xa, refs.size());
    for (auto r : refs) appendBigEndian(out, r, 4);
    return out;
}

inline std::string binaryDict(const std::vector<std::uint32_t>& keys, const std::vector<std::uint32_t>& values) {
    std::string out = binaryMarker(0xd, keys.size());
    for (auto r : keys) appendBigEndian(out, r, 4);
    for (auto r : values) appendBigEndian(out, r, 4);
    return out;
}

inline std::string binaryAscii(const std::string& s) { return binaryMarker(0x5, s.size()) + s; }

inline std::string binaryUtf16(const std::u16string& s) {
    std::string out = binaryMarker(0x6, s.size());
    for (char16_t c : s) appendBigEndian(out, c, 2);
    return out;
}

inline std::string binaryInteger(std::int64_t v) {
    std::string out(1, static_cast<char>(0x13));
    appendBigEndian(out, static_cast<std::uint64_t>(v), 8);
    return out;
}

inline std::string binaryPlist(const std::vector<std::string>& objects, std::uint64_t root = 0) {
    std::string out = "bplist00";
    std::vector<std::uint64_t> offsets;
    for (const auto& o : objects) {
        offsets.push_back(out.size());
        out += o;
    }
    const std::uint64_t table = out.size();
    for (auto o : offsets) appendBigEndian(out, o, 4);
    out += std::string(6, '\0');
    out += static_cast<char>(4);  // offset size
    out += static_cast<char>(4);  // reference size
    appendBigEndian(out, objects.size(), 8);
    appendBigEndian(out, root, 8);
    appendBigEndian(out, table, 8);
    return out;
}

// Arrays `levels` deep, each holding the next; the innermost holds one integer.
inline std::string binaryNested(std::size_t levels) {
    std::vector<std::string> objects;
    for (std::size_t i = 0; i < levels; ++i) objects.push_back(binaryArray({static_cast<std::uint32_t>(i + 1)}));
    objects.push_back(binaryInteger(1));
    return binaryPlist(objects);
}

// The same chain of arrays `levels` deep, but the root first refers to the chain's deepest
// stretch of `stretch` levels, then to each shallower stretch in turn: a walk that meets each
// object once is never more than a stretch deep, though the nesting is the whole chain.
inline std::string binaryNestedInStretches(std::size_t levels, std::size_t stretch) {
    std::vector<std::uint32_t> heads;
    for (std::size_t head = 1 + (levels - 1) / stretch * stretch;; head -= stretch) {
        heads.push_back(static_cast<std::uint32_t>(head));
        if (head == 1) break;
    }
    std::vector<std::string> objects{binaryArray(heads)};
    for (std::size_t i = 1; i <= levels; ++i) objects.push_back(binaryArray({static_cast<std::uint32_t>(i + 1)}));
    objects.push_back(binaryInteger(1));
    return binaryPlist(objects);
}

// Each level's array refers twice to the next: `levels` objects expand into 2^levels.
inline std::string binaryDoubling(std::size_t levels) {
    std::vector<std::string> objects;
    for (std::size_t i = 0; i < levels; ++i) {
        const auto next = static_cast<std::uint32_t>(i + 1);
        objects.push_back(binaryArray({next, next}));
    }
    objects.push_back(binaryAscii("x"));
    return binaryPlist(objects);
}

inline std::string xmlPlist(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + body + "</plist>\n";
}

// `levels` arrays around one integer.
inline std::string xmlNested(std::size_t levels, const char* open = "<array>", const char* close = "</array>") {
    std::string body;
    for (std::size_t i = 0; i < levels; ++i) body += open;
    body += "<integer>1</integer>";
    for (std::size_t i = 0; i < levels; ++i) body += close;
    return xmlPlist(body);
}

}  // namespace eng::test
