#include "app/test_control.h"
#include "core/clock.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::ordered_json;

Json ask(const Json& request)
{
    return Json::parse(TestControl::answer(QByteArray::fromStdString(request.dump())).toStdString());
}

// A window with what the whole-program test touches: a button, a field, a label.
struct Form {
    QWidget window;
    QPushButton* button = new QPushButton(QStringLiteral("Lock it in"));
    QLineEdit* field = new QLineEdit;
    QLabel* label = new QLabel(QStringLiteral("25:00"));
    int clicks = 0;
    QString edited;

    Form()
    {
        button->setObjectName(QStringLiteral("lockIn"));
        field->setObjectName(QStringLiteral("what"));
        label->setObjectName(QStringLiteral("clock"));
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(button);
        layout->addWidget(field);
        layout->addWidget(label);
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
        QObject::connect(field, &QLineEdit::textEdited, [this](const QString& text) { edited = text; });
        window.show();
    }
};

} // namespace

TEST(TestControl, PressesTypesAndReadsWhatAPersonWould)
{
    Form form;
    EXPECT_TRUE(ask({{"do", "click"}, {"name", "lockIn"}})["ok"].get<bool>());
    EXPECT_EQ(form.clicks, 1);

    form.field->setText(QStringLiteral("old"));
    EXPECT_TRUE(ask({{"do", "type"}, {"name", "what"}, {"text", "Linear algebra"}})["ok"].get<bool>());
    EXPECT_EQ(form.field->text(), QStringLiteral("Linear algebra"));
    // Typed, not set: the field reports an edit as it does for a person.
    EXPECT_EQ(form.edited, QStringLiteral("Linear algebra"));

    const Json read = ask({{"do", "read"}, {"name", "clock"}});
    EXPECT_EQ(read["text"], "25:00");
    EXPECT_TRUE(read["visible"].get<bool>());
}

namespace {

// A painted control that takes taps anywhere along its width, like the dial.
class TapStrip : public QWidget {
public:
    double tappedAt = -1;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override { tappedAt = event->position().x() / width(); }
};

} // namespace

TEST(TestControl, TapsAPaintedControlWhereItIsTold)
{
    TapStrip strip;
    strip.setObjectName(QStringLiteral("strip"));
    strip.resize(400, 40);
    strip.show();
    for (const double at : {0.0, 0.142857, 1.0}) {
        EXPECT_TRUE(ask({{"do", "click"}, {"name", "strip"}, {"at", at}})["ok"].get<bool>());
        EXPECT_NEAR(strip.tappedAt, at, 0.01);
    }
}

// The window behind and the dialog in front both have a "pause": the one a
// person can reach is the dialog's.
TEST(TestControl, OfTwoWidgetsWithOneNameTheOneInTheDialogInFrontIsPressed)
{
    Form behind;
    behind.button->setObjectName(QStringLiteral("pause"));
    QDialog dialog;
    auto* pause = new QPushButton(QStringLiteral("Pause"), &dialog);
    pause->setObjectName(QStringLiteral("pause"));
    int pauses = 0;
    QObject::connect(pause, &QPushButton::clicked, [&] { ++pauses; });
    dialog.setModal(true);
    dialog.show();
    ASSERT_EQ(QApplication::activeModalWidget(), &dialog);

    EXPECT_TRUE(ask({{"do", "click"}, {"name", "pause"}})["ok"].get<bool>());
    EXPECT_EQ(pauses, 1);
    EXPECT_EQ(behind.clicks, 0);
}

TEST(TestControl, RefusesWhatAPersonCouldNotDo)
{
    Form form;
    form.button->setEnabled(false);
    const struct {
        const char* request;
        const char* error;
    } cases[] = {
        {R"({"do":"click","name":"lockIn"})", "lockIn cannot be used now"},
        {R"({"do":"click","name":"missing"})", "no widget named missing"},
        {R"({"do":"fly"})", "no widget named "},
        {R"({"do":"click","name":"what","x":[)", "not a JSON object"},
        {R"([1,2])", "not a JSON object"},
    };
    for (const auto& c : cases) {
        const Json reply = Json::parse(TestControl::answer(c.request).toStdString());
        EXPECT_FALSE(reply["ok"].get<bool>()) << c.request;
        EXPECT_EQ(reply["error"], c.error) << c.request;
    }
    EXPECT_EQ(form.clicks, 0);
    EXPECT_FALSE(ask({{"do", "read"}, {"name", "missing"}})["exists"].get<bool>());
}

TEST(TestControl, OpensOnlyInATestRunWithASocketNamed)
{
    qunsetenv("QUORVEL_CONTROL_SOCKET");
    EXPECT_EQ(TestControl::openIfAsked(), nullptr);
    const QByteArray marker = qgetenv("QUORVEL_TEST");
    qputenv("QUORVEL_TEST", "false");
    qputenv("QUORVEL_CONTROL_SOCKET", "/tmp/quorvel-control-test-never");
    EXPECT_EQ(TestControl::openIfAsked(), nullptr);
    qputenv("QUORVEL_TEST", marker);
    qunsetenv("QUORVEL_CONTROL_SOCKET");
}

TEST(ScaledClock, RunsFasterFromItsOriginAndReadsOnlyWellFormedSettings)
{
    const qint64 origin = QDateTime::currentMSecsSinceEpoch() - 10'000;
    const auto clock = ScaledClock::parse(QStringLiteral("%1:4").arg(origin));
    ASSERT_TRUE(clock.has_value());
    const qint64 ahead = clock->nowMs() - origin;
    EXPECT_GE(ahead, 40'000);
    EXPECT_LT(ahead, 45'000);
    for (const char* bad : {"", "12", "x:4", "12:y", "12:0.5", "12:1000", "1:2:3"})
        EXPECT_FALSE(ScaledClock::parse(QString::fromLatin1(bad)).has_value()) << bad;
}
