#include <gtest/gtest.h>

// The concurrency tests need no message thread: the collection only uses
// juce_core.
int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
