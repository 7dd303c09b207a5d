// The names that the C identifiers of exported objects carry in the C include file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace trivert {

struct ObjectName {
    std::string_view stored;  // the object's name as loaded
    bool exported = true;
};

// For each object, in index order, the name its identifiers carry (NumFaces_<name>, ...);
// the "#define" constant is that name upper-cased. A stored name that is a valid C
// identifier and whose name and constant differ from those of every earlier exported object
// is kept. Any other name has each character outside [A-Za-z0-9_] replaced by '_' and gets
// "_<index>" appended, again and again until neither it nor its constant is taken.
// Objects that are not exported get an empty name and take nothing.
std::vector<std::string> PickIdentifierNames(const std::vector<ObjectName>& objects);

// `name` with each letter a to z in upper case.
std::string UpperCase(std::string_view name);

}  // namespace trivert
