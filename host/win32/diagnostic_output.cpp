#include "win32/windows_host.h"

#include <windows.h>

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <cstdlib>

namespace quilvo::win32 {

namespace {

// One diagnostic line as Qt formats it, in UTF-8 with a plain line feed wherever it goes: a
// console is written in UTF-16 (it shows every Vietnamese letter, whatever its code page); a file
// or pipe gets UTF-8 bytes (Qt's own handler would write the system's code page and let the C
// library turn "\n" into "\r\n"); without either, the debugger gets it, as from Qt.
void writeLine(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    const QString line = qFormatLogMessage(type, context, message) + u'\n';
    const HANDLE error = ::GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    if (error != nullptr && error != INVALID_HANDLE_VALUE && ::GetConsoleMode(error, &mode)) {
        DWORD written = 0;
        ::WriteConsoleW(error, reinterpret_cast<const wchar_t*>(line.utf16()), DWORD(line.size()), &written,
                        nullptr);
    } else if (error != nullptr && error != INVALID_HANDLE_VALUE &&
               ::GetFileType(error) != FILE_TYPE_UNKNOWN) {
        const QByteArray bytes = line.toUtf8();
        DWORD written = 0;
        ::WriteFile(error, bytes.constData(), DWORD(bytes.size()), &written, nullptr);
    } else {
        ::OutputDebugStringW(reinterpret_cast<const wchar_t*>(line.utf16()));
    }
    if (type == QtFatalMsg)
        std::abort();
}

} // namespace

void writeDiagnosticsAsUtf8() {
    qInstallMessageHandler(writeLine);
}

} // namespace quilvo::win32
