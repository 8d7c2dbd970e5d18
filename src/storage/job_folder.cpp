#include "storage/job_folder.h"

#include "common/text_utils.h"
#include "storage/file_lock.h"
#include "storage/ini_file.h"
#include "storage/job_names.h"
#include "storage/run_report.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace tervane::storage {

namespace {

namespace fs = std::filesystem;

const char* const kCompanionExtensions[] = {kLastRecordExtension, kErrorLogExtension,
                                            kRunReportExtension, kDeviceTimesExtension};
const char* const kAllExtensions[] = {kJobFileExtension,   kLastRecordExtension,
                                      kErrorLogExtension,  kRunReportExtension,
                                      kDeviceTimesExtension};

bool Exists(const std::string& path)
{
    // symlink_status does not follow links, so a symbolic link whose target is gone still counts
    // as present.
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

// rename() that never replaces an existing file.
bool RenameNoReplace(const std::string& from, const std::string& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    // These two codes mean that the call or its flag is not supported. Any other error, such as
    // EEXIST for a name in use, is a real refusal and ends here.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // The file system cannot say "no replace"; a hard link fails on an existing name instead.
    if (::link(from.c_str(), to.c_str()) != 0)
        return false;
    ::unlink(from.c_str());
    return true;
}

// Lower-cased names of everything in the folder.
std::set<std::string> FolderNames(const std::string& folder)
{
    std::set<std::string> names;
    // With the error_code forms nothing is thrown for an unreadable folder; the set just stays
    // empty or short. CreateWithContent still refuses a name that was missed here.
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        names.insert(common::AsciiLower(it->path().filename().string()));
    return names;
}

bool NameTaken(const std::set<std::string>& folderNames, const std::string& name)
{
    // A leftover companion alone makes a name taken, so a pasted job does not pick up another
    // job's record or log. Since the set is lower-cased, "Docs" is taken when "docs.jobdat"
    // exists, even where the file system tells them apart.
    return std::any_of(std::begin(kAllExtensions), std::end(kAllExtensions),
                       [&](const char* extension) {
                           return folderNames.count(common::AsciiLower(name + extension)) != 0;
                       });
}

std::string BaseName(const std::string& jobFile)
{
    std::string name = fs::path(jobFile).filename().string();
    const std::string extension = kJobFileExtension;
    // The extension must match in exact case and have something before it: "A.jobdat" gives "A",
    // while "A.JOBDAT" and ".jobdat" stay whole.
    if (name.size() > extension.size()
        && name.compare(name.size() - extension.size(), extension.size(), extension) == 0)
        name.resize(name.size() - extension.size());
    return name;
}

bool ReadAll(const std::string& path, std::string& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Writes bytes to a new file at path; fails rather than replace anything, and leaves no file
// behind on failure.
bool CreateWithContent(const std::string& path, const std::string& bytes)
{
    const fs::path target(path);
    std::string temp;
    int fd = -1;
    // The content first goes under a hidden name in the same folder, so the final name appears
    // only once the file is complete and the rename stays within one directory. O_EXCL claims a
    // name nobody else has; when ".A.jobdat.part0" exists, ".A.jobdat.part1" is next, up to
    // part99.
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temp = (target.parent_path()
                / ("." + target.filename().string() + ".part" + std::to_string(attempt)))
                   .string();
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;
    bool ok = true;
    // write may take less than it is given: if 4096 of 5000 bytes go out, the next turn sends the
    // remaining 904. An interrupted call is repeated from the same place, and a result of 0 counts
    // as failure, so the loop cannot spin.
    for (size_t done = 0; ok && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok)
            done += static_cast<size_t>(n);
    }
    // close stands first in the condition so that it runs even after a failed write. Its own error
    // counts too, since a delayed write error can surface there.
    ok = ::close(fd) == 0 && ok;
    ok = ok && RenameNoReplace(temp, path);
    if (!ok)
        ::unlink(temp.c_str());
    return ok;
}

} // namespace

std::string JobFilePath(const std::string& deviceFolder, const std::string& name,
                        const char* extension)
{
    // The extension is appended as plain text, so dots in a job name survive: "v1.2" gives
    // "v1.2.jobdat".
    const std::string fileName = name + extension;
    if (deviceFolder.empty())
        return fileName;
    return (fs::path(deviceFolder) / fileName).string();
}

std::vector<JobData> ListDeviceJobs(const std::string& deviceFolder)
{
    const std::string extension = kJobFileExtension;
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(deviceFolder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string fileName = it->path().filename().string();
        std::error_code typeError;
        // The size test skips a file called just ".jobdat", which would give a job without a name.
        if (fileName.size() <= extension.size() || !it->is_regular_file(typeError)
            || fileName.compare(fileName.size() - extension.size(), extension.size(), extension)
                   != 0)
            continue;
        names.push_back(fileName.substr(0, fileName.size() - extension.size()));
    }
    // Directory order is unspecified, so names are sorted first and the stable sort below keeps
    // that order among equal Index values: b with 1, a with 1 and c with 0 end up as c, a, b.
    std::sort(names.begin(), names.end());

    std::vector<JobData> jobs;
    jobs.reserve(names.size());
    for (const std::string& name : names)
        jobs.push_back(LoadJobData(IniFile(JobFilePath(deviceFolder, name)), name));
    std::stable_sort(jobs.begin(), jobs.end(),
                     [](const JobData& a, const JobData& b) { return a.Index < b.Index; });
    return jobs;
}

RenameJobResult RenameJobFiles(const std::string& deviceFolder, const std::string& oldName,
                               const std::string& newName)
{
    if (SameJobName(oldName, newName))
        return RenameJobResult::Ok;

    // A writer of the old job file finishes first and then finds it gone, so nothing is written
    // under the old name after the move.
    FileLock lock;
    lock.Acquire(JobFilePath(deviceFolder, oldName), false);

    // Each finished companion move is recorded as old and new path, and undo plays them back in
    // reverse. Stale paths are only noted, because nothing may be deleted under the new name until
    // the whole rename has succeeded.
    std::vector<std::pair<std::string, std::string>> moved;
    std::vector<std::string> stale;
    auto undo = [&] {
        for (auto it = moved.rbegin(); it != moved.rend(); ++it)
            std::rename(it->second.c_str(), it->first.c_str());
    };
    for (const char* extension : kCompanionExtensions) {
        const std::string from = JobFilePath(deviceFolder, oldName, extension);
        const std::string to = JobFilePath(deviceFolder, newName, extension);
        // The old job lacks this companion, so one left under the new name would afterwards pass
        // for its own.
        if (!Exists(from)) {
            if (Exists(to))
                stale.push_back(to);
            continue;
        }
        if (std::rename(from.c_str(), to.c_str()) != 0) {
            undo();
            return RenameJobResult::CompanionMoveFailed;
        }
        moved.emplace_back(from, to);
    }
    // This step settles the rename. It refuses a name in use, so another job's file is not
    // overwritten, and on failure the companions go back.
    if (!RenameNoReplace(JobFilePath(deviceFolder, oldName), JobFilePath(deviceFolder, newName))) {
        undo();
        return RenameJobResult::JobFileMoveFailed;
    }
    for (const std::string& path : stale)
        ::unlink(path.c_str());
    return RenameJobResult::Ok;
}

bool DeleteJobFiles(const std::string& deviceFolder, const std::string& name)
{
    // A writer of the job file waits, and then finds it gone rather than writing it anew.
    FileLock lock;
    lock.Acquire(JobFilePath(deviceFolder, name), false);
    bool ok = true;
    // A file that does not exist sets no error, so a job without companions still gives true. The
    // loop goes on after a failure; false can therefore mean that some of the files are already
    // gone.
    for (const char* extension : kAllExtensions) {
        std::error_code ec;
        fs::remove(JobFilePath(deviceFolder, name, extension), ec);
        if (ec)
            ok = false;
    }
    return ok;
}

bool PasteJobFile(const std::string& sourceJobFile, const std::string& deviceFolder,
                  std::string& pastedName)
{
    std::string bytes;
    if (!ReadAll(sourceJobFile, bytes))
        return false;
    const std::string base = BaseName(sourceJobFile);
    const std::set<std::string> taken = FolderNames(deviceFolder);
    std::string name = base;
    // Numbers are added to the base name, not to the last try: with "A" and "A (2)" taken, the
    // copy becomes "A (3)".
    for (int copy = 2; NameTaken(taken, name); ++copy)
        name = base + " (" + std::to_string(copy) + ")";

    const std::string target = JobFilePath(deviceFolder, name);
    // The names were read a moment earlier; if the chosen one has been taken since, this fails
    // instead of replacing that file.
    if (!CreateWithContent(target, bytes))
        return false;
    // The copy keeps the settings but not the source's log and last status. If that cannot be
    // written, the copy is removed, so no job is left showing results of runs it never had.
    try {
        const bool found = IniFile(target).Edit(
            [](IniChanges& changes) {
                changes.EraseSection(kLastLogSection);
                changes.WriteStr(kJobSection, "LastStatus", "-");
            },
            false);
        if (!found)
            return false;
    } catch (const IniWriteError&) {
        ::unlink(target.c_str());
        return false;
    }
    // Set on success alone; every failure leaves the caller's text as it was.
    pastedName = name;
    return true;
}

bool SaveJobOrder(const std::string& deviceFolder, const std::vector<std::string>& names)
{
    // The position becomes the Index that ListDeviceJobs sorts by: "B", "A" stores 0 for B and 1
    // for A. Each file is a change of its own, so after a write error the earlier files keep their
    // new numbers.
    for (size_t i = 0; i < names.size(); ++i) {
        try {
            // Only Index changes, under the file's lock, so a run writing the same file keeps
            // its keys; a job deleted meanwhile is not brought back.
            const bool found = IniFile(JobFilePath(deviceFolder, names[i]))
                                   .Edit([&](IniChanges& changes) {
                                       changes.WriteInt(kJobSection, "Index",
                                                        static_cast<int>(i));
                                   },
                                         false);
            if (!found)
                return true;
        } catch (const IniWriteError&) {
            return false;
        }
    }
    return true;
}

} // namespace tervane::storage
