/*
 * Picks the frame source by what the test setting names: a folder, a single file, or the camera
 * when it is unset.
 */
#include "frame_source.h"

#include "camera_source.h"
#include "detector_error.h"
#include "image_folder_source.h"
#include "test_run.h"
#include "video_file_source.h"

#include <filesystem>

std::unique_ptr<FrameSource> openFrameSource()
{
    const auto frames = testSetting("QUORVEL_DETECTOR_FRAMES");
    if (!frames)
        return std::make_unique<CameraSource>();
    const std::filesystem::path path(*frames);
    // A path that cannot be examined counts as neither kind and ends in the DetectorError below.
    std::error_code error;
    if (std::filesystem::is_directory(path, error))
        return std::make_unique<ImageFolderSource>(path);
    if (std::filesystem::is_regular_file(path, error))
        return std::make_unique<VideoFileSource>(path);
    throw DetectorError("No test frames at " + path.string());
}
