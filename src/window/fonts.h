// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarvenold developers

#pragma once

#include <QString>

namespace fonts {

// The window's font families, as Chinese Windows names them.
inline const QString kai = QStringLiteral("楷体");
inline const QString kaishu = QStringLiteral("楷书");
inline const QString song = QStringLiteral("宋体");
inline const QString xinwei = QStringLiteral("华文新魏");

} // namespace fonts

// Lets each family fall back to the closest installed style (Kai or Song) before
// Qt's generic substitution, so the captions keep their brush-written look.
void installFontSubstitutes();
