#pragma once

#include <opencv2/core.hpp>
#include <opencv2/objdetect.hpp>

#include <filesystem>

// Looks for a person in a small greyscale frame: a face from the front, a face
// in profile (either way), or head and shoulders, with the cascades that
// OpenCV's data package installs. Faces are looked for with the fast LBP
// cascades, and what they find is confirmed by the stricter Haar ones in that
// spot only: nearly the precision of Haar at the cost of LBP.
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
    struct FaceView {
        cv::CascadeClassifier fast;
        cv::CascadeClassifier strict;
    };
    static bool _finds(FaceView& view, const cv::Mat& grey);

    FaceView _frontal;
    FaceView _profile;
    cv::CascadeClassifier _upperBody;
};
