// Each Windows test program plays in a wine prefix of its own: a copy of the
// prepared one (prepare.sh), under the build directory, with a home folder of
// its own beside it. Every wine program the tests start finds it in the
// environment. When the test program ends, wine's server for the prefix and
// whatever still runs in it are stopped, and the copy is removed.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

class PrivateWinePrefix : public ::testing::Environment {
public:
    void SetUp() override {
        std::error_code error;
        fs::create_directories(ZARKOVANE_WINE_PREFIXES, error);
        std::string pattern = std::string(ZARKOVANE_WINE_PREFIXES) + "/prefix-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr) << "no directory under " << ZARKOVANE_WINE_PREFIXES;
        directory_ = pattern;
        const fs::path prefix = directory_ / "wine-prefix";
        fs::copy(ZARKOVANE_WINE_TEMPLATE, prefix, fs::copy_options::recursive | fs::copy_options::copy_symlinks,
                 error);
        ASSERT_FALSE(error) << "cannot copy the prepared wine prefix " << ZARKOVANE_WINE_TEMPLATE << ": "
                            << error.message() << " (run the windows.prepare test first)";
        fs::create_directories(directory_ / "home", error);
        setenv("WINEPREFIX", prefix.c_str(), 1);
        setenv("HOME", (directory_ / "home").c_str(), 1);
    }

    void TearDown() override {
        if (directory_.empty()) {
            return;
        }
        // Ends the prefix's server and every program still running in it; the
        // status says only whether a server still ran.
        [[maybe_unused]] const int status = std::system("wineserver --kill");
        std::error_code ignored;
        fs::remove_all(directory_, ignored);
    }

private:
    fs::path directory_;
};

const ::testing::Environment* const private_prefix = ::testing::AddGlobalTestEnvironment(new PrivateWinePrefix);

}  // namespace
