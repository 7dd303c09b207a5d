// Loading helpers shared by the tests.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "import3ds/Load3ds.h"
#include "scene/SceneStore.h"
#include "support/Build3ds.h"
#include "support/ResultLog.h"

namespace trivert::testing {

inline std::string TestDataPath(const std::string& relative) {
    return std::string(TRIVERT_TESTDATA_DIR) + "/" + relative;
}

// Loads bytes into `store` and reports how the load ended.
inline LoadReport LoadBytes(SceneStore& store, const build3ds::Bytes& bytes) {
    return LoadReport(Load3dsFromMemory(store, bytes));
}

inline std::unique_ptr<SceneStore> LoadedStore(const build3ds::Bytes& bytes) {
    auto store = std::make_unique<SceneStore>();
    (void)LoadBytes(*store, bytes);
    return store;
}

// Loads a file from disk the way the Open command does.
inline LoadReport LoadPath(SceneStore& store, const std::string& path) {
    return LoadReport(Load3dsFile(store, path));
}

}  // namespace trivert::testing
