// Every identifier the C include file defines from the scene's names: the material
// constants, the constant each object's Material_ refers to, and the names the exported
// objects' identifiers carry.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "scene/SceneStore.h"

namespace trivert {

struct ObjectName {
    std::string_view stored;  // the object's name as loaded
    bool exported = true;
    std::string_view material = "NULL";  // the object's MaterialName
};

struct IncludeNames {
    // What every name the file defines at file scope starts with: `prefix` as given for the
    // variables, functions and struct tags, `constantPrefix` (the prefix upper-cased) for the
    // "#define" constants. Both empty without a prefix.
    std::string prefix;
    std::string constantPrefix;
    // By material index: "M_" followed by the name, kept as stored where possible.
    // By material index: the constant prefix, "M_" and the name, kept as stored where possible.
    std::vector<std::string> materialConstants;
    // By object index: the name its identifiers carry (<prefix>NumFaces_<name>, ...); the
    // "#define" constant is prefix and name upper-cased. Empty for objects that are not
    // exported.
    std::vector<std::string> objectNames;
    // By object index: the constant its Material_ takes; empty for objects not exported.
    std::vector<std::string> materialReferences;
};

// Picks every name in one pass, so that all of them are valid C and distinct. With a
// `prefix` (a C identifier, or empty), the names are judged as they are written: with the
// prefix in front, the file's own constants NUM_MESHES and M_NULL with the constant prefix.
// - material constants first, in table order: "M_<name>" when that is a C identifier and
//   differs from the file's own constants (NUM_MESHES, M_NULL, TRUE, FALSE, NULL) and from
//   every earlier material constant;
// - an object refers to the constant of the first material of its material name (the
//   binary file's lookup), else to M_NULL;
// - object names in index order: a stored name that is a C identifier, differs from every
//   earlier object's name, and whose constant is taken neither by an earlier object nor by
//   the file's own or the material constants, is kept.
// A name that is not kept has each character outside [A-Za-z0-9_] replaced by '_' and gets
// "_<index>" appended, again and again until it is free.
IncludeNames PickIncludeNames(const std::vector<std::string_view>& materials, const std::vector<ObjectName>& objects,
                              std::string_view prefix = {});

// The same for the objects and materials of `store`, with its IncludePrefix.
IncludeNames PickIncludeNames(const SceneStore& store);

// `name` with each letter a to z in upper case.
std::string UpperCase(std::string_view name);

// Whether `name` is a C identifier: [A-Za-z_][A-Za-z0-9_]*.
bool IsIdentifier(std::string_view name);

}  // namespace trivert
