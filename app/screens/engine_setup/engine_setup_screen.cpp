/*
 * Builds the engine setup page, asks for the GPU's memory and runs the installation while the page
 * stays live. The probe, the progress reports and the outcome go into m_state, transfer figures go
 * through m_rate into m_rateText, and render() then copies both to the widgets, so no other method
 * shows or hides them. The two waits are coroutines started with runDetached(); they can end after
 * the page is deleted, so each checks a QPointer before touching a member again.
 */
#include "screens/engine_setup/engine_setup_screen.h"

#include "core/detached_task.h"
#include "core/logging.h"
#include "engine/engine_installer.h"
#include "engine/engine_location.h"
#include "engine/gpu_probe.h"
#include "engine/system_programs.h"
#include "ui/backdrop.h"
#include "ui/icons.h"
#include "ui/page_parts.h"
#include "ui/panel.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>
#include <exception>

namespace quilvo {

namespace {

constexpr int iconSize = 22;
// Resolution of the progress bar: a fraction of 0.4567 becomes step 457 of 1000.
constexpr int barSteps = 1000;

// The installer lives in this frame, not in the screen: a run outlives a screen that goes away.
QCoro::Task<> runInstaller(EngineLocation& location, BuildSettings sites, Timings timings,
                           ProgressCallback progress, TransferCallback transfer) {
    EngineInstaller installer(location, std::move(sites), timings.engineDownloadHeaders,
                              timings.engineDownloadStall);
    co_await installer.install(std::move(progress), std::move(transfer));
}

// The speed line changes at most this often: a figure that changes faster cannot be read.
constexpr qint64 rateRedrawMs = 500;

} // namespace

EngineSetupScreen::EngineSetupScreen(EngineLocation& location, BuildSettings sites, Timings timings,
                                     QWidget* parent)
    : QWidget(parent)
    , m_location(location)
    , m_sites(std::move(sites))
    , m_timings(timings) {
    setObjectName(QStringLiteral("engineSetupScreen"));

    auto* column = new QWidget;
    column->setFixedWidth(560);
    auto* rows = new QVBoxLayout(column);
    rows->setSpacing(16);
    addHeading(rows, column);
    rows->addWidget(factsPanel(column));
    m_error = plainLabel(QString(), themeFont(13), column);
    m_error->setObjectName(QStringLiteral("installError"));
    setTextColor(m_error, colors::error);
    rows->addWidget(m_error);
    // The progress block, the finished row and the buttons join the layout here once; render()
    // later only switches their visibility, texts and enabled state.
    rows->addWidget(progressBlock(column));
    rows->addWidget(finishedRow(column));
    addActions(rows, column);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new Backdrop(centredScrollColumn(column), this));

    // The clock has to run before the first transfer arrives, because onTransfer() takes its times
    // from it.
    m_clock.start();
    // Needs the widgets built above, as render() uses the pointers without a null check. Until the
    // probe answers, the install button is disabled and the skip link shows.
    render();
    runDetached(probeGpu(), lcScreens(), {});
}

void EngineSetupScreen::addHeading(QVBoxLayout* rows, QWidget* column) {
    auto* title = plainLabel(QStringLiteral("Cài Engine AI cho máy bạn"), themeFont(26, QFont::Bold), column);
    title->setAlignment(Qt::AlignHCenter);
    rows->addWidget(title);
    auto* subtitle =
        plainLabel(QStringLiteral("Tạo videooffline ngay trên GPU của bạn — không cần đợi server, "
                                  "không giới hạn lượt. Tải một lần duy nhất."),
                   themeFont(14), column);
    subtitle->setAlignment(Qt::AlignHCenter);
    setTextColor(subtitle, colors::secondaryText);
    rows->addWidget(subtitle);
}

QWidget* EngineSetupScreen::factsPanel(QWidget* column) {
    auto* facts = new QWidget;
    auto* factRows = new QVBoxLayout(facts);
    factRows->setContentsMargins(0, 0, 0, 0);
    factRows->setSpacing(12);
    QWidget* gpuRow = informationRow(m_gpuIcon, QString());
    // The lookup has to come before the rename: informationRow() gives each of its labels the name
    // "rowText", and findChild() searches by that name.
    m_gpuLine = gpuRow->findChild<QLabel*>(QStringLiteral("rowText"));
    m_gpuLine->setObjectName(QStringLiteral("gpuLine"));
    factRows->addWidget(gpuRow);
    QLabel* downloadIcon = nullptr;
    factRows->addWidget(
        informationRow(downloadIcon, QStringLiteral("Tải ~31 GB một lần: ComfyUI + model Wan2.2 Animate")));
    downloadIcon->setPixmap(iconPixmap(QStringLiteral("download"), colors::accent, iconSize));
    QLabel* speedIcon = nullptr;
    factRows->addWidget(informationRow(
        speedIcon, QStringLiteral("Sau đó tạo videooffline, tốc độ theo GPU (1-5 phút/clip)")));
    speedIcon->setPixmap(iconPixmap(QStringLiteral("bolt"), colors::accent, iconSize));
    return new Panel(facts, 20, column);
}

