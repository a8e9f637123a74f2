// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarvenold developers

#include "window/resultbox.h"

#include <QString>
#include <QTextEdit>

void setBoxColour(QTextEdit *box, BoxColour colour)
{
    box->setStyleSheet(colour == BoxColour::Red ? QStringLiteral("color:red")
                                                : QStringLiteral("color:black"));
}

void clearBox(QTextEdit *box)
{
    box->clear();
}

void insertIntoBox(QTextEdit *box, const QString &message)
{
    // A screen reader is told of the message by QTextEdit itself: it sends a text-inserted
    // event with the message (after a text-removed one when the box was cleared), whether or
    // not the box has the focus.
    box->insertPlainText(message);
}

QString boxText(const QTextEdit *box)
{
    return box->toPlainText();
}
