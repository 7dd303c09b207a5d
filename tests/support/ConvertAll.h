// The whole conversion of one input, as the fuzz targets and the corpus regression test
// run it: load from memory, then save both files twice in a row with every switch set,
// checking the store's invariants after every step. A library of its own
// (trivert_conversion_check) that the libFuzzer targets (fuzz/) and the GoogleTest runner
// both link.
#pragma once

#include <climits>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "scene/SceneStore.h"

namespace trivert::fuzzing {

// How much work one input may ask of the steps after the load. The fuzz targets set a
// small budget so that no input costs more than a few milliseconds: an input that asks
// for more is still loaded and checked, but not saved. The regression test sets none.
struct WorkBudget {
    long long maxEntries = LLONG_MAX;  // vertices and faces over all objects
};

// What one conversion produced: a digest per save, and the first fault found.
struct ConversionResult {
    std::string problem;      // empty when every check held
    bool overBudget = false;  // loaded and checked only
    int objectCount = 0;
    int materialCount = 0;
    int totalVertices = 0;
    int totalFaces = 0;
    std::vector<std::string> errors;     // error boxes shown by the load
    std::vector<std::uint64_t> digests;  // include, binary, include, binary
    std::vector<std::uint64_t> sizes;
    std::vector<int> savedVertices;  // NumVertex of each object after the saves
};

// Invariants that hold after every load and every save, whatever the input was; empty when
// they hold, else the first one broken.
std::string CheckStore(const SceneStore& store);

// Saves both files twice in a row with the switches as they are, checking each save;
// empty when every check held, else the first fault.
std::string SaveRounds(SceneStore& store, ConversionResult& result);

// Field-by-field comparison of two loaded scenes (floats by their bits); empty when equal,
// else the first difference.
std::string CompareStores(const SceneStore& x, const SceneStore& y);

// The whole conversion of one input, checked on the way:
//  1. the bytes are loaded from memory into a fresh store;
//  2. when `path` names a file holding the same bytes, it is loaded the way the Open
//     command loads it into a second store, and must give the same scene;
//  3. that store is saved twice (both files each time, seams split with every switch set);
//  4. the bytes are loaded again into the saved store, which must then equal the first.
// A scene beyond the budget stops after step 1.
// `first` and `second` are two stores in their initial state.
ConversionResult Convert(std::span<const std::uint8_t> bytes, const std::string& path, const WorkBudget& budget,
                         SceneStore* first, SceneStore* second);
// The same with two stores of its own.
ConversionResult Convert(std::span<const std::uint8_t> bytes, const std::string& path = {},
                         const WorkBudget& budget = {});

}  // namespace trivert::fuzzing
