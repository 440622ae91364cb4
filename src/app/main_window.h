#pragma once

#include <QMainWindow>

#include <functional>

// The program's single window. Closing it never ends the program by itself:
// the close button raises a close request that the root state decides on.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr QSize defaultSize{560, 720};
    static constexpr QSize minimumSizeHint_{480, 620};

    explicit MainWindow(QWidget* parent = nullptr);

    void setCloseHandler(std::function<void()> handler) { _onCloseRequested = std::move(handler); }
    // Leaves full screen, maximised and minimised states, sizes, centres and shows.
    void showCentred();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    std::function<void()> _onCloseRequested;
};
