#pragma once
#include <gtest/gtest.h>
#include <functional>
#include <unistd.h>

// File permissions mean nothing to root, and CI machines often run tests as
// root: there the body runs in a forked child process that has become
// "nobody". The fork shares the test's state (its temporary folders
// included) instead of running the test again from its start.
inline void runWithoutRootPrivileges (const std::function<void()>& body)
{
    if (geteuid() != 0)
    {
        body();
        return;
    }

    GTEST_FLAG_SET (death_test_style, "fast");
    EXPECT_EXIT (
        {
            if (setgid (65534) != 0 || setuid (65534) != 0)
                _exit (2);
            body();
            _exit (testing::Test::HasFailure() ? 1 : 0);
        },
        testing::ExitedWithCode (0), "");
}