QWidget* EngineSetupScreen::progressBlock(QWidget* column) {
    m_progress = new QWidget(column);
    auto* progressRows = new QVBoxLayout(m_progress);
    progressRows->setContentsMargins(0, 0, 0, 0);
    progressRows->setSpacing(8);
    m_stepTitle = plainLabel(QString(), themeFont(14, QFont::Bold), m_progress);
    m_stepTitle->setObjectName(QStringLiteral("stepTitle"));
    progressRows->addWidget(m_stepTitle);
    m_bar = new QProgressBar(m_progress);
    m_bar->setObjectName(QStringLiteral("installProgress"));
    m_bar->setTextVisible(false);
    m_bar->setFixedHeight(8);
    m_bar->setAccessibleName(QStringLiteral("Tiến độ cài đặt"));
    progressRows->addWidget(m_bar);
    m_message = plainLabel(QString(), themeFont(13), m_progress);
    m_message->setObjectName(QStringLiteral("stepMessage"));
    setTextColor(m_message, colors::secondaryText);
    progressRows->addWidget(m_message);
    m_rateLine = plainLabel(QString(), themeFont(12), m_progress);
    m_rateLine->setObjectName(QStringLiteral("rateLine"));
    setTextColor(m_rateLine, colors::hint);
    progressRows->addWidget(m_rateLine);
    return m_progress;
}

QWidget* EngineSetupScreen::finishedRow(QWidget* column) {
    m_finished = new QWidget(column);
    auto* doneText =
        plainLabel(QStringLiteral("Cài xong! Engine đã sẵn sàng"), themeFont(15, QFont::Bold), m_finished);
    doneText->setObjectName(QStringLiteral("installDone"));
    QHBoxLayout* row =
        iconTitleRow(iconPixmap(QStringLiteral("check_circle"), colors::success, iconSize, true), doneText);
    row->setContentsMargins(0, 0, 0, 0);
    // setLayout() also makes m_finished the parent of the widgets in the row, so hiding m_finished
    // hides the icon and text together.
    m_finished->setLayout(row);
    return m_finished;
}

// The install and start buttons never show together: render() shows the first until the
// installation is done and the second from then on.
void EngineSetupScreen::addActions(QVBoxLayout* rows, QWidget* column) {
    m_installButton = new QPushButton(column);
    m_installButton->setObjectName(QStringLiteral("installButton"));
    m_installButton->setProperty("primary", true);
    m_installButton->setFixedHeight(46);
    m_installButton->setFont(themeFont(15, QFont::Bold));
    connect(m_installButton, &QPushButton::clicked, this, &EngineSetupScreen::install);
    rows->addWidget(m_installButton);
    m_startButton = new QPushButton(QStringLiteral("Bắt đầu dùng Quilvo"), column);
    m_startButton->setObjectName(QStringLiteral("startButton"));
    m_startButton->setProperty("primary", true);
    m_startButton->setFixedHeight(46);
    m_startButton->setFont(themeFont(15, QFont::Bold));
    connect(m_startButton, &QPushButton::clicked, this, [this] { emit finished(); });
    rows->addWidget(m_startButton);
    m_skip = new QPushButton(QStringLiteral("Bỏ qua — dùng qua server (chậm hơn)"), column);
    m_skip->setObjectName(QStringLiteral("skipButton"));
    m_skip->setFlat(true);
    m_skip->setCursor(Qt::PointingHandCursor);
    setTextColor(m_skip, colors::accent);
    // Emits the same signal as the start button, so a listener cannot tell from it whether the
    // engine was installed.
    connect(m_skip, &QPushButton::clicked, this, [this] { emit finished(); });
    rows->addWidget(m_skip, 0, Qt::AlignHCenter);
    setTabOrder(m_installButton, m_startButton);
    setTabOrder(m_startButton, m_skip);
}

// Returns the row and hands its icon label back through the reference, so the caller can set the
// pixmap now or, as for the GPU row, at each render.
QWidget* EngineSetupScreen::informationRow(QLabel*& icon, const QString& text) {
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    icon = new QLabel(row);
    icon->setFixedSize(iconSize, iconSize);
    line->addWidget(icon, 0, Qt::AlignVCenter);
    auto* label = plainLabel(text, themeFont(14), row);
    label->setObjectName(QStringLiteral("rowText"));
    line->addWidget(label, 1);
    return row;
}

QCoro::Task<> EngineSetupScreen::probeGpu() {
    QPointer<EngineSetupScreen> self = this;
    // A local of the coroutine, so the probe lives until its answer is in, whatever happens to the
    // page.
    const GpuProbe probe(nvidiaSmiProgram(), m_timings.gpuProbe);
    const std::optional<qint64> vram = co_await probe.queryTotalMemoryMb();
    if (!self)
        co_return;
    m_state.setVram(vram);
    render();
}

void EngineSetupScreen::install() {
    if (!m_state.beginInstall())
        return;
    // Drawn before the run starts, so the button is already disabled and the progress block
    // visible when the first report comes.
    render();
    runDetached(runInstall(), lcScreens(), {});
}

