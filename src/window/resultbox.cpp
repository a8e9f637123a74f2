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
    box->insertPlainText(message);
}

QString boxText(const QTextEdit *box)
{
    return box->toPlainText();
}
