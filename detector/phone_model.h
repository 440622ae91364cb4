#pragma once

#include <opencv2/core.hpp>
#include <opencv2/dnn.hpp>

#include <filesystem>
#include <optional>
#include <ostream>

// A COCO-trained object detector, run through OpenCV's DNN module and asked
// one thing: is there a cell phone in the picture? The user places the model
// beside the detector as one of
//   phone_model.onnx                          YOLOv5 or YOLOv8 export, 640 × 640
//   phone_model.cfg + phone_model.weights     Darknet YOLO (v3, v4, tiny)
//   phone_model.pb (+ phone_model.pbtxt)      TensorFlow SSD (Object Detection API)
class PhoneModel {
public:
    // How the detector's rows are laid out, by the kind of model.
    enum class Layout { yoloWithObjectness, yoloScoresOnly, darknet, ssd };

    // The model in the folder, or none (the reason is written to log).
    static std::optional<PhoneModel> find(const std::filesystem::path& folder, std::ostream& log);

    // Whether some detection of the class "cell phone" is confident enough.
    bool seesPhone(const cv::Mat& frame);

    // COCO's "cell phone": index 67 of the 80 classes YOLO models use, id 77
    // of the 90 ids (background 0) of the TensorFlow Object Detection API.
    static constexpr int yoloPhoneClass = 67;
    static constexpr int ssdPhoneClass = 77;
    static constexpr float confidence = 0.5F;

private:
    PhoneModel(cv::dnn::Net net, cv::Size input, double scale, Layout layout);

    bool _phoneInRows(const cv::Mat& output) const;

    cv::dnn::Net _net;
    cv::Size _input;
    double _scale;
    Layout _layout;
};
