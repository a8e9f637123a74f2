#include "answerlog/answerlog.h"

#include "drill/drillstate.h"
#include "window/widgets.h"

void output(DrillState &, const Widgets &) {}
