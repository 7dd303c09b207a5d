// Loading helpers shared by the tests.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "import3ds/Load3ds.h"
#include "scene/SceneStore.h"
#include "support/Build3ds.h"
#include "support/TestPlatform.h"

namespace trivert::testing {

inline std::string TestDataPath(const std::string& relative) {
    return std::string(TRIVERT_TESTDATA_DIR) + "/" + relative;
}

// Loads bytes into `store` and returns what the platform was asked.
inline RecordingPlatform LoadBytes(SceneStore& store, const build3ds::Bytes& bytes) {
    RecordingPlatform platform;
    Load3dsFromMemory(store, platform, bytes);
    return platform;
}

inline std::unique_ptr<SceneStore> LoadedStore(const build3ds::Bytes& bytes) {
    auto store = std::make_unique<SceneStore>();
    LoadBytes(*store, bytes);
    return store;
}

// Loads a file from disk the way the Open command does.
inline RecordingPlatform LoadPath(SceneStore& store, const std::string& path) {
    RecordingPlatform platform;
    StorePath(store.LoadedFileName, path);
    Load3dsFile(store, platform);
    return platform;
}

}  // namespace trivert::testing
