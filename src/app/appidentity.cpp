// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarvenold developers

#include "app/appidentity.h"

#include "app/version.h"

#include <QApplication>

// The library's resources are not registered by themselves when it is linked statically.
static void registerIconResources()
{
    Q_INIT_RESOURCE(appicons);
}

namespace {

// The picture of the installed theme icon, in the sizes a window frame and a task bar ask
// for; the 512 px one only matters to software centres.
QIcon builtInIcon()
{
    registerIconResources();
    QIcon icon;
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/%1.png").arg(size), QSize(size, size));
    return icon;
}

} // namespace

QString applicationId()
{
    return QStringLiteral(TARVENOLD_APP_ID);
}

QIcon applicationIcon()
{
    return QIcon::fromTheme(applicationId(), builtInIcon());
}

void applyDesktopIdentity()
{
    // The X11 class is the application name; the desktop entry's StartupWMClass names it too.
    QCoreApplication::setApplicationName(QStringLiteral(TARVENOLD_WM_CLASS));
    QCoreApplication::setApplicationVersion(QStringLiteral(TARVENOLD_VERSION));
    QGuiApplication::setDesktopFileName(applicationId());
    QApplication::setWindowIcon(applicationIcon());
}
