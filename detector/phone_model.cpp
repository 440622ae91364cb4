/*
 * Loads an optional phone detector from one of three model formats and reduces its output to a yes
 * or no. find picks the format by file name and fixes the input size, the pixel scale and the
 * Layout that belong to it; seesPhone runs the network, and _phoneInRows uses the Layout to read
 * each output as rows of candidates. A missing or unloadable model is logged and gives no
 * PhoneModel, so the rest of the detector can run without one.
 */
#include "phone_model.h"

#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

// Darknet models say their input size in the [net] section of the .cfg.
cv::Size darknetInput(const std::filesystem::path& cfg)
{
    std::ifstream in(cfg);
    const std::regex setting(R"(^\s*(width|height)\s*=\s*(\d+)\s*$)");
    int width = 416;
    int height = 416;
    std::string line;
    std::smatch match;
    while (std::getline(in, line)) {
        // Later sections describe layers, so a line such as "[convolutional]" ends the search
        // before any setting there can be taken for the input size.
        if (line.rfind("[", 0) == 0 && line.rfind("[net]", 0) != 0)
            break;  // past the [net] section
        if (!std::regex_match(line, match, setting))
            continue;
        // Five digits at most keep stoi from overflowing: 99999999999 is read as 99999, which the
        // range check below then turns into 416.
        const int value = std::stoi(match[2].str().substr(0, 5));
        (match[1] == "width" ? width : height) = value;
    }
    const auto sane = [](int v) { return v >= 32 && v <= 2048 ? v : 416; };
    return {sane(width), sane(height)};
}

bool isFile(const std::filesystem::path& path)
{
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

}  // namespace

// The order is ONNX, Darknet, TensorFlow, and the first format whose files are present decides. If
// that one fails to load, the others are not tried.
std::optional<PhoneModel> PhoneModel::find(const std::filesystem::path& folder, std::ostream& log)
{
    const auto file = [&](const char* name) { return folder / name; };
    try {
        if (isFile(file("phone_model.onnx"))) {
            cv::dnn::Net net = cv::dnn::readNetFromONNX(file("phone_model.onnx").string());
            // YOLOv8 has four box columns and no objectness; told apart by the output's shape.
            return PhoneModel(std::move(net), {640, 640}, 1.0 / 255, Layout::yoloWithObjectness);
        }
        if (isFile(file("phone_model.cfg")) && isFile(file("phone_model.weights"))) {
            cv::dnn::Net net =
                cv::dnn::readNetFromDarknet(file("phone_model.cfg").string(), file("phone_model.weights").string());
            return PhoneModel(std::move(net), darknetInput(file("phone_model.cfg")), 1.0 / 255, Layout::darknet);
        }
        if (isFile(file("phone_model.pb"))) {
            // The .pbtxt is optional; without it OpenCV gets an empty config name and works from
            // the .pb alone.
            const std::string config = isFile(file("phone_model.pbtxt")) ? file("phone_model.pbtxt").string() : "";
            cv::dnn::Net net = cv::dnn::readNetFromTensorflow(file("phone_model.pb").string(), config);
            return PhoneModel(std::move(net), {300, 300}, 1.0, Layout::ssd);
        }
    } catch (const cv::Exception& error) {
        log << "detector: phone detection off: the phone model in " << folder.string()
            << " could not be loaded: " << error.err << '\n';
        return std::nullopt;
    }
    log << "detector: phone detection off: no phone model (phone_model.onnx, phone_model.cfg + "
           "phone_model.weights, or phone_model.pb) in "
        << folder.string() << '\n';
    return std::nullopt;
}

PhoneModel::PhoneModel(cv::dnn::Net net, cv::Size input, double scale, Layout layout)
    : _net(std::move(net)), _input(input), _scale(scale), _layout(layout)
{
    _net.setPreferableBackend(cv::dnn::DNN_BACKEND_OPENCV);
    _net.setPreferableTarget(cv::dnn::DNN_TARGET_CPU);
}

bool PhoneModel::seesPhone(const cv::Mat& frame)
{
    // The whole frame is stretched to the input size, not cropped, so a phone at the edge is still
    // seen. The true swaps OpenCV's BGR to RGB.
    const cv::Mat blob = cv::dnn::blobFromImage(frame, _scale, _input, cv::Scalar(), true, false);
    _net.setInput(blob);
    std::vector<cv::Mat> outputs;
    // Every unconnected output is fetched, since a network may spread its candidates over several.
    _net.forward(outputs, _net.getUnconnectedOutLayersNames());
    for (const cv::Mat& output : outputs) {
        if (_phoneInRows(output))
            return true;
    }
    return false;
}

bool PhoneModel::_phoneInRows(const cv::Mat& output) const
{
    // An empty output must leave here, or the division by columns below could be by zero.
    if (output.depth() != CV_32F || output.dims < 2 || output.total() == 0)
        return false;
    const int columns = output.size[output.dims - 1];
    // The last dimension holds the values of one candidate and all others are folded into rows:
    // 1x25200x85 becomes 25200 rows of 85. No data is copied.
    cv::Mat rows = output.reshape(1, static_cast<int>(output.total() / columns));

    if (_layout == Layout::ssd) {
        // image id, class id, confidence, box
        if (columns != 7)
            return false;
        for (int r = 0; r < rows.rows; ++r) {
            const float* row = rows.ptr<float>(r);
            if (static_cast<int>(row[1]) == ssdPhoneClass && row[2] >= confidence)
                return true;
        }
        return false;
    }

    Layout layout = _layout;
    // A 1x84x8400 output has fewer rows than columns, so it is turned into 8400 rows of 84;
    // 1x25200x85 stays as it is.
    if (layout == Layout::yoloWithObjectness && output.dims == 3 && output.size[1] < output.size[2]) {
        // YOLOv8: one column per candidate, four box rows then one row per class.
        rows = output.reshape(1, output.size[1]).t();
        layout = Layout::yoloScoresOnly;
    }
    // Class scores start after the four box values, and one column later when there is an
    // objectness.
    const int firstClass = layout == Layout::yoloScoresOnly ? 4 : 5;
    // A model with too few classes has no phone column, and reading it would run past the row.
    if (rows.cols <= firstClass + yoloPhoneClass)
        return false;
    for (int r = 0; r < rows.rows; ++r) {
        const float* row = rows.ptr<float>(r);
        // With objectness still to be applied, a class score of 0.8 and an objectness of 0.5 count
        // as 0.4.
        float score = row[firstClass + yoloPhoneClass];
        // Darknet's output already weighs the class by the objectness; a YOLOv5 export does not.
        if (layout == Layout::yoloWithObjectness)
            score *= row[4];
        if (score >= confidence)
            return true;
    }
    return false;
}
