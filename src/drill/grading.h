// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarvenold developers

#pragma once

#include <QString>

// How much of the expected characters a typed answer holds, regardless of order:
// 2m / (length of typed + length of expected), where m counts the code points the two
// texts share as multisets. 1.0 for two empty texts.
double similarityRatio(const QString &typed, const QString &expected);

// Whether a typed answer is right for a question drawn in direction kind: English is
// matched exactly, code point for code point; Chinese passes above 0.9 similarity.
bool isCorrectAnswer(const QString &kind, const QString &typed, const QString &expected);
