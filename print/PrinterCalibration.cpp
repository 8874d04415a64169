#include "print/PrinterCalibration.h"

#include <charconv>
#include <cmath>
#include <string>
#include <system_error>
#include <wx/config.h>
#include <wx/intl.h>

namespace
{
bool Within(double value, double low, double high)
{
    return std::isfinite(value) && value >= low && value <= high;
}

// Calibrations are typed to a tenth; arithmetic noise should not show.
double Tenth(double value)
{
    const double rounded = std::round(value * 10) / 10;
    // Rounding -0.04 gives a negative zero, which would show as "-0.0"; it compares equal to 0 and
    // is replaced by the positive one.
    return rounded == 0 ? 0.0 : rounded;
}

wxString PrintersGroup()
{
    return wxString(CalibrationStore::Group) + "/Printers";
}

wxString PrinterGroup(const wxString& printer)
{
    return PrintersGroup() + "/" + PrinterConfigKey(printer);
}

// Numbers are stored with a decimal point whatever the locale, as the file is shared by
// every session: the framework's Write(double), and even its FromCDouble, follow
// LC_NUMERIC and write 1,5 in German. The shortest text that reads back the same.
void WriteNumber(wxConfigBase& config, const wxString& key, double value)
{
    char text[32];
    const std::to_chars_result end = std::to_chars(text, text + sizeof text, value);
    config.Write(key, wxString::FromAscii(text, end.ptr - text));
}

// A point as written; a comma in its place, from a hand edit or an older version run
// under a locale that writes one, reads the same.
bool ReadNumber(const wxConfigBase& config, const wxString& key, double* value)
{
    wxString text;
    if (!config.Read(key, &text))
        return false;
    if (!text.Contains('.') && text.Freq(',') == 1)
        text.Replace(",", ".");
    const std::string ascii = text.ToStdString(wxConvUTF8);
    const char* const last = ascii.data() + ascii.size();
    const std::from_chars_result end = std::from_chars(ascii.data(), last, *value);
    return end.ec == std::errc() && end.ptr == last;
}

// A group with nothing left in it would stay in the file as a bare heading.
void DeleteIfEmpty(wxConfigBase& config, const wxString& group)
{
    if (!config.HasGroup(group))
        return;
    // The counts work on the current path, so the path moves into the group and is put back before
    // anything is deleted; relative keys used elsewhere on this config depend on it.
    const wxString path = config.GetPath();
    config.SetPath(group);
    const bool empty = config.GetNumberOfEntries() == 0 && config.GetNumberOfGroups() == 0;
    config.SetPath(path);
    if (empty)
        config.DeleteGroup(group);
}
} // namespace

bool PrinterCalibration::IsValid() const
{
    return Within(offsetX, -MaxOffset, MaxOffset) && Within(offsetY, -MaxOffset, MaxOffset) &&
           Within(scaleX, MinScale, MaxScale) && Within(scaleY, MinScale, MaxScale);
}

PageMapping Calibrate(const PageMapping& mapping, const PrinterCalibration& c)
{
    PageMapping calibrated = mapping;
    calibrated.scaleX = mapping.scaleX * c.scaleX / 100;
    calibrated.scaleY = mapping.scaleY * c.scaleY / 100;
    // The uncalibrated scale is the context's pixels per point.
    const double pointsPerMM = 72 / 25.4;
    // The uncalibrated scale is used because CalibrateAxis solves for offset + s x, with the
    // offset outside the scale. At 4 pixels per point, 2 mm is 2 * 72 / 25.4 * 4 = 22.68, rounded
    // to 23 pixels.
    calibrated.deviceOriginX += int(std::lround(c.offsetX * pointsPerMM * mapping.scaleX));
    calibrated.deviceOriginY += int(std::lround(c.offsetY * pointsPerMM * mapping.scaleY));
    return calibrated;
}

