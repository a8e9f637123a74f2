// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarvenold developers

#pragma once

// The three drill operations behind the answer field's keys.

struct DrillState;
struct Widgets;

// Right/Down: the next graded answer while browsing, otherwise a new random question.
void nextquestion(DrillState &state, const Widgets &w);
// Return/Enter: grades the typed answer against the most recent draw.
void enter(DrillState &state, const Widgets &w);
// Left/Up: the previous graded answer.
void lastquestion(DrillState &state, const Widgets &w);
