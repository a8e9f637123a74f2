#include "drill/drillstate.h"

#include "window/texts.h"

DrillState::DrillState() : kind(texts::chineseToEnglish) {}

void DrillState::reset()
{
    sto.clear();
    question.clear();
    answer.clear();
    kind = texts::chineseToEnglish;
    note.clear();
    sp = -1;
}

void DrillState::exportReset()
{
    note.clear();
    sp = -1;
}
