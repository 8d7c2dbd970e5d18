/*
 * Maps command kinds and transfer result codes, both plain ints, to the words and paths that logs
 * show. The switches choose a message number, common::GetStr delivers its text, and
 * FillPlaceholders puts the side names into it. CommandFailureText passes file transfers on to
 * GetReason and answers for the other kinds itself. Three small predicates sort the kinds by
 * direction and by the side of their subject, so a new kind must be considered there as well as in
 * the switches. Nothing is kept between calls.
 */
#include "storage/log_texts.h"

#include "common/messages.h"
#include "storage/session_log.h"

namespace tervane::storage {

namespace {

// Transfer result codes.
enum : int
{
    // Callers pass these as bare numbers, so the compiler will not notice when a value here and
    // the caller's value drift apart.
    kOpenPc = 1,
    kOpenCe = 2,
    kSizeMismatch = 3,
    kMakeDir = 4,
    kNoTempFolder = 5,
    kConvertFailed = 6,
    kTransferFailed = 7,
    kTempFile = 8,
    kRapiRestart = 9,
    kReadCe = 10,
    kWritePc = 11,
    kReadPc = 12,
    kWriteCe = 13,
    kDeleteCe = 14,
    kDeletePc = 15,
    kStopped = 16,
    kSourceChanged = 17,
    kChangedSincePlan = 18,
    kNoTrash = 19,
    kTooLarge = 20,
};

// Command kinds.
enum : int {
    // The same holds for the kinds: the numbers are the contract with the caller, not the names.
    kMakeDirPc = 1,
    kMakeDirCe = 2,
    kDeleteFilePc = 3,
    kDeleteFileCe = 4,
    kCopyToPc = 5,
    kCopyToCe = 6,
    kConvertToPc = 7,
    kConvertToCe = 8,
    kMoveToPc = 9,
    kMoveToCe = 10,
    kConvertMoveToPc = 11,
    kConvertMoveToCe = 12,
    kRemoveDirPc = 13,
    kRemoveDirCe = 14,
    kMoveDirToPc = 15,
    kMoveDirToCe = 16,
};

enum : int
{
    // Keys for common::GetStr. The text behind a key should have as many %s as the calls below
    // pass arguments; a surplus %s would stay visible in the log.
    kMsgStopped = 1025,
    kMsgCopied = 1046,
    kMsgTempFile = 1065,
    kMsgRapiRestart = 1096,
    kMsgMoved = 1107,
    kMsgChangedSincePlan = 1283,
    kMsgSourceChanged = 1284,
    kMsgNoTrash = 1285,
    kMsgTooLarge = 1286,
    kMsgDeleteFailed = 1203,
    kMsgMakeDirFailed = 1204,
    kMsgOpenFailed = 1205,
    kMsgSizeMismatch = 1206,
    kMsgDeleted = 1207,
    kMsgMadeDir = 1208,
    kMsgRemoveDirFailed = 1209,
    kMsgRemovedDir = 1210,
    kMsgConverted = 1211,
    kMsgConvertFailed = 1212,
    kMsgTransferFailed = 1213,
    kMsgReadFailed = 1214,
    kMsgWriteFailed = 1215,
    kMsgConvertedMoved = 1216,
    kMsgMovedDir = 1217,
};

// The kinds whose subject (the item created or deleted, or the source of a transfer) is the PC
// path.
bool SubjectOnPc(int kind)
{
    // Kinds on the device and unknown numbers both end in false, so for an unknown kind the path
    // functions below return cePath.
    switch (kind) {
    case kMakeDirPc:
    case kDeleteFilePc:
    case kCopyToCe:
    case kConvertToCe:
    case kMoveToCe:
    case kConvertMoveToCe:
    case kRemoveDirPc:
    case kMoveDirToCe:
        return true;
    default:
        return false;
    }
}

bool TransfersToPc(int kind)
{
    // kMoveDirToPc is left out on purpose of the callers: a folder move takes no reason from a
    // result code, and CommandFailureText words it separately.
    return kind == kCopyToPc || kind == kConvertToPc || kind == kMoveToPc ||
           kind == kConvertMoveToPc;
}

bool TransfersToCe(int kind)
{
    return kind == kCopyToCe || kind == kConvertToCe || kind == kMoveToCe ||
           kind == kConvertMoveToCe;
}

} // namespace

// Surplus arguments are ignored and surplus placeholders stay: "%s to %s" with the one argument PC
// gives "PC to %s".
std::string FillPlaceholders(const std::string& text, std::initializer_list<std::string> args)
{
    std::string result;
    result.reserve(text.size());
    auto arg = args.begin();
    size_t from = 0;
    while (arg != args.end()) {
        // The search runs over text, not over result, so a "%s" inside an argument is copied as it
        // is and never filled.
        const size_t at = text.find("%s", from);
        if (at == std::string::npos)
            break;
        result.append(text, from, at - from);
        result += *arg++;
        from = at + 2;
    }
    result.append(text, from, std::string::npos);
    return result;
}

std::string FillMessage(int number, std::initializer_list<std::string> args)
{
    return FillPlaceholders(common::GetStr(number), args);
}

std::string GetReason(int direction, int code)
{
    // Any direction other than kReasonToDevice counts as one to the PC, so a wrong number still
    // yields a text, with the PC as destination.
    const bool toCe = direction == kReasonToDevice;
    const std::string destination = toCe ? kSideCe : kSidePc;
    switch (code) {
    case kOpenPc:
        return FillMessage(kMsgOpenFailed, {kSidePc});
    case kOpenCe:
        return FillMessage(kMsgOpenFailed, {kSideCe});
    case kSizeMismatch:
        // The source side comes first and the destination second, so the order of the arguments
        // turns with the direction.
        return toCe ? FillMessage(kMsgSizeMismatch, {kSidePc, kSideCe})
                    : FillMessage(kMsgSizeMismatch, {kSideCe, kSidePc});
    case kMakeDir:
        return FillMessage(kMsgMakeDirFailed, {destination});
    case kConvertFailed:
        return FillMessage(kMsgConvertFailed, {destination});
    case kTransferFailed:
        return FillMessage(kMsgTransferFailed, {destination});
    case kTempFile:
        return common::GetStr(kMsgTempFile);
    case kRapiRestart:
        return common::GetStr(kMsgRapiRestart);
    // The read, write, open and delete codes name their side themselves, so direction has no
    // influence on them.
    case kReadCe:
        return FillMessage(kMsgReadFailed, {kSideCe});
    case kWritePc:
        return FillMessage(kMsgWriteFailed, {kSidePc});
    case kReadPc:
        return FillMessage(kMsgReadFailed, {kSidePc});
    case kWriteCe:
        return FillMessage(kMsgWriteFailed, {kSideCe});
    case kDeleteCe:
        return FillMessage(kMsgDeleteFailed, {kSideCe});
    case kDeletePc:
        return FillMessage(kMsgDeleteFailed, {kSidePc});
    case kStopped:
        return common::GetStr(kMsgStopped);
    case kSourceChanged:
        return common::GetStr(kMsgSourceChanged);
    case kChangedSincePlan:
        return common::GetStr(kMsgChangedSincePlan);
    case kNoTrash:
        return common::GetStr(kMsgNoTrash);
    case kTooLarge:
        return common::GetStr(kMsgTooLarge);
    // Listed beside default to show that this code is known and yields the empty text by intent,
    // as unknown codes do.
    case kNoTempFolder:
    default:
        return {};
    }
}

std::string CommandSuccessText(int kind)
{
    const char* side = SubjectOnPc(kind) ? kSidePc : kSideCe;
    switch (kind) {
    case kMakeDirPc:
    case kMakeDirCe:
        return FillMessage(kMsgMadeDir, {side});
    case kDeleteFilePc:
    case kDeleteFileCe:
        return FillMessage(kMsgDeleted, {side});
    case kCopyToPc:
    case kCopyToCe:
        return common::GetStr(kMsgCopied);
    case kConvertToPc:
        return FillMessage(kMsgConverted, {kSidePc});
    case kConvertToCe:
        return FillMessage(kMsgConverted, {kSideCe});
    case kMoveToPc:
    case kMoveToCe:
        return common::GetStr(kMsgMoved);
    case kConvertMoveToPc:
        return FillMessage(kMsgConvertedMoved, {kSidePc});
    case kConvertMoveToCe:
        return FillMessage(kMsgConvertedMoved, {kSideCe});
    case kRemoveDirPc:
    case kRemoveDirCe:
        return FillMessage(kMsgRemovedDir, {side});
    case kMoveDirToPc:
        return FillMessage(kMsgMovedDir, {kSidePc});
    case kMoveDirToCe:
        return FillMessage(kMsgMovedDir, {kSideCe});
    default:
        return {};
    }
}

std::string CommandFailureText(int kind, int lastError, bool creationFailed)
{
    // lastError matters for file transfers alone, and these leave here; creationFailed matters for
    // the two folder moves alone.
    if (TransfersToPc(kind))
        return GetReason(kReasonToPc, lastError);
    if (TransfersToCe(kind))
        return GetReason(kReasonToDevice, lastError);
    const char* side = SubjectOnPc(kind) ? kSidePc : kSideCe;
    switch (kind) {
    case kMakeDirPc:
    case kMakeDirCe:
        return FillMessage(kMsgMakeDirFailed, {side});
    case kDeleteFilePc:
    case kDeleteFileCe:
        return FillMessage(kMsgDeleteFailed, {side});
    case kRemoveDirPc:
    case kRemoveDirCe:
        return FillMessage(kMsgRemoveDirFailed, {side});
    case kMoveDirToPc:
        // A folder move can fail at either end: creating the folder at the destination or removing
        // it at the source. For kind 15 that means PC when the creation failed and CE otherwise.
        return creationFailed ? FillMessage(kMsgMakeDirFailed, {kSidePc})
                              : FillMessage(kMsgRemoveDirFailed, {kSideCe});
    case kMoveDirToCe:
        return creationFailed ? FillMessage(kMsgMakeDirFailed, {kSideCe})
                              : FillMessage(kMsgRemoveDirFailed, {kSidePc});
    default:
        return {};
    }
}

std::string CommandSessionPathText(int kind, const std::string& pcPath, const std::string& cePath)
{
    // Folder moves are no transfers to the predicates, so they are named here to get both paths,
    // source first.
    if (TransfersToPc(kind) || kind == kMoveDirToPc)
        return TransferPathText(cePath, pcPath);
    if (TransfersToCe(kind) || kind == kMoveDirToCe)
        return TransferPathText(pcPath, cePath);
    return SubjectOnPc(kind) ? pcPath : cePath;
}

std::string CommandErrorLinePath(int kind, const std::string& pcPath, const std::string& cePath,
                                 bool creationFailed)
{
    // The path has to lie on the same side as the one CommandFailureText names, so both must read
    // creationFailed alike.
    if (kind == kMoveDirToPc)
        return creationFailed ? pcPath : cePath;
    if (kind == kMoveDirToCe)
        return creationFailed ? cePath : pcPath;
    // For a file transfer this is the source: kind 5, a copy to the PC, gives cePath.
    return SubjectOnPc(kind) ? pcPath : cePath;
}

} // namespace tervane::storage
