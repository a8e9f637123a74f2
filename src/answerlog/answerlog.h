// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarvenold developers

#pragma once

struct DrillState;
struct Widgets;

// "导出": appends the graded answers to the log as one dated block.
void output(DrillState &state, const Widgets &w);
