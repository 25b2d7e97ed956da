#pragma once

#include <QFile>
#include <QString>

namespace quilvo::test {

// Puts a stand-in program named `name` (".exe" added on Windows) into `folder`, doing `steps`
// (tests/support/stand_in.cpp lists them), and gives its path; empty when it could not be made.
inline QString standInProgram(const QString& folder, const QString& name, const QByteArray& steps) {
#ifdef Q_OS_WIN
    const QString program = folder + QLatin1Char('/') + name + QStringLiteral(".exe");
#else
    const QString program = folder + QLatin1Char('/') + name;
#endif
    QFile::remove(program);
    if (!QFile::copy(QStringLiteral(QUILVO_STAND_IN), program))
        return {};
    QFile does(folder + QLatin1Char('/') + name + QStringLiteral(".does"));
    if (!does.open(QIODevice::WriteOnly) || does.write(steps) != steps.size())
        return {};
    return program;
}

} // namespace quilvo::test
