// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarvenold developers

#pragma once

// Who the program is to the desktop: the application id that matches its windows to the
// installed menu entry, and the icon a window shows when it has none of its own.

#include <QIcon>
#include <QString>

// Reverse-DNS id: the name of the desktop entry, the metainfo and the theme icon.
QString applicationId();

// The icon theme's icon of that id, as installed with the program; where the theme has
// none (a prefix outside the desktop's data folders), the same picture built into the
// program.
QIcon applicationIcon();

// Names the application (its X11 class and Wayland app id) and gives it its default
// window icon. Call once, right after the application object is made.
void applyDesktopIdentity();
