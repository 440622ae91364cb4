/*
 * Registers one test that skips itself, so the results show that the detector went untested.
 */
#include <gtest/gtest.h>

TEST(Detector, NotBuilt)
{
    GTEST_SKIP() << "the webcam detector was not built here (OpenCV's development packages are missing)";
}
