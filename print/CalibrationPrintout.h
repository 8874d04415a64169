#pragma once

#include "print/MyPrintOut.h"

// The calibration page, printed uncalibrated at real size: two rulers, a cross
// and a normal card's outline with a grid, each with the distance it should
// measure from the paper's edges.
class CalibrationPrintout : public MyPrintOut
{
public:
    CalibrationPrintout();

    bool OnPrintPage(int page) override;
};
