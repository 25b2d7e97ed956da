#pragma once

#include <QNetworkReply>
#include <QProcess>
#include <QString>
#include <system_error>

namespace quilvo {

// Vietnamese words for what the system or Qt reported, for the messages a user reads: the causes
// a user can act on by name (a full disk, no permission, a refused connection), a general phrase
// for the rest. The original words, in English, go to the diagnostic output, where they help
// whoever looks into a failure.

// What a file's QFileDevice::errorString() said (the C library's words for the error number);
// `errorNumber`, errno as the failed call left it, where Qt lost it ("Unknown error" after a
// write that got only part of its bytes out).
QString fileFailureWords(const QString& systemText, int errorNumber = 0);
// What a file-system call said.
QString fileFailureWords(const std::error_code& error);
// What Qt's network client said of an exchange that got no answer.
QString networkFailureWords(QNetworkReply::NetworkError error, const QString& qtText);
// What Qt said of a program that could not be run or ended badly.
QString processFailureWords(QProcess::ProcessError error, const QString& qtText);

} // namespace quilvo
