// The webcam card says what cannot work on this computer under the row it
// concerns, and only while the webcam monitor is switched on.
#include "features/setup/camera_card.h"
#include "features/theme/app_theme.h"
#include "features/widgets/toggle_switch.h"

#include "data/settings.h"
#include "support/find_child.h"
#include "support/screen_world.h"

#include <QApplication>
#include <QDir>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

TEST(CameraCardReadiness, SaysWhatCannotWorkWhileTheWebcamIsOn)
{
    const struct {
        const char* name;
        WebcamReadiness readiness;
        bool noCamera;
        bool noModel;
    } cases[] = {
        {"everything there", {.cameraFound = true}, false, false},
        {"cannot tell", {}, false, false},
        {"no camera", {.cameraFound = false}, true, false},
        {"no phone model",
         {.cameraFound = true, .phoneModelMissingIn = QStringLiteral("/opt/quorvel/detector")},
         false,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScreenWorld world;
        world.services.settings().setCameraEnabled(true);
        CameraCard card(world.services.settings(), c.readiness);
        card.show();
        auto* noCamera = findChildNamed<QLabel>(card, "noCameraNote");
        auto* noModel = findChildNamed<QLabel>(card, "noPhoneModelNote");
        EXPECT_EQ(noCamera->isVisible(), c.noCamera);
        EXPECT_EQ(noModel->isVisible(), c.noModel);
        EXPECT_EQ(noCamera->text(), QStringLiteral("No camera found"));
        if (c.noModel)
            EXPECT_EQ(noModel->accessibleName(),
                      QStringLiteral("Phone detection needs a model file: see How to. Put phone_model.onnx in ") +
                          QDir::toNativeSeparators(QStringLiteral("/opt/quorvel/detector")));
        // Switched off, the webcam has nothing to say.
        findChildNamed<ToggleSwitch>(card, "cameraSwitch")->click();
        EXPECT_FALSE(noCamera->isVisible());
        EXPECT_FALSE(noModel->isVisible());
    }
}

TEST(CameraCardReadiness, ReadsInBothThemes)
{
    // For people to look at: nothing can work, both notes show.
    QDir().mkpath(QStringLiteral(QUORVEL_BINARY_DIR "/card_pictures"));
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    ScreenWorld world;
    world.services.settings().setCameraEnabled(true);
    for (const bool dark : {false, true}) {
        (dark ? AppTheme::dark() : AppTheme::light()).apply(*app);
        QWidget page;
        page.setObjectName(QStringLiteral("rootView"));
        page.setAttribute(Qt::WA_StyledBackground);
        auto* card = new CameraCard(
            world.services.settings(),
            {.cameraFound = false, .phoneModelMissingIn = QStringLiteral("/usr/lib/quorvel/detector")}, &page);
        card->setFixedWidth(512);
        card->adjustSize();
        page.resize(card->size());
        page.show();
        const QImage picture = page.grab().toImage();
        picture.save(QStringLiteral(QUORVEL_BINARY_DIR "/card_pictures/camera_card_nothing_works_%1.png")
                         .arg(dark ? "dark" : "light"));
        EXPECT_EQ(picture.width(), 512);
    }
}

} // namespace
