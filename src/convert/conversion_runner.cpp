/*
 * Runs one conversion and reports its course through ConversionEvents. The source is read whole,
 * the filter picked by kind turns it into bytes in memory, and QSaveFile puts them in place. The
 * progress calls before the commit double as cancel points, and each failure raises one error
 * event and returns false. Losses are reported after the commit, so a caller hears of them just
 * for a file that was written.
 */
#include "convert/conversion_runner.h"

#include "convert/image_filters.h"
#include "convert/text_filters.h"

#include <QSaveFile>
#include <QString>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

namespace tervane::convert {

namespace {

bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "The file '" + path + "' could not be opened: " + std::strerror(errno) + ".";
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // Reaching the end of the file sets eofbit, not badbit, so an empty file passes with empty
    // bytes and a real read error does not.
    if (in.bad()) {
        error = "The file '" + path + "' could not be read.";
        return false;
    }
    return true;
}

ConversionResult Apply(FilterKind kind, const std::string& source)
{
    switch (kind) {
    case FilterKind::PngToBmp:
        return PngToBmp(source);
    case FilterKind::BmpToPng:
        return BmpToPng(source);
    case FilterKind::JpegToBmp:
        return JpegToBmp(source);
    case FilterKind::TextToDeviceText:
        return PcTextToDeviceText(source);
    case FilterKind::DeviceTextToText:
        return DeviceTextToPcText(source);
    }
    // Reached for a value outside the enumeration. The default result has Ok false, so the runner
    // refuses the source.
    return {};
}

std::string Cancelled()
{
    return "The conversion was cancelled.";
}

} // namespace

bool RunConversion(const FilterEntry& filter, const std::string& sourcePath,
                   const std::string& destPath, ConversionEvents& events)
{
    events.Begin();
    if (!events.Progress(0)) {
        events.Error(engine::kVarnockCancelled, Cancelled());
        return false;
    }

    std::string source;
    std::string error;
    if (!ReadWholeFile(sourcePath, source, error)) {
        events.Error(engine::kVarnockCannotRead, error);
        return false;
    }

    ConversionResult result = Apply(filter.Kind, source);
    if (!result.Ok) {
        events.Error(engine::kVarnockInvalidSource,
                     "'" + sourcePath + "' cannot be converted. " + result.Error);
        return false;
    }
    if (!events.Progress(50)) {
        events.Error(engine::kVarnockCancelled, Cancelled());
        return false;
    }

    QSaveFile out(QString::fromStdString(destPath));
    const auto size = static_cast<qint64>(result.Bytes.size());
    // A short write counts as a failure too, so a full disk cannot leave a truncated destination.
    if (!out.open(QIODevice::WriteOnly) || out.write(result.Bytes.data(), size) != size) {
        events.Error(engine::kVarnockCannotWrite,
                     "The file '" + destPath +
                         "' could not be written: " + out.errorString().toStdString() + ".");
        // Makes sure the temporary file is dropped and the old destination stays.
        out.cancelWriting();
        return false;
    }
    // The last point where cancelling can still keep the old destination, as commit replaces it.
    if (!events.Progress(90)) {
        out.cancelWriting();
        events.Error(engine::kVarnockCancelled, Cancelled());
        return false;
    }
    if (!out.commit()) {
        events.Error(engine::kVarnockCannotWrite,
                     "The file '" + destPath +
                         "' could not be written: " + out.errorString().toStdString() + ".");
        return false;
    }

    for (const std::string& loss : result.Losses) {
        events.Loss(loss);
    }
    // The answer is ignored: the file is in place, so there is nothing left to cancel.
    events.Progress(100);
    return true;
}

} // namespace tervane::convert
