#pragma once

// A printer's correction of where and how large it prints: an offset and a scale
// per axis, worked out from a measured calibration page and kept per printer in
// the configuration store. Display-free.

#include "print/PageMapping.h"

#include <optional>
#include <wx/string.h>

class wxConfigBase;

struct PrinterCalibration
{
    // Millimetres to move everything right and down on the paper.
    double offsetX = 0;
    double offsetY = 0;
    // Per cent of real size, about the printable area's corner.
    double scaleX = 100;
    double scaleY = 100;

    static constexpr double MaxOffset = 15.0;
    static constexpr double MinScale = 90.0;
    static constexpr double MaxScale = 110.0;

    bool IsIdentity() const { return offsetX == 0 && offsetY == 0 && scaleX == 100 && scaleY == 100; }
    // All four values finite and within the limits above.
    bool IsValid() const;
};

// The mapping with the calibration composed after it: the scale about point 0, 0
// (the printable area's corner), then the offset in the context's own pixels.
PageMapping Calibrate(const PageMapping& mapping, const PrinterCalibration& calibration);

// One axis of a measured calibration page, all in millimetres. The ruler should
// measure rulerExpected; the cross should lie crossExpected from the paper's edge,
// of which corner is the stretch up to the printable area's edge.
struct AxisMeasurement
{
    double rulerExpected = 100;
    double rulerMeasured = 0;
    double crossExpected = 0;
    double crossMeasured = 0;
    double corner = 0;
};

struct AxisCalibration
{
    double offset = 0; // mm
    double scale = 100; // per cent
};

// The offset and scale that put the page printed uncalibrated onto the expected
// marks: the printer is taken to scale by measured/expected about the printable
// area's corner and then shift. Nothing, with *error saying why, for a measurement
// that makes no sense (not a number, zero or negative ruler, negative distance)
// or that needs a correction beyond the dialog's limits.
std::optional<AxisCalibration> CalibrateAxis(const AxisMeasurement& m, wxString* error);

// Where the calibration page puts its marks, in millimetres from the printable
// area's top-left corner. The card is a normal label's at the top-left position.
namespace CalibrationPage
{
constexpr double RulerLength = 100;
constexpr double CrossX = 20;
constexpr double CrossY = 145;
constexpr double CrossArm = 8;
constexpr double RulerX = 30; // the horizontal ruler starts here ...
constexpr double RulerY = 160; // ... at this height
constexpr double VerticalRulerX = 150; // the vertical ruler, from VerticalRulerTop down
constexpr double VerticalRulerTop = 135;
constexpr double CardX = 0;
constexpr double CardY = 72 * 25.4 / 72; // 72 points
constexpr double CardWidth = 288 * 25.4 / 72;
constexpr double CardHeight = 273 * 25.4 / 72;
constexpr double Grid = 10;
} // namespace CalibrationPage

// A printer name as one configuration group name: letters, digits, '-', '_' and
// '.' as they are, every other byte of its UTF-8 form as %XX. Different names
// give different keys; "." and ".." are escaped too.
wxString PrinterConfigKey(const wxString& printer);

// Where calibrations live in the configuration store.
namespace CalibrationStore
{
constexpr const char* Group = "/PrinterCalibration";

// The stored calibration of a printer; the identity when nothing (or nothing
// valid) is stored.
PrinterCalibration Load(wxConfigBase& config, const wxString& printer);
// Stores it; the identity removes the printer's entry, so nothing stored again
// means the uncalibrated output, and the groups it leaves empty.
void Save(wxConfigBase& config, const wxString& printer, const PrinterCalibration& calibration);

// The printer printed to last (empty when none).
wxString LastPrinter(wxConfigBase& config);
void SetLastPrinter(wxConfigBase& config, const wxString& printer);

// The paper printed on last, in tenths of a millimetre as wx's paper table counts
// (0, 0 when none).
struct PaperTenthsMM
{
    int width = 0;
    int height = 0;
};
PaperTenthsMM LastPaper(wxConfigBase& config);
void SetLastPaper(wxConfigBase& config, const PaperTenthsMM& paper);
} // namespace CalibrationStore
