#include "drill/drilloperations.h"

#include "drill/drillstate.h"
#include "window/widgets.h"

void nextquestion(DrillState &, const Widgets &) {}
void enter(DrillState &, const Widgets &) {}
void lastquestion(DrillState &, const Widgets &) {}
