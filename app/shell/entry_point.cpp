#include "shell/entry_point.h"

#include "core/logging.h"
#include "shell/app_context.h"
#include "shell/app_root.h"
#include "ui/first_paint.h"
#include "ui/theme.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

using namespace quilvo;

namespace {

// Lives as long as the window: the process's one context and the root that uses it. The root
// is destroyed first, while the context is still there.
class MountedApplication : public QObject {
public:
    MountedApplication(QWidget* window, const PlatformServices& services)
        : QObject(window)
        , context(services, Timings{}, BuildSettings::fromBuild(), SettingsStore::defaultFilePath(),
                  QCoreApplication::applicationDirPath()) {}
    ~MountedApplication() override { delete root; }

    AppContext context;
    QPointer<AppRoot> root;
};

} // namespace

bool quilvo_mount(QWidget* window, int argc, const char* const* argv, const PlatformServices* services) {
    if (!window || !services)
        return false;
    // Nothing takes arguments yet; with shell diagnostics on, they show as they arrived.
    for (int i = 0; i < argc; ++i)
        qCDebug(lcShell).noquote() << "argument" << QString::fromUtf8(argv[i]);
    const QString fonts = bundledFontsFolder();
    if (!registerBundledFonts(fonts, BundledFonts::firstFrame))
        qCWarning(lcShell).noquote() << "No fonts in" << fonts << "- the system's font is used";
    // The other weights and the italics are not drawn before the home shell: they are registered
    // once the first frame is out, one turn later, so the host reveals the window first.
    afterFirstPaint(*window, [fonts] { QTimer::singleShot(0, [fonts] { registerBundledFonts(fonts); }); });
    auto* mounted = new MountedApplication(window, *services);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    mounted->root = new AppRoot(mounted->context, window);
    layout->addWidget(mounted->root);
    return true;
}
