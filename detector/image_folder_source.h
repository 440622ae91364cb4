#pragma once

#include "frame_source.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <vector>

// A folder of pictures shown one a second in name order, as a slide show in
// front of the camera; the last stays. Files that are no picture are skipped
// (the previous picture stays a second longer).
class ImageFolderSource final : public FrameSource {
public:
    static constexpr std::chrono::seconds perImage{1};

    // Throws DetectorError when the folder has no files.
    explicit ImageFolderSource(const std::filesystem::path& folder);

    cv::Mat next() override;

private:
    std::filesystem::path _folder;
    std::vector<std::filesystem::path> _files;
    std::optional<std::chrono::steady_clock::time_point> _start;
    std::optional<std::size_t> _shown;
    cv::Mat _last;
};
