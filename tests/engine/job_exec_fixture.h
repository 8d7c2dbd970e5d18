// A run against the simulated device in a temporary folder, watched by an observer that records
// what the front end would show and answers its questions through replaceable hooks.
#pragma once

#include "common/messages.h"
#include "engine/job_exec.h"
#include "engine/run_observer.h"
#include "engine_core_support.h"
#include "simulated_device.h"
#include "storage/ini_file.h"
#include "storage/job_file.h"
#include "storage/last_record.h"
#include "storage/log_lines.h"
#include "system/recycle_bin.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace tervane::engine::test {

// Runs the whole job engine against a simulated device and keeps what it reported. A test adds
// jobs with AddJob(), sets hooks on the observer or the sleeper, calls Run(), then looks at the
// observer's records, the session log and the files on both sides. Rows tie these together:
// AddJob() appends a caption, so the first job is row 0. The clock is replaced by this constant
// text, whose own leading space gives statuses such as "Complete NOW".
inline constexpr const char* kNow = " NOW";

// Where order or repetition matters it keeps a list, otherwise a counter or the last value. The
// hooks run inside the engine's call and after the event is recorded, so a test can change the
// course of the run at exactly that point.
class RecordingObserver final : public RunObserver
{
public:
    int RowCount() override { return static_cast<int>(Captions.size()); }
    // at() throws for a row that was not added, where operator[] would read past the end.
    std::string RowCaption(int row) override { return Captions.at(static_cast<size_t>(row)); }
    void SelectJobRow(int, int row) override { Selected.push_back(row); }
    void SetJobStatus(int row, const std::string& status) override
    {
        Statuses[row].push_back(status);
    }
    void ShowStatusBox(const std::string& text) override { StatusBoxes.push_back(text); }
    void ShowErrorBox(const std::string& text) override { ErrorBoxes.push_back(text); }
    void InitProgress(int maximum) override
    {
        ProgressMax = maximum;
        ProgressPosition = 0;
        if (OnInitProgress)
            OnInitProgress();
    }
    void SetProgressLabel(const std::string& text) override { ProgressLabel = text; }
    void StepProgress(const std::string& label) override
    {
        ++ProgressPosition;
        ProgressLabel = label;
    }
    void SetProgressPosition(int position) override
    {
        ProgressPosition = position;
        // Jumps are listed apart from single steps, so a test can tell skipped work from steps
        // taken one by one.
        PositionsSet.push_back(position);
    }
    void SetFileProgress(int) override {}
    void SetFileLabel(const std::string& text) override { FileLabels.push_back(text); }
    void ClearDetailRows() override { ++DetailClears; }
    // Returns the new row's index, counted from 0. ClearDetailRows() only counts its calls and
    // leaves DetailRows alone, so indexes go on rising across jobs.
    int AddDetailRow(const TProgressReport& report) override
    {
        DetailRows.push_back(report.FileName);
        return static_cast<int>(DetailRows.size()) - 1;
    }
    void SelectDetailRow(int) override {}
    void MarkDetailDone(int index) override { DoneRows.push_back(index); }
    void MarkDetailFailed(int index) override { FailedRows.push_back(index); }
    void CloseDetailView() override { ++DetailCloses; }
    void OpenPauseDialog(const std::string& jobName, int itemCount, PauseAnswer& answer) override
    {
        Questions.push_back(jobName + ":" + std::to_string(itemCount));
        // The address is kept because the answer may come later, for example from a sleeper hook.
        // It is stored before OnPause runs, so it is valid inside that hook too.
        OpenAnswer = &answer;
        if (OnPause)
            OnPause(answer);
    }
    void ClosePauseDialog() override { ++PauseCloses; }
    // ClosePauseDialog() only counts; it is this call that drops the pointer. Null therefore tells
    // a hook that no question is open.
    void DestroyPauseDialog() override { OpenAnswer = nullptr; }
    void StartConversion(ConversionHandOff& handOff) override
    {
        Conversions.push_back(handOff.Source + " -> " + handOff.Dest);
        if (OnConversion)
            OnConversion(handOff);
    }
    void CommandFinished(const std::string&, const TCopyCommand&, bool,
                         const std::string& sessionLine) override
    {
        CommandLines.push_back(sessionLine);
    }
    void SessionEnded() override { ++Ends; }

    std::string LastStatus(int row) const
    {
        // find() is used because operator[] would add an entry and cannot be called on a const
        // map. A row without a status gives an empty text.
        const auto it = Statuses.find(row);
        return it == Statuses.end() || it->second.empty() ? std::string() : it->second.back();
    }

    std::vector<std::string> Captions;
    std::vector<int> Selected;
    std::map<int, std::vector<std::string>> Statuses;
    std::vector<std::string> StatusBoxes;
    std::vector<std::string> ErrorBoxes;
    // Stays -1 if InitProgress() was not called, which a maximum of 0 could not show.
    int ProgressMax = -1;
    int ProgressPosition = 0;
    std::vector<int> PositionsSet;
    std::string ProgressLabel;
    std::vector<std::string> FileLabels;
    int DetailClears = 0;
    int DetailCloses = 0;
    std::vector<std::string> DetailRows;
    std::vector<int> DoneRows;
    std::vector<int> FailedRows;
    std::vector<std::string> Questions;
    PauseAnswer* OpenAnswer = nullptr;
    int PauseCloses = 0;
    std::vector<std::string> Conversions;
    std::vector<std::string> CommandLines;
    int Ends = 0;

