/*
 * Carries ProgramSettings between memory and the ini file, in three sections: window layout,
 * options and the last shown device. Load reads key by key and replaces unusable option values, so
 * the code after it can count on the limits enforced there. Save does no such checking: it writes
 * the members as they stand, in a single edit. The two share only the section and key names, so a
 * setting added to one needs the same names and type in the other.
 */
#include "app/program_settings.h"

#include "storage/ini_file.h"

#include <algorithm>

namespace tervane::app {

namespace {

void ReadPlace(const storage::IniFile& file, const char* name, WindowPlace& place)
{
    file.ReadWinPos(kWinInfoSection, name, place.X, place.Y);
}

// MainFormPos becomes the keys MainFormPos.X and MainFormPos.Y. If either coordinate is unset,
// neither is written, so the INT_MIN marker never reaches the file as a position.
void WritePlace(storage::IniChanges& changes, const std::string& name, const WindowPlace& place)
{
    if (!place.HasPosition())
        return;
    changes.WriteInt(kWinInfoSection, name + ".X", place.X);
    changes.WriteInt(kWinInfoSection, name + ".Y", place.Y);
}

} // namespace

// Meant for a fresh object. MainFormShow and the column widths fall back on the member's present
// value, the options on fixed defaults; loading into a used object would keep the old widths but
// reset options whose keys are missing.
void ProgramSettings::Load(const storage::IniFile& file)
{
    ReadPlace(file, "MainFormPos", MainFormPos);
    file.ReadWinSize(kWinInfoSection, "MainFormSize", MainFormSize.Width, MainFormSize.Height);
    MainFormShow = file.ReadBool(kWinInfoSection, "MainFormShow", MainFormShow);
    ColumnNameWidth = file.ReadInt(kWinInfoSection, "ColumnNameWidth", ColumnNameWidth);
    ColumnPathWidth = file.ReadInt(kWinInfoSection, "ColumnPathWidth", ColumnPathWidth);
    ColumnModeWidth = file.ReadInt(kWinInfoSection, "ColumnModeWidth", ColumnModeWidth);
    ColumnStatusWidth = file.ReadInt(kWinInfoSection, "ColumnStatusWidth", ColumnStatusWidth);
    ReadPlace(file, "JobFormPos", JobFormPos);
    ReadPlace(file, "OptionFormPos", OptionFormPos);

    // A zero or negative interval would start a run at every tick.
    IntervalSec = std::max(kMinIntervalSec, file.ReadInt(kOptionSection, "IntervalSec",
                                                         kDefaultIntervalSec));
    ToolBarShow = file.ReadBool(kOptionSection, "ToolBarShow", true);
    CaptionShow = file.ReadBool(kOptionSection, "CaptionShow", true);
    DetailShow = file.ReadBool(kOptionSection, "DetailShow", true);
    DetailStickAt = file.ReadInt(kOptionSection, "DetailStickAt", 0);
    // Only 0 to 4 have a meaning, so a stored 5 or -1 is read as 0, none.
    if (DetailStickAt < 0 || DetailStickAt > 4)
        DetailStickAt = 0;
    PeriodicalCheck = file.ReadBool(kOptionSection, "PeriodicalCheck", true);
    MaxLogLines = file.ReadInt(kOptionSection, "MaxLogLines", 5000);
    AutoStart = file.ReadBool(kOptionSection, "AutoStart", false);
    AutoEnd = file.ReadBool(kOptionSection, "AutoEnd", false);
    AutoStartWait = file.ReadBool(kOptionSection, "AutoStartWait", false);
    // AutoStartWait must be read first, since it decides whether the seconds count. A stored 30
    // with the wait off gives 0, and the next Save then writes 0 unless the value was changed
    // meanwhile; -5 with the wait on is raised to 0.
    WaitSec = AutoStartWait ? std::max(0, file.ReadInt(kOptionSection, "WaitSec", 0)) : 0;
    ProgramVersion = file.ReadInt(kOptionSection, "ProgramVersion", 0);
    ShowBalloonHint = file.ReadBool(kOptionSection, "ShowBalloonHint", true);
    ShowShutDownPanel = file.ReadBool(kOptionSection, "ShowShutDownPanel", true);
    // 0 is a legal value, the guard switched off, so it passes the check below; 150 or -1 becomes
    // 50.
    MassDeleteGuard = file.ReadInt(kOptionSection, "MassDeleteGuard", kDefaultMassDeleteGuard);
    // A damaged value must not turn the guard off.
    if (MassDeleteGuard < 0 || MassDeleteGuard > 100)
        MassDeleteGuard = kDefaultMassDeleteGuard;

    LastDeviceName = file.ReadStr(kLastRecordSection, "LastDeviceName", "");
}

// An exception from the edit passes through to the caller, and the settings in memory stay
// unchanged.
void ProgramSettings::Save(storage::IniFile& file) const
{
    // One change of the file: another of our processes never sees half of the settings.
    file.Edit([this](storage::IniChanges& changes) {
        WritePlace(changes, "MainFormPos", MainFormPos);
        // Width and height go out together or not at all, as with a place.
        if (MainFormSize.HasSize()) {
            changes.WriteInt(kWinInfoSection, "MainFormSize.XSize", MainFormSize.Width);
            changes.WriteInt(kWinInfoSection, "MainFormSize.YSize", MainFormSize.Height);
        }
        changes.WriteBool(kWinInfoSection, "MainFormShow", MainFormShow);
        WritePlace(changes, "JobFormPos", JobFormPos);
        WritePlace(changes, "OptionFormPos", OptionFormPos);
        changes.WriteInt(kWinInfoSection, "ColumnNameWidth", ColumnNameWidth);
        changes.WriteInt(kWinInfoSection, "ColumnPathWidth", ColumnPathWidth);
        changes.WriteInt(kWinInfoSection, "ColumnModeWidth", ColumnModeWidth);
        changes.WriteInt(kWinInfoSection, "ColumnStatusWidth", ColumnStatusWidth);

        changes.WriteInt(kOptionSection, "IntervalSec", IntervalSec);
        changes.WriteBool(kOptionSection, "ToolBarShow", ToolBarShow);
        changes.WriteBool(kOptionSection, "CaptionShow", CaptionShow);
        changes.WriteBool(kOptionSection, "DetailShow", DetailShow);
        changes.WriteInt(kOptionSection, "DetailStickAt", DetailStickAt);
        changes.WriteBool(kOptionSection, "PeriodicalCheck", PeriodicalCheck);
        changes.WriteInt(kOptionSection, "MaxLogLines", MaxLogLines);
        changes.WriteBool(kOptionSection, "AutoStart", AutoStart);
        changes.WriteBool(kOptionSection, "AutoEnd", AutoEnd);
        changes.WriteBool(kOptionSection, "AutoStartWait", AutoStartWait);
        changes.WriteInt(kOptionSection, "WaitSec", WaitSec);
        // The constant is written, not the member, which still holds the version found at load: a
        // file at 100 is at 120 after the save.
        changes.WriteInt(kOptionSection, "ProgramVersion", kProgramVersion);
        changes.WriteBool(kOptionSection, "ShowBalloonHint", ShowBalloonHint);
        changes.WriteBool(kOptionSection, "ShowShutDownPanel", ShowShutDownPanel);
        changes.WriteInt(kOptionSection, "MassDeleteGuard", MassDeleteGuard);

        changes.WriteStr(kLastRecordSection, "LastDeviceName", LastDeviceName);
    });
}

} // namespace tervane::app
