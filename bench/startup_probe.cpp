// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarvenold developers

// tarvenold-startup-probe window|empty: starts like the program does, shows either the
// main window or an empty QWidget, and exits as soon as the window is first exposed.

#include "app/highdpi.h"
#include "drill/drillstate.h"
#include "window/mainwindow.h"

#include <QApplication>
#include <QEvent>
#include <QWindow>

#include <cstring>
#include <memory>

namespace {

// Ends the event loop at the window's first expose event.
class QuitOnExpose : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose && static_cast<QWindow *>(watched)->isExposed())
            QCoreApplication::exit(0);
        return false;
    }
};

} // namespace

int main(int argc, char *argv[])
{
    const bool empty = argc > 1 && std::strcmp(argv[1], "empty") == 0;
    DrillState state;
    scaleWithTheDesktop();
    QApplication app(argc, argv);
    std::unique_ptr<QWidget> window;
    if (empty) {
        window = std::make_unique<QWidget>();
        window->setGeometry(300, 200, 500, 300);
    } else {
        window = std::make_unique<MainWindow>(state);
    }
    QuitOnExpose quitOnExpose;
    window->winId(); // creates the native window, so that its events can be watched
    window->windowHandle()->installEventFilter(&quitOnExpose);
    window->show();
    return app.exec();
}
