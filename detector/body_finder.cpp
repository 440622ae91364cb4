/*
 * Decides whether a person is in a grey frame by running cascades from cheap to costly and
 * stopping at the first that convinces. A face needs two finds: the fast cascade proposes a spot,
 * then the strict one must agree inside a crop around it. The upper body cascade has no such
 * second opinion and asks for more overlapping hits instead. All five cascades are loaded in the
 * constructor, which throws if one is missing, so someoneIn never runs with half a set.
 */
#include "body_finder.h"

#include "detector_error.h"
#include "frame_judge.h"
#include "test_run.h"

#include <opencv2/core.hpp>

#include <algorithm>
#include <array>
#include <vector>

namespace {

const std::filesystem::path frontalFile = "lbpcascades/lbpcascade_frontalface.xml";
const std::filesystem::path strictFrontalFile = "haarcascades/haarcascade_frontalface_alt2.xml";
const std::filesystem::path profileFile = "lbpcascades/lbpcascade_profileface.xml";
const std::filesystem::path strictProfileFile = "haarcascades/haarcascade_profileface.xml";
const std::filesystem::path upperBodyFile = "haarcascades/haarcascade_upperbody.xml";

void load(cv::CascadeClassifier& cascade, const std::filesystem::path& folder, const std::filesystem::path& file)
{
    const std::filesystem::path path = folder / file;
    bool loaded = false;
    try {
        // OpenCV may refuse a file by returning false or by throwing; both end in the same
        // DetectorError, which names the full path.
        loaded = std::filesystem::is_regular_file(path) && cascade.load(path.string());
    } catch (const cv::Exception&) {
        loaded = false;
    }
    if (!loaded)
        throw DetectorError("Face detection data missing: " + path.string() + " (install opencv-data)");
}

// Faces from this size on: someone up to about a metre and a half from the camera.
const cv::Size smallestFace{20, 20};
// Head and shoulders of someone at the desk fill a good part of the picture;
// smaller finds are mostly furniture.
const cv::Size smallestUpperBody{judgedWidth / 3, judgedWidth * 3 / 11};

// The cascade is not run on a picture smaller than the smallest find in either direction; the
// result is then empty. More neighbours means more overlapping hits are needed before a find
// counts.
std::vector<cv::Rect> find(cv::CascadeClassifier& cascade, const cv::Mat& grey, cv::Size smallest, int neighbours)
{
    std::vector<cv::Rect> found;
    if (grey.cols >= smallest.width && grey.rows >= smallest.height)
        cascade.detectMultiScale(grey, found, 1.2, neighbours, 0, smallest);
    return found;
}

// The spot around a find, with room for the strict cascade's own window.
cv::Rect around(const cv::Rect& found, const cv::Size& frame)
{
    // A 30x30 find at (5, 5) gets a margin of 10 and becomes 50x50 at (-5, -5); the intersection
    // with the frame cuts that to 45x45 at (0, 0). Without the cut, cropping at the frame's edge
    // would throw.
    const int margin = std::max(found.width, found.height) / 3;
    return cv::Rect(found.x - margin, found.y - margin, found.width + 2 * margin, found.height + 2 * margin) &
           cv::Rect({}, frame);
}

}  // namespace

BodyFinder::BodyFinder(const std::filesystem::path& cascadeFolder)
{
    load(_frontal.fast, cascadeFolder, frontalFile);
    load(_frontal.strict, cascadeFolder, strictFrontalFile);
    load(_profile.fast, cascadeFolder, profileFile);
    load(_profile.strict, cascadeFolder, strictProfileFile);
    load(_upperBody, cascadeFolder, upperBodyFile);
}

std::filesystem::path BodyFinder::installedCascades()
{
    if (const auto folder = testSetting("QUORVEL_DETECTOR_CASCADES"))
        return *folder;
    const std::array<std::filesystem::path, 3> candidates = {"/usr/share/opencv4", "/usr/local/share/opencv4",
                                                             "/usr/share/opencv"};
    for (const auto& folder : candidates) {
        // With an error code, a folder that cannot be read counts as not found and the search goes
        // on.
        std::error_code error;
        if (std::filesystem::is_regular_file(folder / frontalFile, error))
            return folder;
    }
    // Nothing was found, but a path is still returned, so that the constructor fails with a
    // message naming a file the user can look for.
    return candidates.front();
}

bool BodyFinder::someoneIn(const cv::Mat& grey)
{
    if (_finds(_frontal, grey) || _finds(_profile, grey))
        return true;
    // The profile cascades know faces turned one way only.
    cv::Mat mirrored;
    cv::flip(grey, mirrored, 1);
    // The upper body is sought in the unmirrored frame, from 80x65 pixels on (a judgedWidth of 240
    // gives 240 / 3 and 720 / 11).
    return _finds(_profile, mirrored) || !find(_upperBody, grey, smallestUpperBody, 4).empty();
}

bool BodyFinder::_finds(FaceView& view, const cv::Mat& grey)
{
    for (const cv::Rect& found : find(view.fast, grey, smallestFace, 2)) {
        // The two cascades frame a face differently, so the strict one may answer with a somewhat
        // smaller box: for a find 30 wide, from 20 on.
        const cv::Size smallest(found.width * 2 / 3, found.height * 2 / 3);
        if (!find(view.strict, grey(around(found, grey.size())), smallest, 1).empty())
            return true;
    }
    return false;
}
