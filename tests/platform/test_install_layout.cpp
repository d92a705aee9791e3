// The installed game's asset folder, found from where its program is, on a real folder tree:
// <prefix>/bin/dressup reads <prefix>/share/dressup whatever the prefix (<prefix>/games/dressup
// reads <prefix>/share/games/dressup); a program elsewhere, or a prefix without the game's
// scenes, falls back to the build's folder.

#include "platform/InstallLayout.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

struct LayoutCase {
    const char* name;
    const char* executable;   // below the scratch folder
    const char* scenesFolder; // made below the scratch folder ("" none)
    const char* expected;     // below the scratch folder, or "BUILD"
};

class InstallLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(InstallLayoutTest, FindsTheAssetsFromTheProgram) {
    const LayoutCase& c = GetParam();
    const fs::path root =
        fs::temp_directory_path() / ("dressup-layout-" + std::to_string(::getpid()) + "-" + c.name);
    fs::remove_all(root);
    fs::create_directories((root / c.executable).parent_path());
    std::ofstream(root / c.executable) << "#!/bin/sh\n";
    if (*c.scenesFolder)
        fs::create_directories(root / c.scenesFolder);
    const fs::path build = "/build/assets";
    const fs::path expected = std::string(c.expected) == "BUILD" ? build : root / c.expected;
    EXPECT_EQ(platform::InstallLayout::defaultAssets(root / c.executable, build), expected);
    fs::remove_all(root);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InstallLayoutTest,
    ::testing::Values(
        LayoutCase{"usr", "usr/bin/dressup", "usr/share/dressup/scenes", "usr/share/dressup"},
        LayoutCase{"usrlocal", "usr/local/bin/dressup", "usr/local/share/dressup/scenes",
                   "usr/local/share/dressup"},
        LayoutCase{"home", "home/ann/.local/bin/dressup", "home/ann/.local/share/dressup/scenes",
                   "home/ann/.local/share/dressup"},
        LayoutCase{"debiangames", "usr/games/dressup", "usr/share/games/dressup/scenes",
                   "usr/share/games/dressup"},
        LayoutCase{"gameswithoutgamesshare", "usr/games/dressup", "usr/share/dressup/scenes",
                   "BUILD"},
        LayoutCase{"buildtree", "build/dev/dressup", "build/share/dressup/scenes", "BUILD"},
        LayoutCase{"noscenes", "opt/bin/dressup", "opt/share/dressup/Resources", "BUILD"},
        LayoutCase{"otherprefix", "opt/bin/dressup", "usr/share/dressup/scenes", "BUILD"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(InstallLayout, TheRunningProgramIsThisTest) {
    const fs::path self = platform::InstallLayout::runningExecutable();
    EXPECT_EQ(self.filename(), "platform_tests");
    EXPECT_TRUE(fs::is_regular_file(self));
}

} // namespace
