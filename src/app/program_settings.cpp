#include "app/program_settings.h"

#include "storage/ini_file.h"

#include <algorithm>

namespace tervane::app {

namespace {

void ReadPlace(const storage::IniFile& file, const char* name, WindowPlace& place)
{
    file.ReadWinPos(kWinInfoSection, name, place.X, place.Y);
}

void WritePlace(storage::IniFile& file, const char* name, const WindowPlace& place)
{
    if (place.HasPosition())
        file.WriteWinPos(kWinInfoSection, name, place.X, place.Y);
}

} // namespace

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
    if (DetailStickAt < 0 || DetailStickAt > 4)
        DetailStickAt = 0;
    PeriodicalCheck = file.ReadBool(kOptionSection, "PeriodicalCheck", true);
    MaxLogLines = file.ReadInt(kOptionSection, "MaxLogLines", 5000);
    AutoStart = file.ReadBool(kOptionSection, "AutoStart", false);
    AutoEnd = file.ReadBool(kOptionSection, "AutoEnd", false);
    AutoStartWait = file.ReadBool(kOptionSection, "AutoStartWait", false);
    WaitSec = AutoStartWait ? std::max(0, file.ReadInt(kOptionSection, "WaitSec", 0)) : 0;
    ProgramVersion = file.ReadInt(kOptionSection, "ProgramVersion", 0);
    ShowBalloonHint = file.ReadBool(kOptionSection, "ShowBalloonHint", true);
    ShowShutDownPanel = file.ReadBool(kOptionSection, "ShowShutDownPanel", true);
    MassDeleteGuard = file.ReadInt(kOptionSection, "MassDeleteGuard", kDefaultMassDeleteGuard);
    // A damaged value must not turn the guard off.
    if (MassDeleteGuard < 0 || MassDeleteGuard > 100)
        MassDeleteGuard = kDefaultMassDeleteGuard;

    LastDeviceName = file.ReadStr(kLastRecordSection, "LastDeviceName", "");
}

void ProgramSettings::Save(storage::IniFile& file) const
{
    WritePlace(file, "MainFormPos", MainFormPos);
    if (MainFormSize.HasSize())
        file.WriteWinSize(kWinInfoSection, "MainFormSize", MainFormSize.Width,
                          MainFormSize.Height);
    file.WriteBool(kWinInfoSection, "MainFormShow", MainFormShow);
    WritePlace(file, "JobFormPos", JobFormPos);
    WritePlace(file, "OptionFormPos", OptionFormPos);
    file.WriteInt(kWinInfoSection, "ColumnNameWidth", ColumnNameWidth);
    file.WriteInt(kWinInfoSection, "ColumnPathWidth", ColumnPathWidth);
    file.WriteInt(kWinInfoSection, "ColumnModeWidth", ColumnModeWidth);
    file.WriteInt(kWinInfoSection, "ColumnStatusWidth", ColumnStatusWidth);

    file.WriteInt(kOptionSection, "IntervalSec", IntervalSec);
    file.WriteBool(kOptionSection, "ToolBarShow", ToolBarShow);
    file.WriteBool(kOptionSection, "CaptionShow", CaptionShow);
    file.WriteBool(kOptionSection, "DetailShow", DetailShow);
    file.WriteInt(kOptionSection, "DetailStickAt", DetailStickAt);
    file.WriteBool(kOptionSection, "PeriodicalCheck", PeriodicalCheck);
    file.WriteInt(kOptionSection, "MaxLogLines", MaxLogLines);
    file.WriteBool(kOptionSection, "AutoStart", AutoStart);
    file.WriteBool(kOptionSection, "AutoEnd", AutoEnd);
    file.WriteBool(kOptionSection, "AutoStartWait", AutoStartWait);
    file.WriteInt(kOptionSection, "WaitSec", WaitSec);
    file.WriteInt(kOptionSection, "ProgramVersion", kProgramVersion);
    file.WriteBool(kOptionSection, "ShowBalloonHint", ShowBalloonHint);
    file.WriteBool(kOptionSection, "ShowShutDownPanel", ShowShutDownPanel);
    file.WriteInt(kOptionSection, "MassDeleteGuard", MassDeleteGuard);

    file.WriteStr(kLastRecordSection, "LastDeviceName", LastDeviceName);
}

} // namespace tervane::app
