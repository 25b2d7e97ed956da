// A stand-in for an outside program (nvidia-smi, 7-Zip, a printing tool) that runs on every
// system the tests run on. What it does comes from a file beside it, named like it with ".does"
// in place of any ".exe", one step per line:
//   out TEXT        TEXT and a line feed on standard output (UTF-8)
//   raw TEXT        TEXT alone on standard output
//   fill N C        N times the character C on standard output
//   fillerr N C     N times the character C on standard error
//   args            each argument received on its own line on standard output
//   argsto FILE     the same into FILE
//   sleep MS        waits
//   mark SUFFIX     creates the file named like this program with SUFFIX in place of any ".exe"
//   exit CODE       ends with CODE (the default is 0)

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <cstdio>
#include <string>
#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#endif

namespace {

QString besideMe(const QString& suffix) {
    QString path = QCoreApplication::applicationFilePath();
    if (path.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        path.chop(4);
    return path + suffix;
}

void put(FILE* stream, const QByteArray& bytes) {
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
}

} // namespace

int main(int argc, char** argv) {
#ifdef Q_OS_WIN
    // The bytes as the steps give them: no "\r" put before every line feed.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
#endif
    QCoreApplication app(argc, argv);
    QFile steps(besideMe(QStringLiteral(".does")));
    if (!steps.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "stand-in: no %s\n", qPrintable(steps.fileName()));
        return 125;
    }
    const QStringList arguments = app.arguments().mid(1);
    QByteArray listed;
    for (const QString& argument : arguments)
        listed += argument.toUtf8() + '\n';
    int code = 0;
    for (QByteArray line : steps.readAll().split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        const qsizetype space = line.indexOf(' ');
        const QByteArray verb = space < 0 ? line : line.left(space);
        const QByteArray rest = space < 0 ? QByteArray() : line.mid(space + 1);
        if (verb == "out") {
            put(stdout, rest + '\n');
        } else if (verb == "raw") {
            put(stdout, rest);
        } else if (verb == "fill" || verb == "fillerr") {
            const QList<QByteArray> parts = rest.split(' ');
            put(verb == "fill" ? stdout : stderr,
                QByteArray(parts.value(0).toLongLong(), parts.value(1).at(0)));
        } else if (verb == "args") {
            put(stdout, listed);
        } else if (verb == "argsto") {
            QFile file(QString::fromUtf8(rest));
            if (!file.open(QIODevice::WriteOnly) || file.write(listed) != listed.size())
                return 124;
        } else if (verb == "sleep") {
            QThread::msleep(rest.toULong());
        } else if (verb == "mark") {
            QFile file(besideMe(QString::fromUtf8(rest)));
            if (!file.open(QIODevice::WriteOnly))
                return 124;
        } else if (verb == "exit") {
            code = rest.toInt();
        }
    }
    std::fflush(stdout);
    std::fflush(stderr);
    return code;
}
