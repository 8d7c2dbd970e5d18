// Numbered messages as Qt texts, and the "%s" / "%d" filling they need.
#pragma once

#include <QString>

#include <string>

namespace tervane::app {

// common::GetStr as a QString.
QString Msg(int number);
// Replaces the "%s" and "%d" of pattern, in order, with the arguments.
QString FormatMsg(int number, const QStringList& arguments);
QString FormatText(const QString& pattern, const QStringList& arguments);

QString ToQ(const std::string& utf8);
std::string ToStd(const QString& text);

} // namespace tervane::app
