#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    // The machine's network interfaces never decide a test: the device reports no network unless
    // a test says otherwise (a test that means the interfaces sets the setting itself).
    ::setenv("TR_NETWORK_REACHABILITY", "none", /*overwrite=*/0);
    // Nor does the machine's locale: the device speaks English unless a test sets its language.
    ::setenv("TR_LANGUAGE", "en", /*overwrite=*/1);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
