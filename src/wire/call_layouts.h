// Each call's request and reply, written once: the same layout writes a message (FieldWriter,
// with a const record) and reads it back (FieldReader), so that a layout fix is one edit. The
// forms are those the peer's client writes and reads (the notes' sources for version 1 and
// version 2); where the notes and the peer differ, the peer's form is what devices answered.
#pragma once

#include "wire/rapi_protocol.h"
#include "wire/wire_fields.h"

#include <algorithm>
#include <cstdint>

namespace tervane::rapi::layout {

// Request is RapiRequest, const when writing.
template <class Io, class Request> bool RequestLayout(Io& io, RapiVersion version, Request& r)
{
    const bool v1 = version == RapiVersion::V1;
    switch (r.Call) {
    case RapiCall::GetVersion:
        return true; // no parameters in either version: the device fills a whole record
    case RapiCall::FindFirst:
    case RapiCall::GetAttributes:
        return io.Text(version, r.Path); // the find record comes back without being asked for
    case RapiCall::FindNext:
    case RapiCall::FindClose:
    case RapiCall::CloseHandle:
    case RapiCall::RegCloseKey:
        return io.Word(r.Handle);
    case RapiCall::GetFileTime: {
        // Version 1, by analogy with its other calls: three out-parameters of 8 bytes.
        if (!io.Word(r.Handle))
            return false;
        for (int i = 0; v1 && i < 3; ++i) {
            uint32_t size = sizeof(ce::FILETIME);
            if (!io.OutParameter(size) || !io.Check(size == sizeof(ce::FILETIME)))
                return false;
        }
        return true;
    }
    case RapiCall::FindAll:
        return io.Text(version, r.Path) && io.Word(r.A);
    case RapiCall::RemoveDirectory:
    case RapiCall::DeleteFile:
        // Version 1's path of the folder, delete and move calls is an optional string.
        return v1 ? io.OptionalText(r.Path) : io.Text(version, r.Path);
    case RapiCall::CreateDirectory:
        if (!v1)
            return io.Text(version, r.Path);
        return io.OptionalText(r.Path) && io.Fixed(0); // no security attributes
    case RapiCall::SetAttributes:
        return io.Word(r.A) && io.Text(version, r.Path); // the attributes first
    case RapiCall::CreateFile:
        // The path comes first in version 2 and last in version 1; no template file.
        return (v1 || io.Text(version, r.Path)) && io.Word(r.A) && io.Word(r.B) && io.Word(r.C) &&
               io.Word(r.D) && io.Fixed(0) && (!v1 || io.Text(version, r.Path));
    case RapiCall::ReadFile:
        // Version 1: the buffer as an out-parameter, then no overlapped record.
        if (!io.Word(r.Handle))
            return false;
        return v1 ? io.OutParameter(r.A) && io.Fixed(0) : io.Word(r.A);
    case RapiCall::WriteFile:
        // Version 1: the data as an in-parameter "1, bytes, data", then no overlapped record.
        return io.Word(r.Handle) && (!v1 || io.Fixed(1)) && io.Data(r.Data, kMaxPiece) &&
               (!v1 || io.Fixed(0));
    case RapiCall::GetFileSize: {
        // The high word is an optional out-parameter in both versions.
        bool asked = r.A != 0;
        uint32_t size = 4;
        if (!io.Word(r.Handle) || !io.OutOrNone(asked, size) || !io.Check(size == 4))
            return false;
        if constexpr (Io::Reading)
            r.A = asked ? 1 : 0;
        return true;
    }
    case RapiCall::SetFileTime:
        // Each time "8, time" or "0" in version 2; version 1, by analogy: "1, 8, time" or "0".
        if (!io.Word(r.Handle))
            return false;
        for (auto& time : r.Times) {
            uint32_t present = time ? 1 : 0;
            uint32_t size = time ? 8 : 0;
            if (v1 && !io.Choice(present, 1))
                return false;
            if (v1 && present && !(io.Choice(size, 8) && io.Check(size == 8)))
                return false;
            if (!v1 && !(io.Choice(size, 8) && io.Check(size == 0 || size == 8)))
                return false;
            if (size == 8) {
                if constexpr (Io::Reading) {
                    ce::FILETIME value{};
                    if (!io.Time(value))
                        return false;
                    time = value;
                } else if (!io.Time(*time)) {
                    return false;
                }
            }
        }
        return true;
    case RapiCall::MoveFile:
        if (v1)
            return io.OptionalText(r.Path) && io.OptionalText(r.Path2);
        return io.Text(version, r.Path) && io.Text(version, r.Path2);
    case RapiCall::RegOpenKey:
        return io.Word(r.Handle) && io.Text(version, r.Path);
    case RapiCall::RegCreateKey:
        return io.Word(r.Handle) && io.Text(version, r.Path) && io.Fixed(0); // no class
    case RapiCall::RegQueryValue: {
        if (!io.Word(r.Handle))
            return false;
        if (!v1)
            return io.Text(version, r.Path) && io.Word(r.A);
        // Version 1: optional name, reserved (none), type, data and size out; the size also
        // goes in (backend_ops_1's registry query).
        bool typed = true, buffered = r.A != 0, sized = true;
        uint32_t typeBytes = 4, dataBytes = r.A;
        if (!io.OptionalText(r.Path) || !io.Fixed(0) || !io.OutOrNone(typed, typeBytes) ||
            !io.Check(typeBytes == 4) || !io.OutOrNone(buffered, dataBytes))
            return false;
        if constexpr (Io::Reading) {
            if (!io.ResultWord(r.A, sized) || !sized)
                return false;
            return !buffered || dataBytes == r.A;
        } else {
            return io.ResultWord(r.A);
        }
    }
    }
    return false;
}

// Reply is RapiReply, const when writing; the request says which fields it asked for.
template <class Io, class Reply>
bool ReplyLayout(Io& io, RapiVersion version, const RapiRequest& q, Reply& r)
{
    const bool v1 = version == RapiVersion::V1;
    if (q.Call == RapiCall::FindAll) {
        // Version 1 sends no last-error word; version 2 sends one and an unexplained word.
        return (v1 || (io.Word(r.LastError) && io.Word(r.Value))) &&
               io.FindAllEntries(version, q.A, r.Found);
    }
    if (!io.Word(r.LastError) || !io.Word(r.Value))
        return false;
    bool sent = true;
    switch (q.Call) {
    case RapiCall::GetVersion:
        return io.VersionRecord(r.Version);
    case RapiCall::FindFirst:
    case RapiCall::FindNext:
        return io.FindRecord(r.Found,
                             q.Call == RapiCall::FindFirst ? r.Value == 0xFFFFFFFF : r.Value == 0);
    case RapiCall::ReadFile:
        return io.Data(r.Data, std::min(q.A, kMaxPiece));
    case RapiCall::WriteFile:
        return io.Word(r.Extra) && io.Check(r.Extra <= q.Data.size());
    case RapiCall::GetFileSize:
        return io.ResultWord(r.Extra, sent = q.A != 0);
    case RapiCall::GetFileTime:
        if (!v1) {
            for (auto& time : r.Times)
                if (!io.Time(time))
                    return false;
            return true;
        }
        // Version 1 (by analogy): three out-parameters; a failed call may end before them.
        if (!r.Value && io.Finished())
            return true;
        for (auto& time : r.Times)
            if (!io.ResultTime(time, sent) || !io.Check(sent || !r.Value))
                return false;
        return true;
    case RapiCall::RegOpenKey:
        return r.Value != ce::ERROR_SUCCESS || io.Word(r.Extra);
    case RapiCall::RegCreateKey:
        return r.Value != ce::ERROR_SUCCESS || (io.Word(r.Extra) && io.Word(r.Extra2));
    case RapiCall::RegQueryValue:
        if (r.Value != ce::ERROR_SUCCESS)
            return true;
        if (v1) {
            // Type, data and full size, each an out-parameter.
            if (!io.ResultWord(r.Extra, sent) || !io.Result(r.Data, kMaxPiece, sent) ||
                !io.ResultWord(r.Extra2, sent))
                return false;
            // More than was asked for is skipped, as the peer's reader does.
            if constexpr (Io::Reading) {
                if (r.Data.size() > q.A)
                    r.Data.resize(q.A);
            }
            return true;
        } else {
            // The device says how long the value is; it sends no more than was asked for.
            if (!io.Word(r.Extra) || !io.Word(r.Extra2))
                return false;
            return io.Raw(r.Data, std::min(r.Extra2, q.A));
        }
    default:
        return true;
    }
}

} // namespace tervane::rapi::layout
