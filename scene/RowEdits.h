// What the user changes in the rows of a loaded scene: the three switches and the name the
// list shows. Taken from a store, put back into one, and carried over to a store that holds
// a new load of the same scene.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "scene/SceneStore.h"

namespace trivert {

// The three switches of one object, each 0 or 1.
struct SwitchState {
    int Wrap = 0;
    int UVMap = 0;
    int Add = 1;
    bool operator==(const SwitchState&) const = default;
};

struct RowEdit {
    std::string Name;  // the row's Name
    SwitchState Switches;
    bool operator==(const RowEdit&) const = default;
};

// By object index, for the live objects of a store.
using RowEdits = std::vector<RowEdit>;

// The row of `object` as a load leaves it: the object's own name, Wrap off, UVMap on where
// the file held texture coordinates, Add on.
RowEdit LoadedRowEdit(const SceneStore& store, int object);
RowEdits LoadedRowEdits(const SceneStore& store);

// The rows as they are now, switches as 0 or 1.
RowEdit TakeRowEdit(const SceneStore& store, int object);
RowEdits TakeRowEdits(const SceneStore& store);

// Writes `edit` into the row of `object` (the name cut as CutName cuts it).
void PutRowEdit(SceneStore& store, int object, const RowEdit& edit);

// `text` cut to the 19 bytes a row's Name holds, never inside a UTF-8 character.
std::string CutName(std::string_view text);

// The edits of the objects of `from` (given as `edits`) applied to the objects of `to`, a
// new load of the same scene, matched by the names the file gives them: the k-th object of
// a name in `to` takes what the user changed in the k-th object of that name in `from`. Only
// what differs from the load's value moves over (a switch never touched takes the new
// file's value); objects without a match keep the load's rows. `vanished` names the objects
// of `from` that `to` no longer holds, in index order; `vanishedEdited` tells whether the user
// had changed any of them.
struct CarriedEdits {
    RowEdits edits;  // for the objects of `to`
    std::vector<std::string> vanished;
    bool vanishedEdited = false;
};
CarriedEdits CarryEditsByName(const SceneStore& from, const RowEdits& edits, const SceneStore& to);

}  // namespace trivert
