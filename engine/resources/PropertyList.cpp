/*
 * Turns property list bytes, XML or binary, into engine Value trees and writes Values back out as
 * XML. Reading runs in three stages: a check over the raw bytes, then libplist's parser, then a
 * copy of libplist's tree into Values that no longer depend on it. Each stage relies on the one
 * before, so the byte checks have to run before plist_from_memory. A refusal at any stage is
 * logged with the source name and gives a null Value, with no partial result. Writing is separate:
 * the XML is built in one string and handed to FileUtils.
 */
#include "engine/resources/PropertyList.h"

#include <plist/plist.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <vector>

#include "engine/base/Log.h"
#include "engine/resources/FileUtils.h"

namespace eng {
namespace {

// plist_free releases a node with everything below it, so only the root may be held this way.
// Items fetched from the tree during conversion are borrowed and must not be freed on their own.
struct PlistDeleter {
    void operator()(void* node) const { plist_free(static_cast<plist_t>(node)); }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

// For memory that libplist allocates and hands over, which has to go back through free rather than
// delete: dictionary iterators and the key copies they yield.
struct FreeDeleter {
    void operator()(void* p) const { free(p); }
};

// Sticks at the largest value instead of wrapping. A wrapped total would come out small and slip
// under the limits it is compared with.
std::uint64_t saturatingAdd(std::uint64_t a, std::uint64_t b) {
    return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

// --- checks before libplist sees the bytes --------------------------------------------------------
// libplist asserts on strings holding a NUL, recurses once per level while parsing binary lists and
// freeing any tree, and expands shared binary objects once per reference. These checks refuse such
// input first; `why` says what was wrong.

std::string nestingTooDeep() { return "nesting deeper than " + std::to_string(kMaxPropertyListDepth) + " levels"; }

// XML: no NUL byte anywhere (XML forbids it), and no element nesting beyond the depth limit. The
// scan skips what libplist skips (comments, CDATA, processing instructions, declarations).
bool checkXml(const char* data, std::size_t size, std::string& why) {
    // Searched over the whole buffer first, so a NUL is refused even inside a comment or CDATA,
    // which the tag scan below passes over.
    if (std::memchr(data, 0, size)) {
        why = "a NUL byte";
        return false;
    }
    const std::string_view text(data, size);
    // The <plist> element and a leaf element around the deepest container.
    const std::size_t limit = static_cast<std::size_t>(kMaxPropertyListDepth) + 2;
    // Elements open at the current position. Tag names are not compared, because only the depth
    // matters here; mismatched tags are left to the parser.
    std::size_t depth = 0;
    for (std::size_t at = text.find('<'); at != std::string_view::npos; at = text.find('<', at)) {
        // Gives the position just past the terminator, or the end of the text when it is missing,
        // which ends the loop. The callers start the search after the opening characters so that
        // these cannot count as part of the terminator.
        auto skipTo = [&](std::string_view end, std::size_t from) {
            std::size_t e = text.find(end, from);
            return e == std::string_view::npos ? text.size() : e + end.size();
        };
        const std::string_view rest = text.substr(at);
        // Comments and CDATA are tested before the plain "<!" case because they share its prefix.
        // Taken as declarations they would end at their first '>', and tags inside them would then
        // be counted as elements.
        if (rest.starts_with("<!--")) at = skipTo("-->", at + 4);
        else if (rest.starts_with("<![CDATA[")) at = skipTo("]]>", at + 9);
        else if (rest.starts_with("<?")) at = skipTo("?>", at + 2);
        else if (rest.starts_with("<!")) at = skipTo(">", at + 2);
        else if (rest.starts_with("</")) {
            // A stray closing tag at depth 0 is ignored; decrementing the unsigned counter there
            // would wrap it to a huge value.
            if (depth > 0) --depth;
            at = skipTo(">", at + 2);
        } else {
            const std::size_t close = text.find('>', at + 1);
            if (close == std::string_view::npos) break;
            // A self-closing tag such as <dict/> opens no level, and the short circuit then leaves
            // depth untouched.
            if (text[close - 1] != '/' && ++depth > limit) {
                why = nestingTooDeep();
                return false;
            }
            at = close + 1;
        }
    }
    return true;
}

// Most significant byte first: the bytes 01 2c give 0x012c, or 300. The caller must have checked
// that `bytes` bytes are readable at `p`, and more than 8 would push the leading ones out of the
// result.
std::uint64_t readBigEndian(const unsigned char* p, unsigned bytes) {
    std::uint64_t v = 0;
    for (unsigned i = 0; i < bytes; ++i) v = (v << 8) | p[i];
    return v;
}

// The binary form: "bplist00", the objects, a table of their offsets, and a trailer that says
// where the table is, how wide its entries and the objects' references are, and which is the root.
namespace binary {

constexpr std::size_t kHeaderBytes = 8;
constexpr std::size_t kTrailerBytes = 32;

// An object's marker byte: its kind in the high nibble, its size (or a simple value) in the low.
constexpr unsigned kSimple = 0x0;  // null, booleans, fill
constexpr unsigned kInteger = 0x1;
constexpr unsigned kReal = 0x2;
constexpr unsigned kDate = 0x3;
constexpr unsigned kData = 0x4;
constexpr unsigned kAsciiString = 0x5;
constexpr unsigned kUtf16String = 0x6;
constexpr unsigned kUid = 0x8;
constexpr unsigned kArray = 0xa;
constexpr unsigned kSet = 0xc;
constexpr unsigned kDict = 0xd;
// A size nibble of this value: the size follows as an integer object.
constexpr unsigned kSizeFollows = 0x0f;
constexpr unsigned kLargestIntegerWidthLog2 = 3;

bool isContainer(unsigned kind) { return kind == kArray || kind == kSet || kind == kDict; }
bool isSized(unsigned kind) {
    return kind == kData || kind == kAsciiString || kind == kUtf16String || isContainer(kind);
}

// Positions and widths as read from the file. They may be used for indexing only after readTrailer
// has returned true, since parseObject and walkGraph do not check them again.
struct Trailer {
    unsigned offsetBytes = 0;
    unsigned refBytes = 0;
    std::uint64_t objects = 0;
    std::uint64_t root = 0;
    std::uint64_t tableAt = 0;  // also where the objects end
};

bool readTrailer(const unsigned char* data, std::size_t size, Trailer& out, std::string& why) {
    if (size < kHeaderBytes + kTrailerBytes || std::memcmp(data, "bplist00", 8) != 0) {
        why = "a broken binary header or trailer";
        return false;
    }
    // The trailer is found from the end of the file, so the size test above must come first or
    // this pointer would fall before the data.
    const unsigned char* trailer = data + size - kTrailerBytes;
    out.offsetBytes = trailer[6];
    out.refBytes = trailer[7];
    out.objects = readBigEndian(trailer + 8, 8);
    out.root = readBigEndian(trailer + 16, 8);
    out.tableAt = readBigEndian(trailer + 24, 8);
    const std::size_t tableEnd = size - kTrailerBytes;
    // The order of these tests matters. The width is known to be at least 1 before it divides, and
    // tableAt is known not to exceed tableEnd before the subtraction. Dividing the space rather
    // than multiplying the count avoids overflow: a 10-byte table with 2-byte entries has room for
    // 5 objects, so a count of 6 is refused.
    if (out.offsetBytes < 1 || out.offsetBytes > 8 || out.refBytes < 1 || out.refBytes > 8 || out.objects == 0 ||
        out.objects > kMaxPropertyListNodes || out.root >= out.objects || out.tableAt < kHeaderBytes ||
        out.tableAt > tableEnd || out.objects > (tableEnd - out.tableAt) / out.offsetBytes) {
        why = "a broken binary trailer";
        return false;
    }
    return true;
}

// An object's kind, its children's reference list and its own byte count once converted.
struct Object {
    unsigned kind = 0;
    // Offset from the start of the file, set for containers only.
    std::size_t refsAt = 0;
    // References rather than entries: a dictionary refers to its keys as well as its values, so 3
    // entries make 6.
    std::uint64_t refs = 0;
    std::uint64_t bytes = 0;
};

// False if object `index` does not fit between the header and the offset table, or holds a NUL
// character in a string.
bool parseObject(const unsigned char* data, const Trailer& t, std::size_t index, Object& out) {
    // `index` must be below t.objects; readTrailer has made sure that the table holds that many
    // entries.
    const std::uint64_t at = readBigEndian(data + t.tableAt + index * t.offsetBytes, t.offsetBytes);
    if (at < kHeaderBytes || at >= t.tableAt) return false;
    std::size_t p = static_cast<std::size_t>(at);
    const unsigned marker = data[p++];
    out.kind = marker >> 4;
    std::uint64_t length = marker & 0x0f;
    // Compares with the space left instead of computing p + n, which could overflow for a huge n.
    // The subtraction cannot wrap, because p moves forward only over bytes already found to lie
    // before the table.
    auto available = [&](std::uint64_t n) { return n <= t.tableAt - p; };
    if (isSized(out.kind) && length == kSizeFollows) {
        // The low nibble of the size's own marker is the base-2 logarithm of its width, up to 8
        // bytes here. For example 5f 11 01 2c starts an ASCII string: 5f says the size follows, 11
        // announces a 2-byte integer, and 01 2c makes the length 300.
        if (!available(1) || (data[p] >> 4) != kInteger || (data[p] & 0x0f) > kLargestIntegerWidthLog2) return false;
        const unsigned n = 1u << (data[p] & 0x0f);
        ++p;
        if (!available(n)) return false;
        length = readBigEndian(data + p, n);
        p += n;
    }
    std::uint64_t span = 0;
    switch (out.kind) {
        case kSimple: return true;
        case kInteger:
        case kReal:
            // The nibble is an exponent, so 3 means 8 bytes and 4 means 16, the widest accepted.
            if (length > 4) return false;
            span = 1u << length;
            break;
        case kDate: span = 8; break;
        // Here the nibble is one less than the byte count: 0 stands for 1 byte, 3 for 4 bytes.
        case kUid: span = length + 1; break;
        case kData:
        case kAsciiString: span = length; break;
        case kUtf16String:
            if (length > std::numeric_limits<std::uint64_t>::max() / 2) return false;
            span = length * 2;
            break;
        case kArray:
        case kSet:
        case kDict: {
            const std::uint64_t refs = out.kind == kDict ? length * 2 : length;
            // Bounds the length so that the product of two references per entry and refBytes fits
            // 64 bits. The doubling above may already have wrapped, but `refs` is not used until
            // this test has passed.
            if (length > (std::numeric_limits<std::uint64_t>::max() / 2) / t.refBytes) return false;
            if (!available(refs * t.refBytes)) return false;
            out.refsAt = p;
            out.refs = refs;
            // Containers leave before the span check because their reference list has been checked
            // already. Their `bytes` stays 0; what the children hold is added during the walk.
            return true;
        }
        default: return false;
    }
    if (!available(span)) return false;
    out.bytes = out.kind == kUtf16String ? length * 3 : span;  // UTF-16 to UTF-8 grows at most 3/2
    if (out.kind == kAsciiString && std::memchr(data + p, 0, static_cast<std::size_t>(span))) return false;
    if (out.kind == kUtf16String)
        for (std::uint64_t i = 0; i < length; ++i)
            if (data[p + 2 * i] == 0 && data[p + 2 * i + 1] == 0) return false;
    return true;
}

// What an object expands into: elements, string bytes and container levels.
struct Expansion {
    // Starts at 1 for the object itself, so a leaf expands to one node and an array of three
    // integers to four.
    std::uint64_t nodes = 1;
    std::uint64_t bytes = 0;
    std::uint32_t depth = 0;

    // Sizes add up across siblings, while depth takes the deepest one. It is called once per
    // reference, so a child referred to twice is counted twice.
    void add(const Expansion& child) {
        nodes = saturatingAdd(nodes, child.nodes);
        bytes = saturatingAdd(bytes, child.bytes);
        depth = std::max(depth, child.depth);
    }
    [[nodiscard]] bool tooLarge() const {
        return nodes > kMaxPropertyListNodes || bytes > kMaxPropertyListExpandedBytes;
    }
};

std::string expandingTooFar() {
    return "shared objects expanding past " + std::to_string(kMaxPropertyListNodes) + " elements";
}

// Walks the object graph from the root as libplist will expand it (every reference a copy), with
// each object's expansion memoised so the walk itself stays linear in the file.
bool walkGraph(const unsigned char* data, const Trailer& t, std::string& why) {
    const auto count = static_cast<std::size_t>(t.objects);
    // Unseen objects have not been reached, open ones lie on the path from the root to the current
    // object, and done ones have a final entry in `expansion`.
    enum : unsigned char { kUnseen, kOpen, kDone };
    std::vector<unsigned char> state(count, kUnseen);
    std::vector<Expansion> expansion(count);
    struct Step {
        std::size_t index;
        Object object;
        std::uint64_t next = 0;
        Expansion sum{};
    };
    // An explicit stack in place of recursion, so the depth of the file uses heap memory and can
    // be tested at each turn.
    std::vector<Step> stack;
    auto open = [&](std::size_t index) -> bool {
        Step s{index, {}};
        if (!parseObject(data, t, index, s.object)) {
            why = "a damaged or unrepresentable binary object";
            return false;
        }
        s.sum.bytes = s.object.bytes;
        state[index] = kOpen;
        stack.push_back(s);
        return true;
    };
    if (!open(static_cast<std::size_t>(t.root))) return false;
    while (!stack.empty()) {
        Step& top = stack.back();
        if (top.next < top.object.refs) {
            const std::uint64_t child =
                readBigEndian(data + top.object.refsAt + static_cast<std::size_t>(top.next) * t.refBytes, t.refBytes);
            // Advanced before the child is opened, so that the walk resumes at the next reference
            // once the child is finished.
            ++top.next;
            if (child >= t.objects) {
                why = "a reference past the last object";
                return false;
            }
            const auto c = static_cast<std::size_t>(child);
            // Meeting an object that is still open means that it lies on its own path, a cycle
            // whose expansion would never end. Meeting a done one is plain sharing, and its stored
            // totals are added again.
            if (state[c] == kOpen) {
                why = "an object that contains itself";
                return false;
            }
            if (state[c] == kUnseen) {
                // The push inside may move the vector's storage and leave `top` dangling, hence
                // the `continue` without touching it. The child's totals reach this parent when
                // the child is popped.
                if (!open(c)) return false;
                continue;
            }
            top.sum.add(expansion[c]);
        } else {
            Expansion& done = expansion[top.index];
            // `done` refers into `expansion`, not the stack, so it stays valid across the pop and
            // can be added to the parent.
            done = top.sum;
            // A leaf has depth 0 and a container one more than its deepest child: an array of
            // strings has 1, an array holding that array has 2.
            if (isContainer(top.object.kind)) ++done.depth;
            state[top.index] = kDone;
            stack.pop_back();
            if (!stack.empty()) stack.back().sum.add(done);
        }
        // Tested after each step, so the walk stops soon after the totals pass a limit. Sharing
        // grows them fast: 30 arrays that each refer twice to the next come to about 2^30 nodes
        // from a tiny file.
        if (!stack.empty() && stack.back().sum.tooLarge()) {
            why = expandingTooFar();
            return false;
        }
        // The extra level is for a leaf inside the deepest allowed container.
        if (stack.size() > static_cast<std::size_t>(kMaxPropertyListDepth) + 1) {
            why = nestingTooDeep();
            return false;
        }
    }
    const Expansion& root = expansion[static_cast<std::size_t>(t.root)];
    // The stack test misses depth gained through sharing. A container on the last allowed level
    // that refers to a done object of depth 3 goes 3 levels too deep without the stack growing,
    // and only the memoised depth shows it.
    if (root.depth > static_cast<std::uint32_t>(kMaxPropertyListDepth)) {
        why = nestingTooDeep();
        return false;
    }
    // The test in the loop looks at objects still on the stack. A root that is a single leaf is
    // popped at once, so its size is tested here.
    if (root.tooLarge()) {
        why = expandingTooFar();
        return false;
    }
    return true;
}

}  // namespace binary

// Binary: refuses cycles, depth, node and byte counts past the limits, NUL characters in strings
// and anything structurally out of bounds.
bool checkBinary(const unsigned char* data, std::size_t size, std::string& why) {
    binary::Trailer trailer;
    return binary::readTrailer(data, size, trailer, why) && binary::walkGraph(data, trailer, why);
}

// --- conversion into engine values ----------------------------------------------------------------
// Iterative, with the same limits, so no input can recurse the stack or grow without bound.

struct Conversion {
    // Held by reference for log messages, so the name must outlive the conversion.
    const std::string& source;
    std::string why;  // set when the tree is refused
    std::size_t nodes = 0;
    std::uint64_t bytes = 0;
    std::size_t skippedDates = 0;
    std::size_t skippedData = 0;

    // Called before the matching value is stored, so a refusal comes before the memory is spent.
    // Once it returns false, `why` is set and the whole conversion has to stop.
    bool count(std::uint64_t moreBytes) {
        bytes = saturatingAdd(bytes, moreBytes);
        if (++nodes > kMaxPropertyListNodes || bytes > kMaxPropertyListExpandedBytes) {
            why = "more than " + std::to_string(kMaxPropertyListNodes) + " elements";
            return false;
        }
        return true;
    }

    // A leaf into `out` (null when skipped); false when the file is to be refused.
    bool scalar(plist_t node, Value& out) {
        switch (plist_get_node_type(node)) {
            case PLIST_STRING: {
                // plist_get_string_val asserts when the string holds a NUL; the pointer form gives the
                // stored length to compare with.
                uint64_t length = 0;
                const char* s = plist_get_string_ptr(node, &length);
                if (!s || length > std::numeric_limits<std::size_t>::max() ||
                    std::strlen(s) != static_cast<std::size_t>(length)) {
                    why = "a NUL inside a string";
                    return false;
                }
                // The length is charged before the string is copied.
                if (!count(length)) return false;
                out = Value(std::string(s, static_cast<std::size_t>(length)));
                return true;
            }
            case PLIST_UINT: {
                if (!count(0)) return false;
                std::uint64_t raw = 0;
                plist_get_uint_val(node, &raw);
                // Integers are stored as 64-bit two's complement; negative values come back wrapped.
                const auto v = static_cast<std::int64_t>(raw);
                // For example, 3000000000 is above INT_MAX and becomes 2147483647, with a log
                // line; the file is still accepted.
                if (v > INT_MAX || v < INT_MIN) {
                    log("PropertyList: integer %lld in '%s' does not fit 32 bits; clamped", static_cast<long long>(v),
                        source.c_str());
                    out = Value(v > 0 ? INT_MAX : INT_MIN);
                } else {
                    out = Value(static_cast<int>(v));
                }
                return true;
            }
            case PLIST_REAL: {
                if (!count(0)) return false;
                double d = 0;
                plist_get_real_val(node, &d);
                out = Value(d);
                return true;
            }
            case PLIST_BOOLEAN: {
                if (!count(0)) return false;
                uint8_t b = 0;
                plist_get_bool_val(node, &b);
                out = Value(b != 0);
                return true;
            }
            case PLIST_DATE:
                // The null Value makes place() leave the element out. It still counts towards the
                // node limit, so a file full of dates is bounded like any other.
                ++skippedDates;
                out = Value();
                return count(0);
            case PLIST_DATA:
                ++skippedData;
                out = Value();
                return count(0);
            // UIDs arrive here: the binary check lets them through, but there is no engine value
            // for them, so one UID refuses the whole file.
            default:
                why = "an element of an unsupported kind";
                return false;
        }
    }

    // One container being filled. The node is borrowed from libplist's tree; `iter` is used for
    // dictionaries, `next` and `size` for arrays.
    struct Level {
        plist_t node;
        bool dict;
        Value value;
        std::string key;  // where the finished container goes in a dictionary parent
        std::unique_ptr<void, FreeDeleter> iter;
        uint32_t next = 0;
        uint32_t size = 0;
    };

    bool open(plist_t node, std::string key, std::vector<Level>& stack) {
        // Tested before the push, so the stack holds at most kMaxPropertyListDepth containers.
        if (stack.size() >= static_cast<std::size_t>(kMaxPropertyListDepth)) {
            why = nestingTooDeep();
            return false;
        }
        // Charges for the container itself and for the key it will be stored under; the key is
        // empty for the root and for array items.
        if (!count(key.size())) return false;
        Level level{node, plist_get_node_type(node) == PLIST_DICT, Value(), std::move(key), nullptr};
        if (level.dict) {
            level.value = Value(ValueMap{});
            plist_dict_iter it = nullptr;
            plist_dict_new_iter(node, &it);
            level.iter.reset(it);
        } else {
            level.value = Value(ValueVector{});
            level.size = plist_array_get_size(node);
        }
        stack.push_back(std::move(level));
        return true;
    }

    static void place(Level& parent, std::string key, Value v) {
        // Skipped elements vanish instead of leaving a gap, so later array items move up: 1, a
        // date, 2 becomes a vector of two values, with 2 at index 1.
        if (v.isNull()) return;
        // Assignment through the key means that when a key comes twice, the later value replaces
        // the earlier one.
        if (parent.dict) parent.value.asValueMap()[std::move(key)] = std::move(v);
        else parent.value.asValueVector().push_back(std::move(v));
    }

    // Walks the tree depth first. A nested container is pushed and filled on its own, then moved
    // into its parent once it has no items left. `result` is set only when the root container is
    // finished, or directly when the root is a scalar.
    bool run(plist_t root, Value& result) {
        const plist_type rootType = plist_get_node_type(root);
        if (rootType != PLIST_DICT && rootType != PLIST_ARRAY) return scalar(root, result);
        std::vector<Level> stack;
        if (!open(root, std::string(), stack)) return false;
        while (!stack.empty()) {
            Level& top = stack.back();
            plist_t item = nullptr;
            std::string key;
            if (top.dict) {
                char* k = nullptr;
                plist_dict_next_item(top.node, static_cast<plist_dict_iter>(top.iter.get()), &k, &item);
                // The key comes as a copy that the caller has to free. Owning it at once covers
                // the early returns below.
                std::unique_ptr<char, FreeDeleter> owned(k);
                if (item && k) key = k;
            } else if (top.next < top.size) {
                item = plist_array_get_item(top.node, top.next++);
            }
            // No item means that the container is exhausted, for a dictionary as for an array.
            if (!item) {
                // Moved out before the pop, so that stack.back() is then the parent that receives
                // the value.
                Level done = std::move(stack.back());
                stack.pop_back();
                if (stack.empty()) result = std::move(done.value);
                else place(stack.back(), std::move(done.key), std::move(done.value));
                continue;
            }
            const plist_type type = plist_get_node_type(item);
            if (type == PLIST_DICT || type == PLIST_ARRAY) {
                if (!open(item, std::move(key), stack)) return false;
                continue;
            }
            Value v;
            if (!count(key.size()) || !scalar(item, v)) return false;
            // `top` is still valid here because nothing has been pushed or popped since it was
            // taken.
            place(top, std::move(key), std::move(v));
        }
        return true;
    }
};

// Covers text between tags, the one place where it is used. Quotes would need escaping only in
// attribute values, so they pass through unchanged.
void escapeXml(const std::string& s, std::string& out) {
    for (char c : s) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default: out += c;
        }
    }
}

void appendReal(double d, std::string& out) {
    char buf[64];
    // Seventeen significant digits are enough for any finite double to read back as the same
    // value, at the price of longer text: 0.1 is written as 0.10000000000000001.
    std::snprintf(buf, sizeof buf, "%.17g", d);
    out += buf;
}

// Appends one element with `depth` tabs before it, calling itself for children with one more. Keys
// sit one tab deeper than their <dict>, level with their values.
void appendXml(const Value& v, int depth, std::string& out) {
    const std::string indent(static_cast<std::size_t>(depth), '\t');
    switch (v.getType()) {
        case Value::Type::NONE:
            // Writes nothing, so a null inside a vector disappears from the file and the items
            // after it move up.
            return;
        case Value::Type::BOOLEAN:
            out += indent + (v.asBool() ? "<true/>\n" : "<false/>\n");
            return;
        case Value::Type::INTEGER:
            out += indent + "<integer>" + std::to_string(v.asInt()) + "</integer>\n";
            return;
        case Value::Type::FLOAT:
        case Value::Type::DOUBLE:
            out += indent + "<real>";
            appendReal(v.getType() == Value::Type::FLOAT ? static_cast<double>(v.asFloat()) : v.asDouble(), out);
            out += "</real>\n";
            return;
        case Value::Type::STRING:
            out += indent + "<string>";
            escapeXml(v.asString(), out);
            out += "</string>\n";
            return;
        case Value::Type::VECTOR:
            if (v.asValueVector().empty()) {
                out += indent + "<array/>\n";
                return;
            }
            out += indent + "<array>\n";
            for (const auto& item : v.asValueVector()) appendXml(item, depth + 1, out);
            out += indent + "</array>\n";
            return;
        case Value::Type::MAP: {
            if (v.asValueMap().empty()) {
                out += indent + "<dict/>\n";
                return;
            }
            // Sorted keys give stable files.
            std::vector<const std::pair<const std::string, Value>*> items;
            // Entries with a null value are dropped together with their key; since a null writes
            // nothing, the key would otherwise stand without a value and break the pairing in
            // <dict>.
            for (const auto& kv : v.asValueMap())
                if (!kv.second.isNull()) items.push_back(&kv);
            std::sort(items.begin(), items.end(), [](auto* a, auto* b) { return a->first < b->first; });
            out += indent + "<dict>\n";
            for (const auto* kv : items) {
                out += indent + "\t<key>";
                escapeXml(kv->first, out);
                out += "</key>\n";
                appendXml(kv->second, depth + 1, out);
            }
            out += indent + "</dict>\n";
            return;
        }
    }
}

}  // namespace

// The bytes need no terminating NUL. A null Value comes back for empty, refused and unreadable
// input alike, and the log tells which it was.
Value parsePropertyList(const char* data, std::size_t size, const std::string& source) {
    if (!data || size == 0) {
        log("PropertyList: '%s' is empty", source.c_str());
        return {};
    }
    std::string why;
    // Six characters choose the form, while the binary check wants the full "bplist00". Another
    // version number is therefore refused as a broken binary and not tried as XML.
    const bool binary = size >= 6 && std::memcmp(data, "bplist", 6) == 0;
    // The size test comes first so that an oversized input is not scanned at all. The checks'
    // return values can be ignored because they set `why` whenever they return false.
    if (size > kMaxPropertyListBytes) why = "larger than " + std::to_string(kMaxPropertyListBytes) + " bytes";
    else if (binary) checkBinary(reinterpret_cast<const unsigned char*>(data), size, why);
    else checkXml(data, size, why);
    if (!why.empty()) {
        log("PropertyList: '%s' is damaged (%s); ignored", source.c_str(), why.c_str());
        return {};
    }
    plist_t root = nullptr;
    // The cast keeps the full size only while kMaxPropertyListBytes fits in 32 bits; bear this in
    // mind when raising that limit. Failure shows as a root that is still null.
    plist_from_memory(data, static_cast<uint32_t>(size), &root);
    // Frees the tree on each return below. The Values hold copies of its strings, so the result
    // outlives it.
    PlistPtr owner(root);
    if (!root) {
        log("PropertyList: '%s' is not a readable property list", source.c_str());
        return {};
    }
    Conversion conversion{source, {}};
    Value result;
    if (!conversion.run(root, result)) {
        log("PropertyList: '%s' is damaged (%s); ignored", source.c_str(), conversion.why.c_str());
        return {};
    }
    // One line per skipped element, up to a few: a file of nothing else must not flood the log.
    constexpr std::size_t kSkipLines = 16;
    // The cap applies to each kind separately: 40 dates give 16 lines here, then the total below.
    for (std::size_t i = 0; i < std::min(conversion.skippedDates, kSkipLines); ++i)
        log("PropertyList: skipped a date element in '%s'", source.c_str());
    for (std::size_t i = 0; i < std::min(conversion.skippedData, kSkipLines); ++i)
        log("PropertyList: skipped a data element in '%s'", source.c_str());
    if (conversion.skippedDates + conversion.skippedData > 2 * kSkipLines)
        log("PropertyList: skipped %zu date and %zu data elements in '%s' in all", conversion.skippedDates,
            conversion.skippedData, source.c_str());
    return result;
}

// The size limit is also given to the reader, so that it can apply while the file is being read.
// The path then serves as the source name in messages.
Value readPropertyList(const std::string& path) {
    std::string bytes;
    if (!readFileCapped(path, kMaxPropertyListBytes, bytes, "PropertyList")) return {};
    return parsePropertyList(bytes.data(), bytes.size(), path);
}

std::string propertyListXml(const Value& value) {
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n";
    // A null value becomes an empty dictionary so that the document still has a root element. Read
    // back, it is an empty map and no longer null.
    if (value.isNull()) out += "<dict/>\n";
    else appendXml(value, 0, out);
    out += "</plist>\n";
    return out;
}

// Returns what FileUtils reports for the write. The whole text is built in memory before the file
// is touched.
bool writePropertyList(const std::string& path, const Value& value) {
    return FileUtils::getInstance()->writeStringToFile(propertyListXml(value), path);
}

}  // namespace eng
