// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarvenold developers

#include "drill/drillstate.h"

#include "window/texts.h"

// The direction label starts as Chinese to English; reset() restores the same value.
DrillState::DrillState() : kind(texts::chineseToEnglish) {}

void DrillState::reset()
{
    sto.clear();
    question.clear();
    answer.clear();
    kind = texts::chineseToEnglish;
    note.clear();
    // At -1, lastquestion reports no answers yet and nextquestion draws afresh.
    sp = -1;
}

void DrillState::exportReset()
{
    note.clear();
    sp = -1;
}