QCoro::Task<> EngineSetupScreen::runInstall() {
    QPointer<EngineSetupScreen> self = this;
    // Reports that come after the screen has gone are dropped.
    ProgressCallback progress = [self](const QString& title, std::optional<double> fraction,
                                       const QString& message) {
        if (self)
            self->onReport(title, fraction, message);
    };
    TransferCallback transfer = [self](const QString& label, qint64 received, qint64 total) {
        if (self)
            self->onTransfer(label, received, total);
    };
    std::optional<QString> failure;
    try {
        co_await runInstaller(m_location, m_sites, m_timings, progress, transfer);
    } catch (...) {
        // std::current_exception() yields the error only inside the handler, so the text has to be
        // made here.
        failure = userFacingText(std::current_exception(), lcScreens(),
                                 QStringLiteral("Cài đặt dừng vì một lỗi không rõ."));
    }
    if (!self)
        co_return;
    // Cleared on success and failure alike; otherwise rateLine() would keep the last speed and a
    // retry would begin with it.
    m_rate.reset();
    m_rateText.reset();
    if (failure) {
        qCWarning(lcScreens) << "engine installation failed:" << *failure;
        m_state.fail(*failure);
    } else {
        m_state.finish();
    }
    render();
}

// A report with a fraction below 1, such as 0.4, leaves the speed line in place, so it does not
// flicker between the reports of one download.
void EngineSetupScreen::onReport(const QString& title, std::optional<double> fraction,
                                 const QString& message) {
    m_state.report(title, fraction, message);
    // A step that is not a download, or the end of one (done or skipped: its whole fraction):
    // no speed to speak of.
    if (!fraction || *fraction >= 1.0) {
        m_rate.reset();
        m_rateText.reset();
    }
    render();
}

void EngineSetupScreen::onTransfer(const QString& label, qint64 received, qint64 total) {
    const qint64 now = m_clock.elapsed();
    // Sampled before the redraw limit below, so the average does not lose the figures that arrive
    // between two redraws.
    m_rate.sample(label, received, total, now);
    // -1 means no line was worked out yet, so the first call passes. After a pass at 1000 ms, a
    // call at 1300 stops here and one at 1500 goes on.
    if (m_rateDrawnMs >= 0 && now - m_rateDrawnMs < rateRedrawMs)
        return;
    m_rateDrawnMs = now;
    const std::optional<QString> text = m_rate.line(now);
    // Two empty lines also compare equal, so a file of unknown size causes no repeated redraws.
    if (text == m_rateText)
        return;
    m_rateText = text;
    render();
}

void EngineSetupScreen::render() {
    const bool ok = m_state.gpuOk();
    m_gpuIcon->setPixmap(ok ? iconPixmap(QStringLiteral("check_circle"), colors::success, iconSize, true)
                            : iconPixmap(QStringLiteral("cancel"), colors::error, iconSize, true));
    m_gpuLine->setText(m_state.gpuText());

    m_error->setText(m_state.error().value_or(QString()));
    m_error->setVisible(m_state.error().has_value());

    m_progress->setVisible(m_state.installing());
    m_stepTitle->setText(m_state.stepTitle());
    m_message->setText(m_state.message());
    m_rateLine->setText(m_rateText.value_or(QString()));
    m_rateLine->setVisible(m_rateText.has_value());
    // The clamp keeps a fraction outside 0 to 1 within the bar: 1.2 fills it at step 1000.
    if (const std::optional<double> fraction = m_state.fraction()) {
        m_bar->setRange(0, barSteps);
        m_bar->setValue(int(std::lround(std::clamp(*fraction, 0.0, 1.0) * barSteps)));
    } else {
        m_bar->setRange(0, 0); // busy, with no way to tell how far
    }
    m_finished->setVisible(!m_state.installing() && m_state.done());

    // Read before the button is hidden, because hiding it takes its focus away. It asks for done()
    // as well, so this flag moves the focus on to the start button only when the install button
    // goes.
    const bool hadFocus = m_installButton->hasFocus() && m_state.done();
    m_installButton->setVisible(!m_state.done());
    m_installButton->setText(m_state.mainButtonLabel());
    m_installButton->setEnabled(m_state.mainButtonEnabled());
    m_startButton->setVisible(m_state.done());
    m_skip->setVisible(m_state.showsSkip());
    // Keep the keyboard on the action that is there now: a hidden or disabled button cannot hold it.
    QWidget* focused = focusWidget();
    // isVisibleTo(this) also answers correctly while the page itself is not shown yet, as in the
    // constructor's render().
    if (!focused || !focused->isVisibleTo(this) || !focused->isEnabled() || hadFocus) {
        // The order is the priority. With an unsuitable GPU the start button is hidden and the
        // install button disabled, so the skip link gets the focus; during an installation none of
        // the three qualifies and the focus is left alone.
        for (QPushButton* action : {m_startButton, m_installButton, m_skip}) {
            if (action->isVisibleTo(this) && action->isEnabled()) {
                action->setFocus();
                break;
            }
        }
    }
}

} // namespace quilvo