    // Answers the question; by default yes at once.
    std::function<void(PauseAnswer&)> OnPause = [](PauseAnswer& answer) {
        // The choice is written before DialogOpen is cleared, so it is in place once the question
        // counts as closed. A hook that leaves DialogOpen true keeps the run waiting.
        answer.Accepted = true;
        answer.DialogOpen = false;
    };
    // Empty by default; the hand-off is then recorded but gets no answer from the observer.
    std::function<void(ConversionHandOff&)> OnConversion;
    std::function<void()> OnInitProgress;
};

// Googletest makes a new fixture for each test, so jobs, folders and records do not carry over.
// The paths used here lie below m_temp.
class JobExecTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // GTEST_SKIP() returns from SetUp() and the test body is not run, so no test meets the
        // null m_device.
        if (!SimulatedDevice::Available())
            GTEST_SKIP() << "the simulated device is not built";
        // Tests compare message texts literally, so the language is fixed before a run.
        common::ResourceInit(0);
        m_device = std::make_unique<SimulatedDevice>(m_temp);
        ASSERT_TRUE(m_device->Ready());
        std::filesystem::create_directories(DeviceFolder());
        std::filesystem::create_directories(m_temp / "trash");
    }

    std::string DataDir() const { return m_temp / "data"; }
    std::string DeviceFolder() const { return m_temp / "data/T"; }
    // JobFile("docs") gives data/T/docs.jobdat below the temporary folder; another extension names
    // a file kept beside it, such as ".lastrecord" or ".errorlog".
    std::string JobFile(const std::string& name, const char* extension = ".jobdat") const
    {
        return DeviceFolder() + "/" + name + extension;
    }
    // The job's PC folder and the host folder behind its device folder.
    std::string PcDir(const std::string& name) const { return m_temp / ("pc-" + name); }
    std::string DevDir(const std::string& name) const { return m_device->Host(name); }

    // A job "name" between PcDir(name) and "\name", listed as the next row. edit may change the
    // editor-form settings before they are saved.
    void AddJob(const std::string& name,
                const std::function<void(storage::JobSettings&)>& edit = nullptr)
    {
        std::filesystem::create_directories(PcDir(name));
        std::filesystem::create_directories(DevDir(name));
        storage::JobSettings settings;
        settings.PCFolder = PcDir(name);
        settings.CeFolder = "\\" + name;
        // Both recycle options start switched off, so a plain job needs no recycle folder. edit
        // runs after these lines and can therefore overrule any setting made here.
        settings.PCRecycle = false;
        settings.CeRecycle = false;
        if (edit)
            edit(settings);
        storage::IniFile ini(JobFile(name));
        storage::SaveJobSettings(ini, settings);
        m_observer.Captions.push_back(name);
    }

    // Each call builds a new engine, but the observer is shared, so its records go on growing if a
    // test runs twice.
    RunSummary Run(JobSelection selection = {}, bool detailShow = false)
    {
        JobExecOptions options;
        options.Selection = std::move(selection);
        options.DeviceFolder = DeviceFolder();
        options.DataDir = DataDir();
        options.SessionLogPath = m_temp / "data/tervane.log";
        options.DetailShow = detailShow;
        options.TempFolder = m_temp / "data/Temp";
        options.Now = [] { return std::string(kNow); };
        // Made before the engine that is given it, and so destroyed after it.
        system::FolderRecycleBin recycleBin(m_temp / "trash");
        TJobExec exec(std::move(options), m_device->Api(), m_sleeper, recycleBin, m_observer);
        // Set before Start(), so that even an early hook can use it, and cleared before exec goes
        // out of scope, so that it does not dangle.
        m_exec = &exec;
        // ASSERT_EQ needs a function that returns void, so this one uses EXPECT_EQ.
        EXPECT_EQ(exec.Start(), StartResult::Started);
        // Blocks until the run has ended; the summary, the records and the log are complete after
        // it.
        exec.WaitFor();
        m_exec = nullptr;
        return exec.Summary();
    }

    std::vector<std::string> SessionLog() const
    {
        std::vector<std::string> lines;
        storage::ReadLogLines(m_temp / "data/tervane.log", lines);
        return lines;
    }
    std::vector<storage::TLogData> LastRecord(const std::string& name) const
    {
        std::vector<storage::TLogData> record;
        storage::ReadLastLog(record, storage::IniFile(JobFile(name)));
        return record;
    }
    std::string StoredStatus(const std::string& name) const
    {
        // The default "-" tells a missing entry from a stored empty status.
        return storage::IniFile(JobFile(name)).ReadStr("JobData", "LastStatus", "-");
    }
    static bool Exists(const std::string& path) { return std::filesystem::exists(path); }

    // Declared first and so destroyed last: the device is gone before its folder is deleted.
    TempFolder m_temp;
    std::unique_ptr<SimulatedDevice> m_device;
    FakeSleeper m_sleeper;
    RecordingObserver m_observer;
    // The run while Run() is going, for hooks that stop it.
    TJobExec* m_exec = nullptr;
};

} // namespace tervane::engine::test
