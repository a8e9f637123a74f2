// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarvenold developers

#include "window/mylineedit.h"

#include "window/mainwindow.h"

#include <QKeyEvent>

void MyLineEdit::keyPressEvent(QKeyEvent *event)
{
    // Modifiers are not looked at: Shift+Left browses back just as Left does, and the
    // base class then extends the selection in whatever the field holds afterwards.
    if (auto *mainWindow = qobject_cast<MainWindow *>(window())) {
        switch (event->key()) {
        case Qt::Key_Right:
        case Qt::Key_Down:
            mainWindow->nextquestion();
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            mainWindow->enter();
            break;
        case Qt::Key_Left:
        case Qt::Key_Up:
            mainWindow->lastquestion();
            break;
        default:
            break;
        }
    }
    QLineEdit::keyPressEvent(event);
}
