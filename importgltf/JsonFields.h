// The members of one JSON object of a glTF file read into plain values, with a reason naming
// the object and the member when one is not of the type glTF gives it.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// RapidJSON scans strings and white space 16 bytes at a time with SSE2 (every x86-64 has it);
// the reader pads the text it parses for those reads.
#if defined(__SSE2__) && !defined(RAPIDJSON_SSE2)
#define RAPIDJSON_SSE2
#endif
#include <rapidjson/document.h>

namespace trivert::gltf {

using JsonValue = rapidjson::Value;

// The member `name` of `object`; nullptr when `object` is no object or has no such member.
const JsonValue* Member(const JsonValue& object, const char* name);

// The object `name` of the object's "extensions"; nullptr when there is none.
const JsonValue* ExtensionObject(const JsonValue& object, const char* name);

// A string value's text, in place.
std::string_view Text(const JsonValue& value);

// Reads members of `object`, which the messages call `where` ("accessor 3"). Each reader
// leaves its output alone when the member is absent, and returns false (the first reason in
// `error`) when it is present but of another type, or absent but required.
class JsonFields {
public:
    JsonFields(const JsonValue& object, std::string where, std::string& error);

    bool Index(const char* name, int& out, bool required = false);
    bool Size(const char* name, std::size_t& out, bool required = false);
    bool String(const char* name, std::string& out, bool required = false);
    bool Bool(const char* name, bool& out);
    bool Indices(const char* name, std::vector<int>& out);
    // Numbers keep the value they had when the member is not a number (or not an array of
    // `N` numbers): materials and transforms fall back to their defaults.
    bool Number(const char* name, double& out);
    template <std::size_t N>
    bool Numbers(const char* name, std::array<double, N>& out, bool* given = nullptr);

private:
    const JsonValue* Find(const char* name, bool required);
    bool Fail(const char* name, const char* what);

    const JsonValue& object_;
    std::string where_;
    std::string& error_;
};

template <std::size_t N>
bool JsonFields::Numbers(const char* name, std::array<double, N>& out, bool* given) {
    const JsonValue* v = Member(object_, name);
    if (v == nullptr || !v->IsArray() || v->Size() != N) return true;
    for (const JsonValue& item : v->GetArray())
        if (!item.IsNumber()) return true;
    for (rapidjson::SizeType k = 0; k < N; ++k) out[k] = (*v)[k].GetDouble();
    if (given) *given = true;
    return true;
}

}  // namespace trivert::gltf
