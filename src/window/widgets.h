// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarvenold developers

#pragma once

// The main window's widgets, by the names the handlers use for them.

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTextEdit;
class MyLineEdit;

struct Widgets
{
    QLabel *jlb1 = nullptr;       // "问题:"
    QLabel *jlb2 = nullptr;       // "回答:"
    QLabel *jlb3 = nullptr;       // "结果:"
    QLabel *jlb4 = nullptr;       // credit line
    QLineEdit *jtf1 = nullptr;    // path of the latest import; never read
    QLineEdit *jtf2 = nullptr;    // question field
    MyLineEdit *jtf3 = nullptr;   // answer field, where the drill keys work
    QTextEdit *jtf4 = nullptr;    // result box: every message and verdict
    QPushButton *jb1 = nullptr;   // "excel文件"
    QPushButton *jb2 = nullptr;   // "导出"
    QPushButton *jb3 = nullptr;   // "清零"
    QRadioButton *btn1 = nullptr; // "汉译英"
    QRadioButton *btn2 = nullptr; // "英译汉"
};
