// The texts that reach the session and error logs: the reason of a failed transfer and the
// success and failure texts per command kind. Kinds and result codes are the engine's command
// kinds (1..16) and transfer results (0..16), taken as plain numbers.
#pragma once

#include <initializer_list>
#include <string>

namespace tervane::storage {

// GetReason's direction: 1 is a transfer to the device, anything else one to the PC.
inline constexpr int kReasonToDevice = 1;
inline constexpr int kReasonToPc = 2;

inline constexpr const char* kSidePc = "PC";
inline constexpr const char* kSideCe = "CE";

// A message of the table with each "%s" filled by the next argument, left to right.
std::string FillMessage(int number, std::initializer_list<std::string> args);
// The same for any text.
std::string FillPlaceholders(const std::string& text, std::initializer_list<std::string> args);

// The reason of a failed transfer; the empty text for 0, 5 and unknown codes.
std::string GetReason(int direction, int code);

// What the logs say about a command of the kind. The failure text of a transfer is its reason
// for lastError; for the folder moves (15, 16) it depends on whether the creation failed.
std::string CommandSuccessText(int kind);
std::string CommandFailureText(int kind, int lastError, bool creationFailed);

// The session log's path text: one path, or source " -->> " destination.
std::string CommandSessionPathText(int kind, const std::string& pcPath, const std::string& cePath);
// The path an error line starts with.
std::string CommandErrorLinePath(int kind, const std::string& pcPath, const std::string& cePath,
                                 bool creationFailed);

} // namespace tervane::storage
