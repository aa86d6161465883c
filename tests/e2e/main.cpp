#include <gtest/gtest.h>
#include <juce_events/juce_events.h>
#include <cstdlib>

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);

    // Plug-in instances keep user data under XDG_DATA_HOME; give each test
    // process its own, so parallel runs never share or leave files.
    const auto dataHome = juce::File::createTempFile ("orvi-e2e-data");
    dataHome.createDirectory();
    setenv ("XDG_DATA_HOME", dataHome.getFullPathName().toRawUTF8(), 1);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juceInit;
        result = RUN_ALL_TESTS();
    }

    dataHome.deleteRecursively();
    return result;
}
