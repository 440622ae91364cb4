// Every dialog rendered in both themes into the build folder, for people to
// look at; the test fails only when a dialog is wider than its own width.
#include "features/dialogs/argue_dialog.h"
#include "features/dialogs/finish_line_check_in.h"
#include "features/dialogs/finish_line_dialog.h"
#include "features/dialogs/pause_reason_dialog.h"
#include "features/dialogs/quit_gate.h"
#include "features/dialogs/unlock_dialog.h"
#include "features/theme/app_theme.h"

#include <QApplication>
#include <QDir>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace std::chrono;

namespace {

struct Picture {
    const char* name;
    int width;
    std::function<QDialog*(QWidget*)> make;
};

const std::vector<Picture>& pictures()
{
    static const std::vector<Picture> all = {
        {"pause", 340, [](QWidget* parent) { return new PauseReasonDialog(parent); }},
        {"finish_line", 340,
         [](QWidget* parent) {
             return new FinishLineDialog({QStringLiteral("Problems 1 to 10 done"), QStringLiteral("Notes re-read")},
                                         parent);
         }},
        {"quit_gate", 380,
         [](QWidget* parent) {
             return new QuitGate(minutes(30), {QStringLiteral("Problems 1 to 10 done")}, QStringLiteral("Chemistry"),
                                 QStringLiteral("the exam is on Friday"), false, parent);
         }},
        {"quit_gate_reason", 380,
         [](QWidget* parent) {
             auto* gate = new QuitGate(minutes(30), {QStringLiteral("Problems 1 to 10 done")}, QStringLiteral("Chemistry"),
                                       QStringLiteral("the exam is on Friday"), false, parent);
             gate->findChild<QPlainTextEdit*>(QStringLiteral("reasonEditor"))
                 ->setPlainText(QString(QStringLiteral("a longer reason ")).repeated(10));
             return gate;
         }},
        {"quit_gate_offer", 380,
         [](QWidget* parent) {
             auto* gate = new QuitGate(minutes(30), {QStringLiteral("Problems 1 to 10 done"), QStringLiteral("Notes")},
                                       QStringLiteral("Chemistry"), QStringLiteral("the exam is on Friday"), false, parent);
             gate->findChild<QPlainTextEdit*>(QStringLiteral("reasonEditor"))
                 ->setPlainText(QString(QStringLiteral("word ")).repeated(25));
             gate->findChild<QPushButton*>(QStringLiteral("thatsTheReason"))->click();
             return gate;
         }},
        {"quit_gate_offer_halved", 380,
         [](QWidget* parent) {
             auto* gate = new QuitGate(minutes(12), {QStringLiteral("Problems 1 to 10 done")}, QStringLiteral("Chemistry"),
                                       QStringLiteral("the exam is on Friday"), true, parent);
             gate->findChild<QPlainTextEdit*>(QStringLiteral("reasonEditor"))
                 ->setPlainText(QString(QStringLiteral("word ")).repeated(25));
             gate->findChild<QPushButton*>(QStringLiteral("thatsTheReason"))->click();
             return gate;
         }},
        {"check_in", 380,
         [](QWidget* parent) {
             return new FinishLineCheckIn({true}, {QStringLiteral("Problems 1 to 10 done"), QStringLiteral("Notes")},
                                          parent);
         }},
        {"argue", 340, [](QWidget* parent) { return new ArgueDialog(QStringLiteral("YouTube"), parent); }},
        {"unlock", 340,
         [](QWidget* parent) {
             return new UnlockDialog(WorkItem(ItemKind::site, QStringLiteral("reddit.com"), QStringLiteral("Reddit")),
                                     2, parent);
         }},
        {"unlock_reason", 340,
         [](QWidget* parent) {
             auto* dialog = new UnlockDialog(
                 WorkItem(ItemKind::site, QStringLiteral("reddit.com"), QStringLiteral("Reddit")), 1, parent);
             dialog->findChild<QPushButton*>(QStringLiteral("itIsTheWork"))->click();
             return dialog;
         }},
        {"unlock_addon_gone", 340,
         [](QWidget* parent) {
             auto* dialog = new UnlockDialog(
                 WorkItem(ItemKind::app, QStringLiteral("firefox-esr"), QStringLiteral("Firefox")), 2, parent);
             dialog->setNote(QStringLiteral("The add-on in Firefox stopped answering, so Quorvel sees only the "
                                            "whole window, not its tabs. Turn the add-on back on, or restart "
                                            "Firefox, to have tabs guarded again."));
             return dialog;
         }},
        {"unlock_long", 340,
         [](QWidget* parent) {
             return new UnlockDialog(WorkItem(ItemKind::app, QStringLiteral("x"),
                                              QStringLiteral("😀 عنوان طويل جدا ") + QString(10000, u'W')),
                                     0, parent);
         }},
    };
    return all;
}

class DialogPictures : public ::testing::TestWithParam<bool> {};

TEST_P(DialogPictures, StayWithinTheirWidth)
{
    const bool dark = GetParam();
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    (dark ? AppTheme::dark() : AppTheme::light()).apply(*app);
    const QString folder = QStringLiteral(QUORVEL_BINARY_DIR "/dialog_pictures");
    QDir().mkpath(folder);
    QWidget host;
    host.resize(560, 720);
    for (const Picture& picture : pictures()) {
        QDialog* dialog = picture.make(&host);
        dialog->show();
        EXPECT_EQ(dialog->width(), picture.width) << picture.name;
        dialog->grab().save(folder + QStringLiteral("/%1_%2.png").arg(picture.name, dark ? "dark" : "light"));
        delete dialog;
    }
}

INSTANTIATE_TEST_SUITE_P(Themes, DialogPictures, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& theme) { return theme.param ? "dark" : "light"; });

} // namespace
