// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarvenold developers

#pragma once

// How the window meets a high-density screen: its fixed rectangles, its fonts and its icons
// grow together by the factor the desktop sets (125%, 150%, 200%, ...).

// Call before the application object is made: Qt reads these settings when it creates its
// screens.
void scaleWithTheDesktop();
