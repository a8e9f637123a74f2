// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarvenold developers

#pragma once

#include "window/widgets.h"

#include <QString>
#include <QWidget>

#include <functional>

struct DrillState;

// The one window: fixed-position widgets, no layout manager. It owns its widgets and
// runs the handlers on the drill state it was given.
class MainWindow : public QWidget
{
    Q_OBJECT

public:
    // Asks the learner for a workbook; an empty path means the choice was cancelled.
    using WorkbookChooser = std::function<QString(QWidget *parent)>;

    explicit MainWindow(DrillState &state, QWidget *parent = nullptr);

    const Widgets &widgets() const { return w; }
    DrillState &state() const { return drill; }

    // Tests choose a workbook without a dialog through this.
    void setWorkbookChooser(WorkbookChooser chooser);

    // The handlers of the buttons and of the answer field's keys.
    void selectfile();
    void output();
    void clear();
    void nextquestion();
    void enter();
    void lastquestion();

private:
    void createWidgets();
    void describeForScreenReaders();
    void connectButtons();

    DrillState &drill;
    Widgets w;
    WorkbookChooser chooseWorkbook;
};
