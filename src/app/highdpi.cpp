// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarvenold developers

#include "app/highdpi.h"

#include <QGuiApplication>

void scaleWithTheDesktop()
{
    // The rectangles are pixels of a 96-dpi screen. Unscaled, a desktop at 144 dpi (Xft.dpi)
    // grows the fonts by half and leaves the rectangles as they are, so the captions run
    // under the fields; scaled, Qt keeps the fonts at 96 dpi and multiplies everything by 1.5.
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    // Icons drawn from their larger pictures, not blown up from the small ones.
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    // 125% and 150% as the desktop sets them, not rounded to 100% and 200%.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
}
