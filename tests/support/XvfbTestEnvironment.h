#pragma once
#include "XvfbServer.h"
#include <gtest/gtest.h>

// The framework connects to the display once, when anything first asks for
// the desktop (many tests do, windows or not): a test binary whose window
// tests share a run with others must start its private X server before the
// first test of that run. Register once per window test suite at static
// initialisation:
//     [[maybe_unused]] static const bool xvfb = startXvfbBeforeSuite ("MyWindowSuite");
class XvfbBeforeSuite : public ::testing::Environment
{
public:
    explicit XvfbBeforeSuite (const char* suiteName) : suite (suiteName) {}

    void SetUp() override
    {
        // Only when the run includes the suite: the filter is applied by now.
        auto* tests = ::testing::UnitTest::GetInstance();
        bool registered = false;
        for (int i = 0; i < tests->total_test_suite_count(); ++i)
            if (auto* s = tests->GetTestSuite (i); suite == s->name())
            {
                registered = true;
                if (s->should_run())
                    XvfbServer::forThisProcess();
            }

        // A suite renamed here but not there would run without its server.
        if (! registered)
            ADD_FAILURE() << "startXvfbBeforeSuite names \"" << suite << "\", which is no test suite of this program";
    }

private:
    std::string suite;
};

inline bool startXvfbBeforeSuite (const char* suiteName)
{
    ::testing::AddGlobalTestEnvironment (new XvfbBeforeSuite (suiteName));
    return true;
}

// For a window test's ASSERT_TRUE: this process's X server runs (started on
// first use), or why it does not.
inline ::testing::AssertionResult privateXServerRuns()
{
    auto& server = XvfbServer::forThisProcess();
    if (server.isRunning())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << server.getError();
}
