// "How to" on the real setup screen, wired as the program wires it, opens the
// guide that ships inside the program; nothing on it leads off the machine.
#include "app/screen_outside.h"
#include "features/help/help_window.h"
#include "features/setup/setup_screen.h"
#include "features/theme/app_theme.h"
#include "services/session/focus_session.h"

#include "support/find_child.h"
#include "support/screen_world.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace {

// Whatever would go to another program: a browser, a file manager.
class Outside : public QObject {
    Q_OBJECT
  public:
    Outside()
    {
        for (const QString& scheme : schemes)
            QDesktopServices::setUrlHandler(scheme, this, "open");
    }
    ~Outside() override
    {
        for (const QString& scheme : schemes)
            QDesktopServices::unsetUrlHandler(scheme);
    }
    QList<QUrl> opened;
  public slots:
    void open(const QUrl& address) { opened << address; }

  private:
    const QStringList schemes{QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("file"),
                              QStringLiteral("qrc")};
};

// Every link on the page, and every place a link can lead to.
struct PageLinks {
    QStringList hrefs;
    QStringList names;
};

PageLinks linksOf(const QTextDocument& document)
{
    PageLinks links;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            const QTextCharFormat format = fragment.fragment().charFormat();
            if (!format.anchorHref().isEmpty())
                links.hrefs << format.anchorHref();
            links.names << format.anchorNames();
        }
    return links;
}

class HelpPage : public ::testing::Test {
  protected:
    void TearDown() override
    {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->objectName() == QLatin1String("helpWindow"))
                window->close();
        QApplication::processEvents();
    }

    ScreenWorld world;
    Outside outside;
};

TEST_F(HelpPage, HowToOpensTheGuideThatShipsWithTheProgramAtTheAddOnSteps)
{
    SetupScreen screen(world.context, setupScreenOutside(world.services.focusSession()));
    screen.resize(560, 720);
    screen.show();
    QTest::mouseClick(findChildNamed<QPushButton>(screen, "extrasButton"), Qt::LeftButton);
    QTest::mouseClick(findChildNamed<QPushButton>(screen, "addonHowTo"), Qt::LeftButton);
    QApplication::processEvents();

    EXPECT_TRUE(outside.opened.isEmpty()) << outside.opened.value(0).toString().toStdString();
    HelpWindow* help = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<HelpWindow*>(window); found && found->isVisible())
            help = found;
    ASSERT_TRUE(help);
    EXPECT_TRUE(HelpWindow::isPage(help->source()));
    EXPECT_TRUE(help->toPlainText().contains(QStringLiteral("Load unpacked")));
    EXPECT_TRUE(help->toPlainText().contains(QStringLiteral("Load Temporary Add-on")));
    // At the add-on's section, not the top of the page.
    EXPECT_GT(help->verticalScrollBar()->value(), 0);
}

TEST_F(HelpPage, ItsLinksOnlyMoveWithinThePage)
{
    HelpWindow* help = HelpWindow::open(HelpWindow::page());
    ASSERT_TRUE(help);
    const PageLinks links = linksOf(*help->document());
    ASSERT_FALSE(links.hrefs.isEmpty());
    for (const QString& section : {QStringLiteral("guarded"), QStringLiteral("add-on"), QStringLiteral("desktops")})
        EXPECT_TRUE(links.names.contains(section)) << section.toStdString();
    for (const QString& href : links.hrefs) {
        EXPECT_TRUE(href.startsWith(u'#')) << href.toStdString();
        EXPECT_TRUE(links.names.contains(href.mid(1))) << "leads nowhere: " << href.toStdString();
    }

    // Followed, an inner link moves down the page; one to the web goes nowhere.
    help->verticalScrollBar()->setValue(0);
    emit help->anchorClicked(QUrl(QStringLiteral("#desktops")));
    EXPECT_GT(help->verticalScrollBar()->value(), 0);
    const QUrl before = help->source();
    emit help->anchorClicked(QUrl(QStringLiteral("https://example.org/")));
    emit help->anchorClicked(QUrl(QStringLiteral("file:///etc/passwd")));
    QApplication::processEvents();
    EXPECT_EQ(help->source(), before);
    EXPECT_TRUE(outside.opened.isEmpty());
}

TEST_F(HelpPage, ReadsInBothThemes)
{
    // For people to look at; the page's text must not vanish into its background.
    QDir().mkpath(QStringLiteral(QUORVEL_BINARY_DIR "/help_pictures"));
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    for (const bool dark : {false, true}) {
        (dark ? AppTheme::dark() : AppTheme::light()).apply(*app);
        HelpWindow help;
        help.setSource(HelpWindow::page());
        help.show();
        const QImage picture = help.grab().toImage();
        picture.save(QStringLiteral(QUORVEL_BINARY_DIR "/help_pictures/how_to_%1.png").arg(dark ? "dark" : "light"));
        EXPECT_EQ(help.palette().color(QPalette::Text), AppTheme::current().colors().text);
    }
}

} // namespace

#include "help_window_test.moc"
