#pragma once

#include "core/build_settings.h"
#include "core/timings.h"
#include "screens/engine_setup/engine_setup_state.h"
#include "screens/engine_setup/transfer_rate.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QWidget>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace quilvo {

class EngineLocation;

// "Cài Engine AI cho máy bạn": checks the GPU once, explains the one-time download, installs the
// local engine with live progress and hands back to the start-up gate through `finished` (after
// the install, or through the skip link when the GPU does not qualify).
class EngineSetupScreen : public QWidget {
    Q_OBJECT
public:
    EngineSetupScreen(EngineLocation& location, BuildSettings sites, Timings timings,
                      QWidget* parent = nullptr);

    const EngineSetupState& state() const { return m_state; }
    // The speed and time-left line under the progress message, when one is shown.
    std::optional<QString> rateLine() const { return m_rateText; }
    // The install button's action: nothing unless the GPU qualifies and nothing runs yet.
    void install();

signals:
    // The install ended, or the user skipped it: the start-up goes on.
    void finished();

private:
    QCoro::Task<> probeGpu();
    QCoro::Task<> runInstall();
    void render();
    void onReport(const QString& title, std::optional<double> fraction, const QString& message);
    void onTransfer(const QString& label, qint64 received, qint64 total);
    // The screen's parts, top to bottom.
    void addHeading(QVBoxLayout* rows, QWidget* column);
    QWidget* factsPanel(QWidget* column);
    QWidget* progressBlock(QWidget* column);
    QWidget* finishedRow(QWidget* column);
    void addActions(QVBoxLayout* rows, QWidget* column);
    QWidget* informationRow(QLabel*& icon, const QString& text);

    EngineLocation& m_location;
    BuildSettings m_sites;
    Timings m_timings;
    EngineSetupState m_state;
    TransferRate m_rate;
    QElapsedTimer m_clock;
    qint64 m_rateDrawnMs = -1;
    std::optional<QString> m_rateText;

    QLabel* m_gpuIcon = nullptr;
    QLabel* m_gpuLine = nullptr;
    QLabel* m_error = nullptr;
    QWidget* m_progress = nullptr;
    QLabel* m_stepTitle = nullptr;
    QProgressBar* m_bar = nullptr;
    QLabel* m_message = nullptr;
    QLabel* m_rateLine = nullptr;
    QWidget* m_finished = nullptr;
    QPushButton* m_installButton = nullptr;
    QPushButton* m_startButton = nullptr;
    QPushButton* m_skip = nullptr;
};

} // namespace quilvo
