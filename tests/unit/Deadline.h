#pragma once
#include <gtest/gtest.h>
#include <functional>
#include <unistd.h>

// Runs the body in a forked child process that is killed when it has not
// ended within the deadline: code that never ends fails its test instead of
// stopping the whole test program. The fork shares the test's state as it is
// at that moment (its temporary folders and objects included); what the body
// changes stays in the child.
inline void expectEndsWithin (unsigned int seconds, const std::function<void()>& body)
{
    const auto style = GTEST_FLAG_GET (death_test_style);
    GTEST_FLAG_SET (death_test_style, "fast");
    EXPECT_EXIT (
        {
            ::alarm (seconds);
            body();
            ::_exit (testing::Test::HasFailure() ? 1 : 0);
        },
        testing::ExitedWithCode (0), "")
        << "killed by its deadline of " << seconds << " s (SIGALRM), or failed in the child";
    GTEST_FLAG_SET (death_test_style, style);
}
