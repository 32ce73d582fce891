/*
 * Turns XML property lists into a tree of engine Values, reporting bad input as an AssetError that
 * names the source. Both parsePlist overloads go through parseDocument, which has pugixml build
 * the node tree, picks the top value element and hands it to readElement; that function calls
 * itself for the contents of dicts and arrays. readPlistDictionary takes the same path from an
 * asset name and accepts only a map at the top.
 */
#include "engine/plist.h"

#include <cmath>
#include <cstring>
#include <optional>
#include <pugixml.hpp>

#include "engine/assets.h"
#include "engine/decode.h"
#include "engine/number_reader.h"

namespace engine {

namespace {

// Deeply nested files would otherwise recurse without bound.
constexpr int kMaxDepth = 64;

Value readElement(const pugi::xml_node& node, const std::string& file, int depth);

// Text that readReal rejects becomes an error quoting it and the element's name, so a normal
// return is a parsed number. Serves real elements and the integer fallback.
double realOf(const pugi::xml_node& node, const std::string& file) {
    std::optional<double> d = readReal(node.child_value());
    if (!d) throw AssetError(file, std::string("bad number '") + node.child_value() + "' in <" + node.name() + ">");
    return *d;
}

Value readElement(const pugi::xml_node& node, const std::string& file, int depth) {
    // The top value has depth 0, so a value at depth 64 still loads and one at depth 65 throws.
    if (depth > kMaxDepth) throw AssetError(file, "property list nested too deeply");
    const char* name = node.name();
    if (std::strcmp(name, "dict") == 0) {
        ValueMap map;
        std::string key;
        // Keys and values alternate as siblings, and this flag says which is due. The key string
        // can't tell, since an empty key is accepted.
        bool haveKey = false;
        for (pugi::xml_node child : node.children()) {
            if (child.type() != pugi::node_element) continue;
            if (std::strcmp(child.name(), "key") == 0) {
                if (haveKey) throw AssetError(file, "<key> " + key + " without a value");
                key = child.child_value();
                haveKey = true;
                continue;
            }
            if (!haveKey) throw AssetError(file, std::string("value <") + child.name() + "> without a <key>");
            // A repeated key replaces the earlier value.
            map[key] = readElement(child, file, depth + 1);
            haveKey = false;
        }
        // Catches a key that ends the dict, which the check inside the loop never sees.
        if (haveKey) throw AssetError(file, "<key> " + key + " without a value");
        return Value(std::move(map));
    }
    if (std::strcmp(name, "array") == 0) {
        ValueVector vec;
        for (pugi::xml_node child : node.children()) {
            if (child.type() != pugi::node_element) continue;
            vec.push_back(readElement(child, file, depth + 1));
        }
        return Value(std::move(vec));
    }
    if (std::strcmp(name, "string") == 0 || std::strcmp(name, "date") == 0)
        return Value(std::string(node.child_value()));
    if (std::strcmp(name, "real") == 0) return Value(realOf(node, file));
    if (std::strcmp(name, "integer") == 0) {
        if (std::optional<int64_t> i = readInteger(node.child_value())) return Value(*i);
        // Some writers put fractions in <integer>; keep them rather than fail. Only a whole
        // number well inside the 64-bit range is converted.
        double d = realOf(node, file);
        // If readInteger turns down 3.0, it ends here as the integer 3, while 2.5 stays a double.
        // The bound keeps the cast defined, as int64_t ends near 9.22e18, and NaN fails it too.
        if (std::fabs(d) < 9e18 && d == std::trunc(d)) return Value(static_cast<int64_t>(d));
        return Value(d);
    }
    if (std::strcmp(name, "true") == 0) return Value(true);
    if (std::strcmp(name, "false") == 0) return Value(false);
    if (std::strcmp(name, "data") == 0) {
        std::vector<uint8_t> bytes = decode::base64(node.child_value(), file);
        // The string may contain zero bytes, so its length matters, not a terminator.
        return Value(std::string(bytes.begin(), bytes.end()));
    }
    throw AssetError(file, std::string("unknown property-list element <") + name + ">");
}

Value parseDocument(const void* data, size_t size, const std::string& file) {
    pugi::xml_document doc;
    pugi::xml_parse_result res = doc.load_buffer(data, size, pugi::parse_default, pugi::encoding_auto);
    if (!res) {
        throw AssetError(file,
                         std::string("malformed XML: ") + res.description() + " at byte " + std::to_string(res.offset));
    }
    pugi::xml_node root = doc.child("plist");
    if (!root) root = doc.document_element();  // a bare <dict> is accepted too
    // With no root element, the null node's name is an empty string, so control falls through to
    // the check after this block.
    if (std::strcmp(root.name(), "plist") == 0) {
        // Only the first element under plist is read; later siblings are ignored.
        pugi::xml_node first;
        for (pugi::xml_node c : root.children()) {
            if (c.type() == pugi::node_element) {
                first = c;
                break;
            }
        }
        if (!first) throw AssetError(file, "empty property list");
        return readElement(first, file, 0);
    }
    if (!root) throw AssetError(file, "not a property list (no root element)");
    return readElement(root, file, 0);
}

}  // namespace

Value parsePlist(const std::string& text, const std::string& nameForErrors) {
    return parseDocument(text.data(), text.size(), nameForErrors);
}

Value parsePlist(const std::vector<unsigned char>& bytes, const std::string& nameForErrors) {
    return parseDocument(bytes.data(), bytes.size(), nameForErrors);
}

ValueMap readPlistDictionary(const std::string& assetName) {
    Value v = parsePlist(Assets::readBytes(assetName), assetName);
    if (v.type() != Value::Type::Map) throw AssetError(assetName, "property list does not hold a dictionary");
    return v.asValueMap();
}

}  // namespace engine
