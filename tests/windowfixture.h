// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarvenold developers

#pragma once

// A shown main window on its own drill state, and keys typed where the focus is, as a
// learner would.

#include "drill/drillstate.h"
#include "window/mainwindow.h"
#include "window/mylineedit.h"
#include "window/resultbox.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTextEdit>

#include <memory>

struct WindowFixture
{
    std::unique_ptr<DrillState> state = std::make_unique<DrillState>();
    std::unique_ptr<MainWindow> window = std::make_unique<MainWindow>(*state);
    const Widgets &w = window->widgets();

    bool show()
    {
        window->show();
        return QTest::qWaitForWindowActive(window.get());
    }

    // A key pressed and released on whatever widget has the keyboard focus.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const
    {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    }
    // Latin text is typed key by key; Chinese arrives as an input method commits it.
    void type(const QString &text) const
    {
        QWidget *target = QApplication::focusWidget();
        for (const QChar c : text) {
            if (c.unicode() < 0x80) {
                QTest::keyClick(target, c.toLatin1());
            } else {
                QInputMethodEvent commit;
                commit.setCommitString(QString(c));
                QApplication::sendEvent(target, &commit);
            }
        }
    }
    void eraseAnswer() const
    {
        w.jtf3->selectAll();
        press(Qt::Key_Backspace);
    }

    QString box() const { return boxText(w.jtf4); }
    QString boxStyle() const { return w.jtf4->styleSheet(); }
};
