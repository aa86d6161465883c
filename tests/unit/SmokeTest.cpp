/*
 * Checks that a default-constructed processor reports the name "Orvi".
 */
#include <gtest/gtest.h>
#include "engine/OrviProcessor.h"

TEST (Smoke, ProcessorHasName) { OrviProcessor p; EXPECT_EQ (p.getName(), "Orvi"); }
