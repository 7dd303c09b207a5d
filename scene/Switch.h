// The three switches of an object row, by name, and the one way to reach a row's field of
// each: the store's ObjectRow and the edits' SwitchState both hold them as the int fields
// Wrap, UVMap and Add.
#pragma once

namespace trivert {

enum class Switch { Wrap, UVMap, Add };

// Every switch, in the order the object list shows them.
inline constexpr Switch ALL_SWITCHES[] = {Switch::Wrap, Switch::UVMap, Switch::Add};

// The field of `fields` (an ObjectRow or a SwitchState, const or not) that holds `which`.
template <class Fields>
constexpr auto& SwitchField(Fields& fields, Switch which) {
    switch (which) {
        case Switch::Wrap: return fields.Wrap;
        case Switch::UVMap: return fields.UVMap;
        case Switch::Add: break;
    }
    return fields.Add;
}

// The switch's name as the object list's column and trivert-cli --list give it: "Wrap",
// "UVMap", "Add".
constexpr const char* SwitchName(Switch which) {
    switch (which) {
        case Switch::Wrap: return "Wrap";
        case Switch::UVMap: return "UVMap";
        case Switch::Add: break;
    }
    return "Add";
}

}  // namespace trivert
