/*
 * Moves what the user changed in the object rows out of a store, back into one, and across to a
 * new load of the scene. A load's values are worked out from the mesh objects and the current
 * values are read from the rows, so a change is whatever differs between the two. Carrying edits
 * over returns new edits and leaves both stores as they are; a caller puts them in place with
 * PutRowEdit, the one function here that writes to a store.
 */
#include "scene/RowEdits.h"

#include <map>

#include "scene/StoreQueries.h"
#include "scene/Switch.h"

namespace trivert {

namespace {

int Bit(int value) {
    return value != 0 ? 1 : 0;
}

// `edited` where it differs from `loaded`, else `fresh`.
int Carried(int edited, int loaded, int fresh) {
    return edited != loaded ? edited : fresh;
}

}  // namespace

RowEdit LoadedRowEdit(const SceneStore& store, int object) {
    const MeshObject& mesh = store.Objects[object];
    // The switches stand in SwitchState's order: Wrap, UVMap, Add. They must agree with what
    // FillRowsAndTotals puts in a row, or rows nobody touched would count as edited.
    return {std::string(TextView(mesh.Name)), {0, Bit(mesh.HasTexVerts), 1}};
}

RowEdits LoadedRowEdits(const SceneStore& store) {
    RowEdits edits;
    for (int i = 0; i < LiveObjectCount(store); ++i) edits.push_back(LoadedRowEdit(store, i));
    return edits;
}

RowEdit TakeRowEdit(const SceneStore& store, int object) {
    const ObjectRow& row = store.Rows[object];
    RowEdit edit{std::string(TextView(row.Name)), {}};
    for (const Switch which : ALL_SWITCHES) SwitchField(edit.Switches, which) = Bit(SwitchField(row, which));
    return edit;
}

RowEdits TakeRowEdits(const SceneStore& store) {
    RowEdits edits;
    for (int i = 0; i < LiveObjectCount(store); ++i) edits.push_back(TakeRowEdit(store, i));
    return edits;
}

void PutRowEdit(SceneStore& store, int object, const RowEdit& edit) {
    ObjectRow& row = store.Rows[object];
    // CutName goes first because CopyText cuts at a byte count and could split a character.
    CopyText(row.Name, CutName(edit.Name));
    for (const Switch which : ALL_SWITCHES) SwitchField(row, which) = Bit(SwitchField(edit.Switches, which));
}

std::string CutName(std::string_view text) {
    std::size_t n = text.size();
    if (n > NAME_SIZE - 1) {
        // text[n] is the first byte left out. With 18 ASCII bytes and then a two-byte character, n
        // starts at 19 on the second half of that character and steps back to 18, which drops it
        // whole.
        n = NAME_SIZE - 1;
        // Step back over continuation bytes so that no character is cut in half.
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    }
    return std::string(text.substr(0, n));
}

CarriedEdits CarryEditsByName(const SceneStore& from, const RowEdits& edits, const SceneStore& to) {
    // The objects of `from` by name, in index order.
    std::map<std::string_view, std::vector<int>> byName;
    // `edits` may be shorter than the object list; objects beyond its end take no part in the
    // matching or in `vanished`.
    const int before = std::min<int>(LiveObjectCount(from), static_cast<int>(edits.size()));
    for (int i = 0; i < before; ++i) byName[TextView(from.Objects[i].Name)].push_back(i);

    CarriedEdits carried;
    std::vector<bool> matched(static_cast<std::size_t>(before), false);
    std::map<std::string_view, std::size_t> seen;
    for (int j = 0; j < LiveObjectCount(to); ++j) {
        RowEdit fresh = LoadedRowEdit(to, j);
        const std::string_view name = TextView(to.Objects[j].Name);
        const auto found = byName.find(name);
        // k counts the earlier objects of this name in `to`. If `from` has two objects of the name
        // and `to` has three, the third gets k = 2, finds no partner and keeps its loaded row.
        const std::size_t k = seen[name]++;
        if (found != byName.end() && k < found->second.size()) {
            const int i = found->second[k];
            matched[static_cast<std::size_t>(i)] = true;
            const RowEdit old = LoadedRowEdit(from, i);
            const RowEdit& edit = edits[static_cast<std::size_t>(i)];
            if (edit.Name != old.Name) fresh.Name = edit.Name;
            for (const Switch which : ALL_SWITCHES) {
                int& value = SwitchField(fresh.Switches, which);
                // The comparison is with the old load, not the new one. UVMap loaded as 1 and set
                // to 0 stays 0, while an untouched UVMap of 0 becomes 1 when the new file brings
                // texture coordinates.
                value = Carried(SwitchField(edit.Switches, which), SwitchField(old.Switches, which), value);
            }
        }
        carried.edits.push_back(std::move(fresh));
    }
    for (int i = 0; i < before; ++i) {
        if (matched[static_cast<std::size_t>(i)]) continue;
        carried.vanished.emplace_back(TextView(from.Objects[i].Name));
        if (edits[static_cast<std::size_t>(i)] != LoadedRowEdit(from, i)) carried.vanishedEdited = true;
    }
    return carried;
}

}  // namespace trivert
