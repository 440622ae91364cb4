#pragma once

#include <QApplication>
#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

// The window a dialog opens over, shown offscreen, and a way to reach the
// dialog's parts by their object names; on top of another fixture when the
// dialog needs more of the program.
template <typename Base = ::testing::Test> class DialogHostOn : public Base {
  protected:
    void SetUp() override
    {
        Base::SetUp();
        host = std::make_unique<QWidget>();
        host->resize(560, 720);
        host->show();
    }

    // A dialog still open goes with its window and answers once the event
    // loop runs: that must happen while the test that asked still exists.
    void TearDown() override
    {
        host.reset();
        QApplication::processEvents();
        Base::TearDown();
    }

    // The open dialog of that object name, or nothing.
    template <typename T = QDialog> T* dialog(const QString& name) const
    {
        // A closed dialog lingers hidden until the event loop deletes it.
        for (T* found : host->findChildren<T*>(name))
            if (found->isVisible())
                return found;
        return nullptr;
    }

    template <typename T> T* part(QDialog* owner, const QString& name) const
    {
        T* found = owner->findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }

    QPushButton* button(QDialog* owner, const QString& name) const { return part<QPushButton>(owner, name); }

    void click(QDialog* owner, const QString& name) const
    {
        QPushButton* target = button(owner, name);
        ASSERT_TRUE(target);
        QTest::mouseClick(target, Qt::LeftButton);
    }

    // Types into the reason field the way a user does, key by key.
    void type(QDialog* owner, const QString& text) const
    {
        auto* editor = part<QPlainTextEdit>(owner, QStringLiteral("reasonEditor"));
        ASSERT_TRUE(editor);
        QTest::keyClicks(editor, text);
    }

    // Puts a whole text in the reason field at once, as a paste does.
    void paste(QDialog* owner, const QString& text) const
    {
        auto* editor = part<QPlainTextEdit>(owner, QStringLiteral("reasonEditor"));
        ASSERT_TRUE(editor);
        editor->setPlainText(text);
    }

    // A click on the window the dialog covers, through the window system.
    void clickOutside() const
    {
        QTest::mouseClick(host->windowHandle(), Qt::LeftButton, {}, QPoint(5, 5));
        QApplication::processEvents();
    }

    std::unique_ptr<QWidget> host;
};

using DialogHost = DialogHostOn<>;

inline QString words(int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << QStringLiteral("word%1").arg(i);
    return list.join(u' ');
}
