// The bodies of the fuzz targets, free of libFuzzer so that the regression tests replay stored
// inputs through them in the normal build. A target aborts on a broken property.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tervane::fuzz {

// The INI text form: parsing, look-ups, edits and reading back through the accessor.
int IniReader(const uint8_t* data, size_t size);
// The last record: the binary file and the legacy list in the job file.
int LastRecordReader(const uint8_t* data, size_t size);
// A job file: both sets of defaults, the editor's save and reload, filters, lists, legacy keys,
// and planning the job over a small fixed tree.
int JobFileLoader(const uint8_t* data, size_t size);
// File-name patterns, against a plain reference matcher.
int PatternMatcher(const uint8_t* data, size_t size);
// Remote-API replies from the device, every call and both versions.
int RapiReplyDecoder(const uint8_t* data, size_t size);
// The connection manager's control protocol: info blocks and password answers.
int ControlParser(const uint8_t* data, size_t size);

} // namespace tervane::fuzz
