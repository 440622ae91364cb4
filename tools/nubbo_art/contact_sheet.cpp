// Draws every mood of Nubbo, on a light and on a dark ground, into one picture,
// so a reader of the docs sees the figure without running the program.
//   nubbo_contact_sheet <output.png>
#include "features/agent/agent_painter.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>

namespace {

constexpr int columns = 5;
constexpr int figure = 150;
constexpr int cellWidth = 180;
constexpr int cellHeight = 190;
constexpr int titleHeight = 44;
// Rounds up so that a partly filled last row still gets its height: 11 moods in 5 columns would
// give (11 + 4) / 5 = 3 rows.
constexpr int rows = (allAgentMoods.size() + columns - 1) / columns;
constexpr int panelHeight = titleHeight + rows * cellHeight;

// The colours are for the sheet itself; `dark` is what tells AgentPainter which ground it draws
// on.
struct Ground {
    const char* title;
    QColor fill;
    QColor text;
    bool dark;
};

void drawPanel(QPainter& painter, const Ground& ground, int top, const Clock& clock)
{
    painter.fillRect(QRect(0, top, columns * cellWidth, panelHeight), ground.fill);
    painter.setPen(ground.text);
    QFont title = painter.font();
    title.setPixelSize(18);
    title.setWeight(QFont::DemiBold);
    painter.setFont(title);
    painter.drawText(QRect(16, top, columns * cellWidth - 32, titleHeight), Qt::AlignVCenter, ground.title);

    // Starts from the title's font, so the weight has to be set back along with the size.
    QFont label = painter.font();
    label.setPixelSize(14);
    label.setWeight(QFont::Normal);
    painter.setFont(label);
    for (std::size_t i = 0; i < allAgentMoods.size(); ++i) {
        const AgentMood mood = allAgentMoods[i];
        // Cells fill row by row: i = 6 lands in column 1 of row 1, at left 180 and one cellHeight
        // further down.
        const int left = static_cast<int>(i % columns) * cellWidth;
        const int cellTop = top + titleHeight + static_cast<int>(i / columns) * cellHeight;
        // Without the save and restore, each translation would add to the one before and the
        // figures would drift off their cells.
        painter.save();
        painter.translate(left + (cellWidth - figure) / 2, cellTop);
        AgentPainter(mood, ground.dark, clock).paint(painter, QSizeF(figure, figure));
        painter.restore();
        painter.setPen(ground.text);
        painter.drawText(QRect(left, cellTop + figure, cellWidth, cellHeight - figure), Qt::AlignHCenter | Qt::AlignTop,
                         agentMoodName(mood));
    }
}

}  // namespace

int main(int argc, char** argv)
{
    // Comes before the argument check because Qt takes its own options, such as -platform, out of
    // argc and argv. Drawing text needs it too.
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output.png>\n", argv[0]);
        return 2;
    }
    // Out of the holiday season, so the sheet shows the everyday figure.
    const ManualClock clock(QDateTime(QDate(2027, 6, 1), QTime(12, 0)));
    const Ground light{"Light theme", QColor(0xFA, 0xF7, 0xF2), QColor(0x3A, 0x36, 0x32), false};
    const Ground dark{"Dark theme", QColor(0x1E, 0x22, 0x20), QColor(0xD8, 0xDE, 0xD6), true};

    // QImage leaves its pixels uninitialised; the two panels' opaque fills cover the whole sheet
    // between them.
    QImage sheet(columns * cellWidth, 2 * panelHeight, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&sheet);
    painter.setRenderHint(QPainter::TextAntialiasing);
    drawPanel(painter, light, 0, clock);
    drawPanel(painter, dark, panelHeight, clock);
    // Ends painting before the image is saved.
    painter.end();

    // The file extension picks the image format, so an unknown one fails here as well.
    if (!sheet.save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "could not write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
