/*
 * Reads single members of a parsed JSON object into plain C++ values and checks their type and
 * range. The free functions look members up and answer with null or empty text when something is
 * absent or of the wrong kind. JsonFields builds on them: its readers go through Find, check the
 * value, and report through Fail, which writes one message with the object, the member and the
 * trouble.
 */
#include "importgltf/JsonFields.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>

namespace trivert::gltf {

namespace {

// A JSON number that is a whole number from 0 to `max`.
bool WholeNumber(const JsonValue& v, double max, double& out) {
    // 3.0 passes as 3, while 3.5 and -1 do not. The range test is written as a negation so that
    // NaN fails it too. `out` changes on success only.
    if (!v.IsNumber()) return false;
    const double d = v.GetDouble();
    if (!(d >= 0.0 && d <= max) || std::floor(d) != d) return false;
    out = d;
    return true;
}

}  // namespace

// The type is tested first because RapidJSON's FindMember may be called on objects only. The
// pointer leads into the document and lives no longer than it.
const JsonValue* Member(const JsonValue& object, const char* name) {
    if (!object.IsObject()) return nullptr;
    const auto it = object.FindMember(name);
    return it == object.MemberEnd() ? nullptr : &it->value;
}

const JsonValue* ExtensionObject(const JsonValue& object, const char* name) {
    const JsonValue* extensions = Member(object, "extensions");
    const JsonValue* extension = extensions ? Member(*extensions, name) : nullptr;
    return extension && extension->IsObject() ? extension : nullptr;
}

// The length is passed along, so a zero character inside the string does not cut it short.
std::string_view Text(const JsonValue& value) {
    return value.IsString() ? std::string_view(value.GetString(), value.GetStringLength()) : std::string_view();
}

// Keeps references to the object and to `error`, so both must outlive the reader.
JsonFields::JsonFields(const JsonValue& object, std::string where, std::string& error)
    : object_(object), where_(std::move(where)), error_(error) {}

// A member whose value is JSON null counts as present, so it fails the type checks instead of
// passing as absent.
const JsonValue* JsonFields::Find(const char* name, bool required) {
    const JsonValue* v = Member(object_, name);
    if (v == nullptr && required) Fail(name, "is missing");
    return v;
}

// Returns false so that callers can report and leave in one statement. A message reads: accessor
// 3: "count" is missing.
bool JsonFields::Fail(const char* name, const char* what) {
    error_ = where_ + ": \"" + name + "\" " + what;
    return false;
}

bool JsonFields::Index(const char* name, int& out, bool required) {
    const JsonValue* v = Find(name, required);
    // When a required member is absent, Find has already written the reason.
    if (v == nullptr) return !required;
    double d = 0.0;
    // The limit keeps the cast to int within range.
    if (!WholeNumber(*v, static_cast<double>(INT_MAX), d)) return Fail(name, "is not an index");
    out = static_cast<int>(d);
    return true;
}

bool JsonFields::Size(const char* name, std::size_t& out, bool required) {
    const JsonValue* v = Find(name, required);
    if (v == nullptr) return !required;
    double d = 0.0;
    // Sizes beyond 2^53 bytes cannot be real; they would not be exact as doubles either.
    if (!WholeNumber(*v, 9007199254740992.0, d)) return Fail(name, "is not a whole number of 0 or more");
    out = static_cast<std::size_t>(d);
    return true;
}

bool JsonFields::String(const char* name, std::string& out, bool required) {
    const JsonValue* v = Find(name, required);
    if (v == nullptr) return !required;
    if (!v->IsString()) return Fail(name, "is not a string");
    out.assign(v->GetString(), v->GetStringLength());
    return true;
}

bool JsonFields::Bool(const char* name, bool& out) {
    const JsonValue* v = Find(name, false);
    if (v == nullptr) return true;
    if (!v->IsBool()) return Fail(name, "is not true or false");
    out = v->GetBool();
    return true;
}

bool JsonFields::Indices(const char* name, std::vector<int>& out) {
    const JsonValue* v = Find(name, false);
    if (v == nullptr) return true;
    if (!v->IsArray()) return Fail(name, "is not a list of indices");
    // The old contents go once the value is known to be a list. A bad item leaves those before it:
    // [4, 1.5] fails with 4 in `out`.
    out.clear();
    out.reserve(v->Size());
    for (const JsonValue& item : v->GetArray()) {
        double d = 0.0;
        if (!WholeNumber(item, static_cast<double>(INT_MAX), d)) return Fail(name, "is not a list of indices");
        out.push_back(static_cast<int>(d));
    }
    return true;
}

// Returns true in all cases, which lets it stand in a chain of && with the readers that can fail.
bool JsonFields::Number(const char* name, double& out) {
    const JsonValue* v = Member(object_, name);
    if (v != nullptr && v->IsNumber()) out = v->GetDouble();
    return true;
}

}  // namespace trivert::gltf
