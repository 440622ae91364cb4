// The watching loop with a camera that stops giving pictures.
#include "watch_loop.h"

#include "detector_error.h"
#include "detector_fixture.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Gives a few pictures, then nothing, as a camera pulled out of its socket.
class FailingCamera final : public FrameSource {
public:
    // The count is how many faces are still to come; 0 makes a camera that gives nothing from the
    // first call.
    explicit FailingCamera(int pictures) : _pictures(pictures) {}
    // The count is tested before it drops: with 3, calls one to three see 3, 2 and 1 and give a
    // face, and the fourth sees 0 and gives an empty Mat, as do the calls after it.
    cv::Mat next() override { return _pictures-- > 0 ? frames::face() : cv::Mat(); }

private:
    int _pictures;
};

}  // namespace

TEST(WatchLoop, ACameraThatStopsGivingPicturesEndsWithAnError)
{
    struct Case {
        int pictures;
        std::string events;
        std::string error;
    };
    // One picture is enough to tell the cases apart: after some, READY has been written before the
    // error, and after none the output stays empty and the error has another text.
    const std::vector<Case> cases = {
        {3, "{\"event\":\"READY\"}\n", "Camera lost"},
        {0, "", "Camera gives no picture"},
    };
    WatchPace pace;
    pace.frame = std::chrono::milliseconds(10);
    pace.noPictureLimit = std::chrono::milliseconds(200);
    BodyFinder bodies(BodyFinder::installedCascades());
    for (const Case& c : cases) {
        FailingCamera camera(c.pictures);
        std::ostringstream out;
        EventWriter writer(out);
        try {
            watchDesk(camera, bodies, nullptr, writer, pace);
            ADD_FAILURE() << "no error after " << c.pictures << " pictures";
        } catch (const DetectorError& error) {
            // Any other exception type passes this handler and fails the test.
            EXPECT_EQ(std::string(error.what()), c.error);
        }
        EXPECT_EQ(out.str(), c.events);
    }
}
