// The program's own settings file: window places, view options, the periodic check, log size,
// auto start and auto end, the last shown device. Read once at start, written once at the end;
// in between the main window works on these run-time copies.
#pragma once

#include <climits>
#include <string>

namespace tervane::storage {
class IniFile;
}

namespace tervane::app {

inline constexpr const char* kWinInfoSection = "WinInfo";
inline constexpr const char* kOptionSection = "Option";
inline constexpr const char* kLastRecordSection = "LastRecord";

// The settings version this program writes.
inline constexpr int kProgramVersion = 120;
// A window place that the file does not hold: the window keeps its built-in one.
inline constexpr int kUnsetPlace = INT_MIN;

inline constexpr int kDefaultIntervalSec = 300;
// The shortest interval the options dialog can give; a file holding less is read as this.
inline constexpr int kMinIntervalSec = 60;
inline constexpr int kMaxWaitSec = 600;
inline constexpr int kDefaultMassDeleteGuard = 50;

struct WindowPlace
{
    int X = kUnsetPlace;
    int Y = kUnsetPlace;
    bool HasPosition() const { return X != kUnsetPlace && Y != kUnsetPlace; }
};

struct WindowSize
{
    int Width = kUnsetPlace;
    int Height = kUnsetPlace;
    bool HasSize() const { return Width != kUnsetPlace && Height != kUnsetPlace; }
};

struct ProgramSettings
{
    // WinInfo
    WindowPlace MainFormPos;
    WindowSize MainFormSize;
    bool MainFormShow = true;
    int ColumnNameWidth = 200;
    int ColumnPathWidth = 50;
    int ColumnModeWidth = 50;
    int ColumnStatusWidth = 250;
    WindowPlace JobFormPos;
    WindowPlace OptionFormPos;

    // Option
    int IntervalSec = kDefaultIntervalSec;
    bool ToolBarShow = true;
    bool CaptionShow = true;
    bool DetailShow = true;
    int DetailStickAt = 0; // 0 none, 1 top, 2 left, 3 bottom, 4 right
    bool PeriodicalCheck = true;
    int MaxLogLines = 5000;
    bool AutoStart = false;
    bool AutoEnd = false;
    bool AutoStartWait = false;
    int WaitSec = 0; // 0 whenever AutoStartWait is off
    int ProgramVersion = 0;
    bool ShowBalloonHint = true;
    bool ShowShutDownPanel = true;
    // Percent of a job's recorded items it may delete on one side without asking; 0 is off.
    int MassDeleteGuard = kDefaultMassDeleteGuard;

    // LastRecord
    std::string LastDeviceName;

    // Missing keys keep the defaults above.
    void Load(const storage::IniFile& file);
    // Every key, in the file's order; ProgramVersion as kProgramVersion. Throws
    // storage::IniWriteError when the file cannot be written.
    void Save(storage::IniFile& file) const;
};

} // namespace tervane::app
