#include "support/ScopedEnvironment.h"
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juceInit;

    // Every processor looks for its user banks under the application-data
    // folder (and makes one when there is none), and deleted banks go to the
    // home folder's trash: keep both away from the user's own, one pair of
    // folders per test process.
    const PrivateUserFolders userFolders;
    return RUN_ALL_TESTS();
}
