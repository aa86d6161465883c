#pragma once
#include <gtest/gtest.h>
#include <functional>
#include <unistd.h>

// Runs body in a forked child process once setUp has made the child what the
// test needs (false: it could not, and the test fails). The fork shares the
// test's state (its temporary folders included) instead of running the test
// again from its start; the child's failures fail the test.
inline void runInForkedChild (const std::function<bool()>& setUp, const std::function<void()>& body)
{
    GTEST_FLAG_SET (death_test_style, "fast");
    EXPECT_EXIT (
        {
            if (! setUp())
                _exit (2);
            body();
            _exit (testing::Test::HasFailure() ? 1 : 0);
        },
        testing::ExitedWithCode (0), "");
}

// File permissions mean nothing to root, and CI machines often run tests as
// root: there the body runs in a forked child process that has become
// "nobody".
inline void runWithoutRootPrivileges (const std::function<void()>& body)
{
    if (geteuid() != 0)
    {
        body();
        return;
    }

    runInForkedChild ([] { return setgid (65534) == 0 && setuid (65534) == 0; }, body);
}
