#include "body_finder.h"

#include "detector_error.h"
#include "frame_judge.h"
#include "test_run.h"

#include <opencv2/core.hpp>

#include <array>
#include <vector>

namespace {

const std::filesystem::path frontalFile = "haarcascades/haarcascade_frontalface_alt2.xml";
const std::filesystem::path profileFile = "lbpcascades/lbpcascade_profileface.xml";
const std::filesystem::path upperBodyFile = "haarcascades/haarcascade_upperbody.xml";

void load(cv::CascadeClassifier& cascade, const std::filesystem::path& folder, const std::filesystem::path& file)
{
    const std::filesystem::path path = folder / file;
    bool loaded = false;
    try {
        loaded = std::filesystem::is_regular_file(path) && cascade.load(path.string());
    } catch (const cv::Exception&) {
        loaded = false;
    }
    if (!loaded)
        throw DetectorError("Face detection data missing: " + path.string() + " (install opencv-data)");
}

// Faces from this size on: someone up to about two metres from the camera.
const cv::Size smallestFace{20, 20};
// Head and shoulders of someone at the desk fill a good part of the picture;
// smaller finds are mostly furniture.
const cv::Size smallestUpperBody{judgedWidth / 3, judgedWidth * 3 / 11};

bool finds(cv::CascadeClassifier& cascade, const cv::Mat& grey, cv::Size smallest, int neighbours)
{
    if (grey.cols < smallest.width || grey.rows < smallest.height)
        return false;
    std::vector<cv::Rect> found;
    cascade.detectMultiScale(grey, found, 1.2, neighbours, 0, smallest);
    return !found.empty();
}

}  // namespace

BodyFinder::BodyFinder(const std::filesystem::path& cascadeFolder)
{
    load(_frontal, cascadeFolder, frontalFile);
    load(_profile, cascadeFolder, profileFile);
    load(_upperBody, cascadeFolder, upperBodyFile);
}

std::filesystem::path BodyFinder::installedCascades()
{
    if (const auto folder = testSetting("QUORVEL_DETECTOR_CASCADES"))
        return *folder;
    const std::array<std::filesystem::path, 3> candidates = {"/usr/share/opencv4", "/usr/local/share/opencv4",
                                                             "/usr/share/opencv"};
    for (const auto& folder : candidates) {
        std::error_code error;
        if (std::filesystem::is_regular_file(folder / frontalFile, error))
            return folder;
    }
    return candidates.front();
}

bool BodyFinder::someoneIn(const cv::Mat& grey)
{
    if (finds(_frontal, grey, smallestFace, 3) || finds(_profile, grey, smallestFace, 3))
        return true;
    // The profile cascade knows faces turned one way only.
    cv::Mat mirrored;
    cv::flip(grey, mirrored, 1);
    return finds(_profile, mirrored, smallestFace, 3) || finds(_upperBody, grey, smallestUpperBody, 4);
}
