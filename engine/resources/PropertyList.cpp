#include "engine/resources/PropertyList.h"

#include <plist/plist.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <vector>

#include "engine/base/Log.h"
#include "engine/resources/FileUtils.h"

namespace eng {
namespace {

struct PlistDeleter {
    void operator()(void* node) const { plist_free(static_cast<plist_t>(node)); }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

Value convert(plist_t node, const std::string& source);

Value convertInteger(plist_t node, const std::string& source) {
    std::uint64_t raw = 0;
    plist_get_uint_val(node, &raw);
    // Integers are stored as 64-bit two's complement; negative values come back wrapped.
    const auto v = static_cast<std::int64_t>(raw);
    if (v > INT_MAX || v < INT_MIN) {
        log("PropertyList: integer %lld in '%s' does not fit 32 bits; clamped", static_cast<long long>(v),
            source.c_str());
        return Value(v > 0 ? INT_MAX : INT_MIN);
    }
    return Value(static_cast<int>(v));
}

Value convert(plist_t node, const std::string& source) {
    switch (plist_get_node_type(node)) {
        case PLIST_DICT: {
            ValueMap map;
            plist_dict_iter it = nullptr;
            plist_dict_new_iter(node, &it);
            for (;;) {
                char* key = nullptr;
                plist_t item = nullptr;
                plist_dict_next_item(node, it, &key, &item);
                if (!item) {
                    free(key);
                    break;
                }
                Value v = convert(item, source);
                if (!v.isNull()) map[key ? key : ""] = std::move(v);
                free(key);
            }
            free(it);
            return Value(std::move(map));
        }
        case PLIST_ARRAY: {
            ValueVector vec;
            const uint32_t n = plist_array_get_size(node);
            vec.reserve(n);
            for (uint32_t i = 0; i < n; ++i) {
                Value v = convert(plist_array_get_item(node, i), source);
                if (!v.isNull()) vec.push_back(std::move(v));
            }
            return Value(std::move(vec));
        }
        case PLIST_STRING: {
            char* s = nullptr;
            plist_get_string_val(node, &s);
            Value v(s ? s : "");
            free(s);
            return v;
        }
        case PLIST_UINT:
            return convertInteger(node, source);
        case PLIST_REAL: {
            double d = 0;
            plist_get_real_val(node, &d);
            return Value(d);
        }
        case PLIST_BOOLEAN: {
            uint8_t b = 0;
            plist_get_bool_val(node, &b);
            return Value(b != 0);
        }
        case PLIST_DATE:
            log("PropertyList: skipped a date element in '%s'", source.c_str());
            return {};
        case PLIST_DATA:
            log("PropertyList: skipped a data element in '%s'", source.c_str());
            return {};
        default:
            log("PropertyList: skipped an element of unsupported kind in '%s'", source.c_str());
            return {};
    }
}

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
    std::snprintf(buf, sizeof buf, "%.17g", d);
    out += buf;
}

void appendXml(const Value& v, int depth, std::string& out) {
    const std::string indent(static_cast<std::size_t>(depth), '\t');
    switch (v.getType()) {
        case Value::Type::NONE:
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

Value parsePropertyList(const char* data, std::size_t size, const std::string& source) {
    if (!data || size == 0) {
        log("PropertyList: '%s' is empty", source.c_str());
        return {};
    }
    if (size > std::numeric_limits<uint32_t>::max()) {
        log("PropertyList: '%s' is too large", source.c_str());
        return {};
    }
    plist_t root = nullptr;
    plist_from_memory(data, static_cast<uint32_t>(size), &root);
    PlistPtr owner(root);
    if (!root) {
        log("PropertyList: '%s' is not a readable property list", source.c_str());
        return {};
    }
    return convert(root, source);
}

Value readPropertyList(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        log("PropertyList: cannot open '%s'", path.c_str());
        return {};
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return parsePropertyList(bytes.data(), bytes.size(), path);
}

std::string propertyListXml(const Value& value) {
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n";
    if (value.isNull()) out += "<dict/>\n";
    else appendXml(value, 0, out);
    out += "</plist>\n";
    return out;
}

bool writePropertyList(const std::string& path, const Value& value) {
    return FileUtils::getInstance()->writeStringToFile(propertyListXml(value), path);
}

}  // namespace eng
