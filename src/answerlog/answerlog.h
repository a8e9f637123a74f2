#pragma once

struct DrillState;
struct Widgets;

// "导出": appends the graded answers to the log as one dated block.
void output(DrillState &state, const Widgets &w);
