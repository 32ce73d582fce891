#pragma once
// Reader of XML property lists (the files of sheet packers and particle editors): dict,
// array, string, real, integer, true, false, data (base64, kept as bytes in a string) and
// date (kept as its text).

#include <string>
#include <vector>

#include "engine/value.h"

namespace engine {

// Parses property-list text; `nameForErrors` names the file in the AssetError thrown for
// malformed XML or an unknown element.
Value parsePlist(const std::string& text, const std::string& nameForErrors);
Value parsePlist(const std::vector<unsigned char>& bytes, const std::string& nameForErrors);
// Reads an asset through engine::Assets. The root element must be a dict: returns its map.
ValueMap readPlistDictionary(const std::string& assetName);

}  // namespace engine
