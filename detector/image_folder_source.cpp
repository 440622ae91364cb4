/*
 * Plays a sorted list of files against the steady clock. Each call to next works out which file is
 * due, decodes it only when that changes, and otherwise returns the picture it kept.
 */
#include "image_folder_source.h"

#include "detector_error.h"

#include <opencv2/imgcodecs.hpp>

#include <algorithm>
#include <iostream>

namespace {

cv::Mat readPicture(const std::filesystem::path& file)
{
    try {
        return cv::imread(file.string(), cv::IMREAD_COLOR);
    } catch (const cv::Exception& error) {
        std::cerr << "detector: " << error.err << '\n';
        return {};
    }
}

}  // namespace

ImageFolderSource::ImageFolderSource(const std::filesystem::path& folder) : _folder(folder)
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.is_regular_file(error))
            _files.push_back(entry.path());
    }
    if (_files.empty())
        throw DetectorError("No pictures in " + folder.string());
    std::sort(_files.begin(), _files.end());
}

cv::Mat ImageFolderSource::next()
{
    const auto now = std::chrono::steady_clock::now();
    // The show starts with the first call, not at construction, so slow start-up work costs no
    // pictures.
    if (!_start)
        _start = now;
    // After 2.5 seconds the index is 2; a late caller skips files rather than delaying the rest.
    const auto index = std::min<std::size_t>(static_cast<std::size_t>((now - *_start) / perImage), _files.size() - 1);
    if (index != _shown) {
        _shown = index;
        cv::Mat picture = readPicture(_files[index]);
        if (picture.empty())
            std::cerr << "detector: skipped " << _files[index].string() << ": not a picture\n";
        else
            _last = picture;
    }
    // Thrown only once the last file is due and no picture has loaded before it.
    if (_last.empty() && index == _files.size() - 1)
        throw DetectorError("No usable pictures in " + _folder.string());
    return _last;
}
