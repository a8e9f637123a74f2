// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarvenold developers

#pragma once

#include <QLineEdit>

// The answer field: a single-line edit whose arrow keys and Return drive the drill.
// It finds the drill's handlers through the main window it sits in.
class MyLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    using QLineEdit::QLineEdit;

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
