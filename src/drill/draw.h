// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarvenold developers

#pragma once

class QRandomGenerator;

// The generator behind every draw, seeded once from the system's entropy source so
// that each run asks in a different order. Tests seed it to make draws repeatable.
QRandomGenerator &drawGenerator();

// An index from 0 to count - 1, every one equally likely, independent of earlier draws.
int drawIndex(int count);
