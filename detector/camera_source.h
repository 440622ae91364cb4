#pragma once

#include "frame_source.h"

#include <opencv2/videoio.hpp>

// The first webcam that gives a picture, through V4L2.
class CameraSource final : public FrameSource {
public:
    // Throws DetectorError when there is no camera, it is busy or not allowed.
    CameraSource();
    ~CameraSource() override;
    CameraSource(const CameraSource&) = delete;
    CameraSource& operator=(const CameraSource&) = delete;

    cv::Mat next() override;

private:
    cv::VideoCapture _capture;
};
