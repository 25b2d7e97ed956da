// quilvo_desktop: creates the window, loads the application module from the "data" folder
// beside the program and hands it the command line and the platform services.

#include "qt_platform_services.h"
#include "shell/entry_point.h"
#ifdef Q_OS_UNIX
#include "quit_on_terminate.h"
#endif

#include <QApplication>
#include <QDir>
#include <QLibrary>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <vector>

namespace {

// Shows the window once its first frame has been painted.
class HostWindow : public QWidget {
public:
    HostWindow() {
        setWindowTitle(QStringLiteral("Quilvo — Tạo video AI"));
        setGeometry(10, 10, 1180, 760);
    }
};

int fail() {
    std::fputs("Failed to create view controller.\n", stderr);
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Quilvo"));
    QApplication::setApplicationName(QStringLiteral("Quilvo Desktop"));
    QApplication::setApplicationVersion(QStringLiteral("1.0.0+1"));
#ifdef Q_OS_UNIX
    quilvo::quitOnTerminateRequest();
#endif

    // The command line without the program name, as UTF-8.
    std::vector<QByteArray> arguments;
    for (const QString& argument : QApplication::arguments().mid(1))
        arguments.push_back(argument.toUtf8());
    std::vector<const char*> argumentPointers;
    for (const QByteArray& argument : arguments)
        argumentPointers.push_back(argument.constData());

    QLibrary module(QDir(QApplication::applicationDirPath()).filePath(QStringLiteral("data/app")));
    const auto mount = reinterpret_cast<QuilvoMountFunction>(module.resolve(quilvoMountSymbol));
    if (!mount)
        return fail();

    quilvo::QtPlatformServices platform;
    const quilvo::PlatformServices services = platform.services();
    int exitCode = 0;
    {
        HostWindow window;
        if (!mount(&window, int(argumentPointers.size()), argumentPointers.data(), &services))
            return fail();
        // Invisible until laid out and painted once off screen, then shown.
        window.ensurePolished();
        QTimer::singleShot(0, &window, [&window] { window.show(); });
        exitCode = QApplication::exec();
    }
    return exitCode;
}
