#include "support/ScopedEnvironment.h"
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);

    // Plug-in instances keep user data under XDG_DATA_HOME and put deleted
    // banks in the home folder's trash; give each test process its own, so
    // parallel runs never share or leave files and never reach the user's.
    const PrivateUserFolders userFolders;
    juce::ScopedJuceInitialiser_GUI juceInit;
    return RUN_ALL_TESTS();
}
