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
