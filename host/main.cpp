// quilvo_desktop: creates the window, loads the application module from the "data" folder
// beside the program and hands it the command line and the platform services.

#include "first_frame.h"
#include "font_warmup.h"
#include "host_logging.h"
#include "host_window.h"
#include "qt_facilities/qt_platform_services.h"
#include "quit_on_terminate.h"
#include "shell/entry_point.h"
#ifdef Q_OS_WIN
#include "win32/windows_host.h"
#endif
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QLibrary>
#include <QPixmap>
#include <QWidget>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

int fail() {
    std::fputs("Failed to create view controller.\n", stderr);
    return 1;
}

int run(int argc, char** argv) {
#ifdef Q_OS_WIN
    quilvo::win32::attachConsole();
    quilvo::win32::writeDiagnosticsAsUtf8();
#endif
#ifdef __GLIBC__
    // A handful of threads, mostly idle: one allocator arena for all of them, instead of one more
    // per thread that keeps what it once held.
    mallopt(M_ARENA_MAX, 1);
#endif
#ifdef Q_OS_LINUX
    // Qt 6.4's other Linux media backend cannot play from a network reply and fails without audio.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "gstreamer");
#endif
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Quilvo"));
    QApplication::setApplicationName(QStringLiteral("Quilvo Desktop"));
    QApplication::setApplicationVersion(QStringLiteral("1.0.0+1"));
    // The start-up's steps are marked for whoever measures where its time goes (bench_startup).
    qCDebug(quilvo::lcHost) << "application ready";
    // Read while the module loads and builds its window.
    const quilvo::SystemFontRead systemFonts;
    quilvo::quitOnTerminateRequest();

    // The command line without the program name, as UTF-8.
#ifdef Q_OS_WIN
    const std::vector<std::string> arguments = quilvo::win32::commandLineArguments();
#else
    std::vector<std::string> arguments;
    for (const QString& argument : QApplication::arguments().mid(1))
        arguments.push_back(argument.toStdString());
#endif
    std::vector<const char*> argumentPointers;
    argumentPointers.reserve(arguments.size());
    for (const std::string& argument : arguments)
        argumentPointers.push_back(argument.c_str());

    const QDir programFolder(QApplication::applicationDirPath());
    QLibrary module(programFolder.filePath(QStringLiteral("data/app")));
    const auto mount = reinterpret_cast<QuilvoMountFunction>(module.resolve(quilvoMountSymbol));
    if (!mount)
        return fail();
    qCDebug(quilvo::lcHost) << "module loaded";

    auto window = std::make_unique<quilvo::HostWindow>();
    quilvo::QtPlatformServices platform(window.get(),
                                        programFolder.filePath(QStringLiteral("data/video_player")));
    const quilvo::PlatformServices services = platform.services();
    if (!mount(window.get(), int(argumentPointers.size()), argumentPointers.data(), &services)) {
        window.reset();
        return fail();
    }
    qCDebug(quilvo::lcHost) << "window built";
    // The icon (the logo, from the module's resources) is not part of the first frame: decoding it
    // would delay that frame.
    quilvo::showAfterFirstFrame(*window, [] {
        // Read by Qt's own PNG reader, without asking every image plug-in first (which would load
        // them all), and kept at 128 px, the largest a window icon is drawn at.
        QImageReader reader(QStringLiteral(":/quilvo-logo.png"), "png");
        reader.setAutoDetectImageFormat(false);
        const QImage logo = reader.read();
        QApplication::setWindowIcon(QIcon(QPixmap::fromImage(
            logo.width() > 128 ? logo.scaled(128, 128, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                               : logo)));
    });
    const int exitCode = QApplication::exec();
    // The window goes before the services: the module's screens may use them while closing.
    window.reset();
    return exitCode;
}

} // namespace

int main(int argc, char** argv) {
    const int exitCode = run(argc, argv);
#ifdef Q_OS_WIN
    // Everything is closed and written by now: the process ends without the libraries' own
    // clean-up, which can wait for ever on a lock that a thread stopped by the end left held.
    quilvo::win32::endProcess(exitCode);
#endif
    return exitCode;
}
