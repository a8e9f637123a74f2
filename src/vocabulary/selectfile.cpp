#include "vocabulary/selectfile.h"

#include "drill/drillstate.h"
#include "window/texts.h"
#include "window/widgets.h"

#include <QFileDialog>

QString chooseWorkbookInDialog(QWidget *parent)
{
    return QFileDialog::getOpenFileName(parent, texts::importDialogCaption, QStringLiteral("."),
                                        texts::importDialogFilter);
}

void selectfile(DrillState &, const Widgets &, const std::function<QString()> &) {}
