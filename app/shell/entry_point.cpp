#include "shell/entry_point.h"

#include "core/file_size_signal.h"
#include "core/logging.h"
#include "shell/app_context.h"
#include "shell/app_root.h"
#include "ui/first_paint.h"
#include "ui/qt_catalogue.h"
#include "ui/theme.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

using namespace quilvo;

namespace {

// Lives as long as the window: the process's one context and the root that uses it. The root
// is destroyed first, while the context is still there.
class MountedApplication : public QObject {
public:
    MountedApplication(QWidget* window, const PlatformServices& services)
        : QObject(window)
        , context(services, Timings{}, BuildSettings::fromBuild(), SettingsStore::defaultFilePath(),
                  QCoreApplication::applicationDirPath(),
                  QStandardPaths::writableLocation(QStandardPaths::CacheLocation) +
                      QStringLiteral("/posters")) {}
    ~MountedApplication() override { delete root; }

    AppContext context;
    QPointer<AppRoot> root;
};

} // namespace

bool quilvo_mount(QWidget* window, int argc, const char* const* argv, const PlatformServices* services) {
    if (!window || !services)
        return false;
    // A file-size limit fails a write (a saved video, an engine download) with its message instead
    // of ending the program.
    ignoreFileSizeSignal();
    // Nothing takes arguments yet; with shell diagnostics on, they show as they arrived.
    for (int i = 0; i < argc; ++i)
        qCDebug(lcShell).noquote() << "argument" << QString::fromUtf8(argv[i]);
    const QString fonts = bundledFontsFolder();
    // Reading the two faces (and the system's font list, if the host has not yet) takes longer
    // than building the widgets, which measure no text before they are shown: both go on at once,
    // and the window is handed back only when the faces are there, so that the first frame never
    // draws a fallback face.
    // (On a thread of Qt's pool: see SystemFontRead in the host.)
    QFuture<bool> firstFrameFonts = QtConcurrent::run([fonts] {
        const bool any = registerBundledFonts(fonts, BundledFonts::firstFrame);
        QFontDatabase::families(); // the database is read here, not at the first text laid out
        return any;
    });
    // The other weights and the italics are not drawn before the home shell: they are registered
    // once the first frame is out, one turn later, so the host reveals the window first.
    afterFirstPaint(*window, [window, fonts] {
        QTimer::singleShot(0, window, [fonts] { registerBundledFonts(fonts); });
    });
    // Before anything can show one of Qt's own texts (a menu, a dialog).
    if (QCoreApplication* application = QCoreApplication::instance())
        installQtCatalogue(*application);
    auto* mounted = new MountedApplication(window, *services);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    mounted->root = new AppRoot(mounted->context, window);
    layout->addWidget(mounted->root);
    if (!firstFrameFonts.result())
        qCWarning(lcShell).noquote() << "No fonts in" << fonts << "- the system's font is used";
    return true;
}
