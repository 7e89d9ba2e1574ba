#pragma once
// A folder of the running test's own below the process's fresh documents folder.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace testsupport {

// Emptied first, so a test starts clean even when run again by hand.
inline std::filesystem::path freshTestFolder()
{
    const std::filesystem::path dir = std::filesystem::path(std::getenv("VORLUNE_DATA_DIR")) /
                                      testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

} // namespace testsupport
