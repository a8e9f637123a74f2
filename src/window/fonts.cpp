// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarvenold developers

#include "window/fonts.h"

#include <QFont>
#include <QStringList>

void installFontSubstitutes()
{
    // Each list is tried in order when the Windows family is not installed, and the first
    // installed one wins.
    const QStringList kaiStyle = {QStringLiteral("AR PL UKai CN"),
                                  QStringLiteral("AR PL KaitiM GB"),
                                  QStringLiteral("Noto Serif CJK SC")};
    const QStringList songStyle = {QStringLiteral("AR PL UMing CN"),
                                   QStringLiteral("AR PL SungtiL GB"),
                                   QStringLiteral("Noto Serif CJK SC")};
    // Kai, Kaishu and Xinwei share the Kai-style list, and Noto Serif CJK SC ends both lists as a
    // common serif fallback.
    for (const QString &family : {fonts::kai, fonts::kaishu, fonts::xinwei})
        QFont::insertSubstitutions(family, kaiStyle);
    QFont::insertSubstitutions(fonts::song, songStyle);
}
