#pragma once

#include <QFrame>

#include <vector>

class QPushButton;
class ThemeFollower;

// Light or dark: as the desktop prefers, or always one of them. The choice
// is kept and takes effect at once.
class ThemeChoice : public QFrame {
    Q_OBJECT
  public:
    explicit ThemeChoice(ThemeFollower& follower, QWidget* parent = nullptr);

  private:
    ThemeFollower& _follower;
    std::vector<QPushButton*> _choices;
};
