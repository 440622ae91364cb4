#pragma once

#include <QObject>

class MainWindow;
class QLabel;
class ServiceContainer;

// The root of the interface: brings the services into being in their fixed
// order, resumes a live session, and decides what closing the window means.
class QuorvelApp : public QObject {
    Q_OBJECT
public:
    QuorvelApp(ServiceContainer& services, MainWindow& window);
    void start();

private:
    void _onCloseRequested();
    void _showPhase();

    ServiceContainer& _services;
    MainWindow& _window;
    QLabel* _placeholder = nullptr;
};
