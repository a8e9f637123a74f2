// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarvenold developers

#include "app/appidentity.h"
#include "app/highdpi.h"
#include "app/localeencoding.h"
#include "drill/drillstate.h"
#include "window/mainwindow.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // The drill state outlives the application object and the window.
    DrillState state;
    scaleWithTheDesktop();
    QApplication app(argc, argv);
    applyDesktopIdentity();
    useLocaleEncoding();

    MainWindow window(state);
    window.show();
    return app.exec();
}
