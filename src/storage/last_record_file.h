// The ".lastrecord" file. Two layouts, all numbers little-endian:
//
// The current one, written by every run:
//   "TVLR", u32 layout version (2),
//   u32 length + bytes: the PC folder the record was made for; the same for the device folder,
//   u16 number of fields F, then F times (u16 field id, u16 width in bytes),
//   u32 number of entries N, then per entry: u16 name length, the name, then each field's bytes
//   in the order the header lists them.
// Readers skip fields they do not know by their width and give fields the file lacks their
// "not known" value, so a new field is one more id (and entries of older files stay readable).
//
// The older one, read only: u32 N, then N entries of 272 bytes (name in 264 bytes, zero-terminated;
// FILETIME low, high). It names no pair and no sizes.
#pragma once

#include "storage/last_record.h"

#include <string>
#include <vector>

namespace tervane::storage {

// Appends the file's entries to list and fills pair (empty for the older layout). A file that is
// missing, unreadable, cut short or of an unknown layout version adds nothing and returns false.
bool ReadRecordFile(const std::string& path, std::vector<TLogData>& list, TRecordPair& pair);
// Writes the current layout through a temporary file. Entries whose names do not fit (264 bytes
// or more, or holding a NUL) are left out.
bool WriteRecordFile(const std::string& path, const std::vector<TLogData>& list,
                     const TRecordPair& pair);

} // namespace tervane::storage