std::optional<AxisCalibration> CalibrateAxis(const AxisMeasurement& m, wxString* error)
{
    // The caller may pass no error string; on success the string is left untouched.
    auto refuse = [error](const wxString& why) {
        if (error)
            *error = why;
        return std::nullopt;
    };
    // This has to come first: a NaN would pass the comparisons below, as NaN <= 0 is false.
    if (!std::isfinite(m.rulerMeasured) || !std::isfinite(m.crossMeasured) || !std::isfinite(m.rulerExpected) ||
        !std::isfinite(m.crossExpected) || !std::isfinite(m.corner))
        return refuse(_("The measurements must be numbers."));
    if (m.rulerMeasured <= 0)
        return refuse(_("The ruler must measure more than 0 mm."));
    if (m.crossMeasured < 0)
        return refuse(_("The distance to the cross cannot be negative."));
    if (m.rulerExpected <= 0 || m.crossExpected < m.corner)
        return refuse(_("The calibration page's expected distances are not usable."));

    // The printer prints a distance x from the printable corner at k x + d.
    const double k = m.rulerMeasured / m.rulerExpected;
    // Example: a 100 mm ruler measures 98, so k = 0.98. With corner 4, the cross expected at 24
    // and found at 25, d = 21 - 0.98 * 20 = 1.4. That gives scale 102.0 and offset -1.4.
    const double d = (m.crossMeasured - m.corner) - k * (m.crossExpected - m.corner);
    // Calibrated, a point x is sent to offset + s x and lands at k (offset + s x) + d = x.
    AxisCalibration result;
    result.scale = Tenth(100 / k);
    result.offset = Tenth(-d / k);
    // The rounded values are the ones checked, since they are what gets shown and stored: 110.04
    // has become 110.0 and passes.
    if (!Within(result.scale, PrinterCalibration::MinScale, PrinterCalibration::MaxScale))
        return refuse(wxString::Format(_("The ruler measured %.1f mm instead of %.1f mm: that needs a scale "
                                         "of %.1f %%, beyond 90 to 110 %%. Please measure again."),
                                       m.rulerMeasured, m.rulerExpected, result.scale));
    if (!Within(result.offset, -PrinterCalibration::MaxOffset, PrinterCalibration::MaxOffset))
        return refuse(wxString::Format(_("The cross measured %.1f mm instead of %.1f mm: that needs an offset "
                                         "of %.1f mm, beyond -15 to +15 mm. Please measure again."),
                                       m.crossMeasured, m.crossExpected, result.offset));
    return result;
}

wxString PrinterConfigKey(const wxString& printer)
{
    // "Hall 2/A" becomes "Hall%202%2FA"; a bare slash would split the config path. The percent
    // sign is escaped as well, so a name that already looks escaped cannot collide with another.
    const wxScopedCharBuffer utf8 = printer.utf8_str();
    wxString key;
    for (size_t i = 0; i < utf8.length(); ++i)
    {
        const unsigned char c = static_cast<unsigned char>(utf8.data()[i]);
        // As whole names, "." and ".." would be read as steps in a config path.
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '_' || (c == '.' && printer != "." && printer != "..");
        if (plain)
            key += wxUniChar(c);
        else
            key += wxString::Format("%%%02X", c);
    }
    // An empty group name would be the parent group itself.
    return key.empty() ? wxString("%") : key;
}

namespace CalibrationStore
{
PrinterCalibration Load(wxConfigBase& config, const wxString& printer)
{
    const wxString group = PrinterGroup(printer);
    PrinterCalibration c;
    if (!config.HasGroup(group))
        return c;
    PrinterCalibration stored;
    const bool complete =
        ReadNumber(config, group + "/OffsetX", &stored.offsetX) &&
        ReadNumber(config, group + "/OffsetY", &stored.offsetY) &&
        ReadNumber(config, group + "/ScaleX", &stored.scaleX) && ReadNumber(config, group + "/ScaleY", &stored.scaleY);
    // A hand-edited entry out of range is ignored rather than printed with.
    return complete && stored.IsValid() ? stored : c;
}

void Save(wxConfigBase& config, const wxString& printer, const PrinterCalibration& c)
{
    const wxString group = PrinterGroup(printer);
    if (c.IsIdentity() || !c.IsValid())
    {
        config.DeleteGroup(group);
        DeleteIfEmpty(config, PrintersGroup());
        DeleteIfEmpty(config, Group);
    }
    else
    {
        WriteNumber(config, group + "/OffsetX", c.offsetX);
        WriteNumber(config, group + "/OffsetY", c.offsetY);
        WriteNumber(config, group + "/ScaleX", c.scaleX);
        WriteNumber(config, group + "/ScaleY", c.scaleY);
    }
    config.Flush();
}

wxString LastPrinter(wxConfigBase& config)
{
    return config.Read(wxString(Group) + "/LastPrinter", wxString());
}

void SetLastPrinter(wxConfigBase& config, const wxString& printer)
{
    if (printer.empty() || LastPrinter(config) == printer)
        return;
    config.Write(wxString(Group) + "/LastPrinter", printer);
    config.Flush();
}

PaperTenthsMM LastPaper(wxConfigBase& config)
{
    PaperTenthsMM paper{int(config.ReadLong(wxString(Group) + "/LastPaperWidth", 0)),
                        int(config.ReadLong(wxString(Group) + "/LastPaperHeight", 0))};
    // Nothing sensible stored: no paper (a metre is far beyond any printer's).
    if (paper.width <= 0 || paper.height <= 0 || paper.width > 10000 || paper.height > 10000)
        return {};
    return paper;
}

void SetLastPaper(wxConfigBase& config, const PaperTenthsMM& paper)
{
    const PaperTenthsMM last = LastPaper(config);
    if (paper.width <= 0 || paper.height <= 0 || (last.width == paper.width && last.height == paper.height))
        return;
    config.Write(wxString(Group) + "/LastPaperWidth", long(paper.width));
    config.Write(wxString(Group) + "/LastPaperHeight", long(paper.height));
    config.Flush();
}
} // namespace CalibrationStore
