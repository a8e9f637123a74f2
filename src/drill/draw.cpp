// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarvenold developers

#include "drill/draw.h"

#include <QRandomGenerator>

QRandomGenerator &drawGenerator()
{
    // Seeded on the first call only; every later draw, and the tests' reseeding, use this one
    // generator.
    static QRandomGenerator generator(QRandomGenerator::system()->generate());
    return generator;
}

int drawIndex(int count)
{
    return int(drawGenerator().bounded(quint32(count)));
}
