// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarvenold developers

#pragma once

#include <QString>

#include <functional>

class QWidget;
struct DrillState;
struct Widgets;

// The modal "open workbook" dialog; returns the chosen path, or an empty one on cancel.
QString chooseWorkbookInDialog(QWidget *parent);

// "excel文件": imports the first sheet of the chosen workbook into the vocabulary.
void selectfile(DrillState &state, const Widgets &w, const std::function<QString()> &choosePath);
