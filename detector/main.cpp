// The webcam detector: watches the desk through the camera and prints what
// changes, one JSON object per line, for the program that started it. Takes no
// arguments; logs go to standard error.
#include "body_finder.h"
#include "detector_error.h"
#include "event_writer.h"
#include "frame_source.h"
#include "phone_model.h"
#include "stop_signal.h"
#include "watch_loop.h"

#include <opencv2/core.hpp>
#include <opencv2/core/utils/logger.hpp>

#include <filesystem>
#include <iostream>
#include <new>

namespace {

// The folder holding this program, where the user puts the phone model.
std::filesystem::path ownFolder()
{
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::current_path() : self.parent_path();
}

}  // namespace

int main()
{
    stop_signal::install();
    std::ios::sync_with_stdio(false);
    // One thread is plenty for a few small frames a second, and idle worker
    // threads would cost more than they save.
    cv::setNumThreads(0);
    cv::utils::logging::setLogLevel(cv::utils::logging::LOG_LEVEL_ERROR);

    EventWriter out(std::cout);
    try {
        BodyFinder bodies(BodyFinder::installedCascades());
        std::optional<PhoneModel> phone = PhoneModel::find(ownFolder(), std::cerr);
        const auto source = openFrameSource();
        watchDesk(*source, bodies, phone ? &*phone : nullptr, out);
        return 0;
    } catch (const DetectorError& error) {
        out.error(error.what());
    } catch (const cv::Exception& error) {
        std::cerr << "detector: " << error.what() << '\n';
        out.error("Detector failed: " + error.err);
    } catch (const std::bad_alloc&) {
        out.error("Detector ran out of memory");
    }
    return 1;
}
