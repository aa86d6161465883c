#include "support/BankFiles.h"
#include "support/ScopedEnvironment.h"
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

namespace
{
// Each test starts without user banks, as it would in a process of its own
// (ctest runs each so): what one test saved, imported or laid out is never
// what another finds when the whole program runs, in any order.
struct NoUserBanksLeftOver : testing::EmptyTestEventListener
{
    void OnTestStart (const testing::TestInfo&) override { bankfiles::userBankFolder().deleteRecursively(); }
};
} // namespace

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append (new NoUserBanksLeftOver);

    // Plug-in instances keep user data under XDG_DATA_HOME and put deleted
    // banks in the home folder's trash; give each test process its own, so
    // parallel runs never share or leave files and never reach the user's.
    const PrivateUserFolders userFolders;
    juce::ScopedJuceInitialiser_GUI juceInit;
    return RUN_ALL_TESTS();
}
