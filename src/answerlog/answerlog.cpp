// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarvenold developers

#include "answerlog/answerlog.h"

#include "answerlog/logblock.h"
#include "answerlog/logfile.h"
#include "drill/drillstate.h"
#include "window/mylineedit.h"
#include "window/resultbox.h"
#include "window/texts.h"
#include "window/widgets.h"

#include <QLineEdit>
#include <QTextEdit>

void output(DrillState &state, const Widgets &w)
{
    w.jtf2->clear();
    w.jtf3->clear();
    clearBox(w.jtf4);
    setBoxColour(w.jtf4, BoxColour::Black);

    const QByteArray block = encodeLogText(logBlock(state.note, localTimeNow()), logCodec());
    QString problem;
    if (!appendWhole(texts::logFileName, block, &problem)) {
        // The records stay for the next export; the file is as it was.
        insertIntoBox(w.jtf4, texts::logNotWritten);
        return;
    }
    state.exportReset();
    insertIntoBox(w.jtf4, texts::logUpdated);
}
