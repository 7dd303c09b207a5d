// A platform that records what the loader and the writers asked of the user interface.
#pragma once

#include <string>
#include <vector>

#include "scene/Platform.h"

namespace trivert::testing {

class RecordingPlatform : public Platform {
public:
    void ShowErrorBox(const char* text) override { errors.emplace_back(text); }
    void SetWindowTitle(const char* title) override { titles.emplace_back(title); }
    void RebuildObjectList() override { ++rebuilds; }

    std::vector<std::string> errors;
    std::vector<std::string> titles;
    int rebuilds = 0;
};

}  // namespace trivert::testing
