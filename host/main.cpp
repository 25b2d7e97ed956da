// quilvo_desktop: creates the window, loads the application module from the "data" folder
// beside the program and hands it the command line and the platform services.

#include "first_frame.h"
#include "platform/qt_platform_services.h"
#include "shell/entry_point.h"
#ifdef Q_OS_UNIX
#include "quit_on_terminate.h"
#endif

#include <QApplication>
#include <QDir>
#include <QLibrary>
#include <QWidget>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// The program's one window; the module fills it.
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
    // Qt 6.4's other media backend cannot play from a network reply and fails without audio.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "gstreamer");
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

    auto window = std::make_unique<HostWindow>();
    quilvo::QtPlatformServices platform(window.get());
    const quilvo::PlatformServices services = platform.services();
    if (!mount(window.get(), int(argumentPointers.size()), argumentPointers.data(), &services)) {
        window.reset();
        return fail();
    }
    quilvo::showAfterFirstFrame(*window);
    const int exitCode = QApplication::exec();
    // The window goes before the services: the module's screens may use them while closing.
    window.reset();
    return exitCode;
}
