// Saves killed at random moments: the files stay whole and the mod can
// still be deleted.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>

#include "config/ini_files.h"
#include "storage/delete_directory.h"
#include "tests/core/commands_fixture.h"

namespace rookvale::testing {
namespace {

TEST_F(TempFolderTest, SavesKilledAtRandomMomentsLeaveWholeFilesAndTheModStillDeletes) {
    const fs::path mod = root / "mods" / "Plume";
    fs::create_directories(mod);
    ModSettings first, second;
    first.characterName = "Plume";
    second.characterName = std::string(3000, 'x');  // a longer file: more time in the write
    ASSERT_TRUE(saveModFiles(mod, first).ok());
    // Each whole file must equal one of these two; a mixture or a cut-off file matches neither.
    const std::string configs[] = {configIniBytes(first), configIniBytes(second)};

    // A fixed seed repeats the same delays in each run, though where a kill lands still depends on
    // scheduling.
    std::mt19937 random(20261213);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (int round = 0; round < 40 && std::chrono::steady_clock::now() < until; ++round) {
        const pid_t saver = ::fork();
        ASSERT_GE(saver, 0);
        if (saver == 0) {
            // The child saves without end and never returns into the test framework; only the kill
            // stops it.
            for (int i = 0;; ++i) (void)saveModFiles(mod, i % 2 ? first : second);
        }
        ::usleep(std::uniform_int_distribution<useconds_t>(200, 5000)(random));
        ::kill(saver, SIGKILL);
        // Once the child is reaped, nothing can still be writing while the file is read.
        ASSERT_EQ(::waitpid(saver, nullptr, 0), saver);
        const std::string config = read(mod / "config.ini");
        EXPECT_TRUE(config == configs[0] || config == configs[1]) << "round " << round;
    }
    // Killed saves may have left temporaries in the folder, and deleting must cope with those too.
    EXPECT_EQ(deleteDirectory(mod), 0);
    EXPECT_FALSE(fs::exists(mod));
}

}  // namespace
}  // namespace rookvale::testing
