#pragma once

#include <QAbstractButton>
#include <QUrl>

#include <functional>

// "Feedback, questions, or suggestions", underlined faintly; opens the
// feedback form in the browser.
class FeedbackLink : public QAbstractButton {
    Q_OBJECT
public:
    using OpenLink = std::function<void(const QUrl&)>;

    FeedbackLink(QUrl form, OpenLink open, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QUrl _form;
    OpenLink _open;
};
