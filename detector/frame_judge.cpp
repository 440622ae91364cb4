/*
 * Turns one camera frame into FrameFacts. Brightness and the search for a person share one
 * shrunken grey copy, while the phone model gets the frame at full size in three channels.
 */
#include "frame_judge.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>

namespace {

cv::Mat smallGrey(const cv::Mat& frame)
{
    cv::Mat grey;
    if (frame.channels() == 3)
        cv::cvtColor(frame, grey, cv::COLOR_BGR2GRAY);
    else if (frame.channels() == 4)
        cv::cvtColor(frame, grey, cv::COLOR_BGRA2GRAY);
    else
        grey = frame;
    if (grey.depth() != CV_8U)
        grey.convertTo(grey, CV_8U);
    if (grey.cols <= judgedWidth)
        return grey;
    // A 640x480 frame becomes 240x180. The floor of one row keeps a very flat picture from getting
    // height 0, which resize rejects.
    const int height = std::max(1, static_cast<int>(static_cast<long long>(grey.rows) * judgedWidth / grey.cols));
    cv::Mat small;
    cv::resize(grey, small, {judgedWidth, height}, 0, 0, cv::INTER_AREA);
    return small;
}

cv::Mat inColour(const cv::Mat& frame)
{
    cv::Mat colour = frame;
    if (frame.channels() == 1)
        cv::cvtColor(frame, colour, cv::COLOR_GRAY2BGR);
    else if (frame.channels() == 4)
        cv::cvtColor(frame, colour, cv::COLOR_BGRA2BGR);
    return colour;
}

}  // namespace

FrameFacts judgeFrame(const cv::Mat& frame, BodyFinder& bodies, PhoneModel* phone)
{
    const cv::Mat grey = smallGrey(frame);
    FrameFacts facts;
    // Measured before equalizeHist, which spreads the grey levels and would hide how dark the room
    // is.
    facts.meanLuminance = cv::mean(grey)[0];
    cv::Mat levelled;
    cv::equalizeHist(grey, levelled);
    facts.someoneSeen = bodies.someoneIn(levelled);
    if (phone)
        facts.phoneSeen = phone->seesPhone(inColour(frame));
    return facts;
}
