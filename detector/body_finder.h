#pragma once

#include <opencv2/core.hpp>
#include <opencv2/objdetect.hpp>

#include <filesystem>

// Looks for a person in a small greyscale frame: a face from the front, a face
// in profile (either way), or head and shoulders, with the cascades that
// OpenCV's data package installs.
class BodyFinder {
public:
    // Throws DetectorError naming what is missing.
    explicit BodyFinder(const std::filesystem::path& cascadeFolder);

    // Where the cascades are installed; a test run may point elsewhere with
    // QUORVEL_DETECTOR_CASCADES.
    static std::filesystem::path installedCascades();

    // The cheapest view comes first; most frames with someone in them end there.
    bool someoneIn(const cv::Mat& grey);

private:
    cv::CascadeClassifier _frontal;
    cv::CascadeClassifier _profile;
    cv::CascadeClassifier _upperBody;
};
