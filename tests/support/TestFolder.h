// A test fixture with a fresh folder of its own: named by the process and the test, made
// before each test and removed after it, whatever the test left in it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "os/ProcessId.h"

namespace trivert::testing {

class TestFolder : public ::testing::Test {
protected:
    // `prefix` names the kind of test ("trivert_os_").
    explicit TestFolder(std::string prefix) : prefix_(std::move(prefix)) {}
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = std::filesystem::temp_directory_path() / (prefix_ + std::to_string(os::ProcessId()) + "_" + info->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    std::filesystem::path dir;

private:
    std::string prefix_;
};

}  // namespace trivert::testing
