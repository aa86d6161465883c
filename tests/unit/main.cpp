#include <gtest/gtest.h>
#include <juce_events/juce_events.h>
#include <cstdlib>
#include <unistd.h>

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juceInit;

    // Every processor looks for its user banks under the application-data
    // folder (and makes one when there is none): keep that away from the
    // user's own folder, one folder per test process.
    const auto dataHome = juce::File::getSpecialLocation (juce::File::tempDirectory)
                              .getChildFile ("orvi-tests-data-" + juce::String ((int) ::getpid()));
    ::setenv ("XDG_DATA_HOME", dataHome.getFullPathName().toRawUTF8(), 1);

    const int result = RUN_ALL_TESTS();
    dataHome.deleteRecursively();
    return result;
}
