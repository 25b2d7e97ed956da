#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

namespace quilvo {

// What the engine setup screen shows, without a window: the GPU verdict, the running
// installation's last report, and how it ended.
class EngineSetupState {
public:
    // The probe's answer: total GPU memory in MiB, or none when no NVIDIA GPU was found.
    void setVram(std::optional<qint64> vramMb);
    // The install action: false (and nothing changes) when the GPU does not qualify or an
    // installation already runs; otherwise installing, with the old error cleared.
    bool beginInstall();
    void report(const QString& title, std::optional<double> fraction, const QString& message);
    void finish();
    void fail(const QString& text);

    QString stepTitle() const { return m_stepTitle; }
    QString message() const { return m_message; }
    std::optional<double> fraction() const { return m_fraction; }
    bool installing() const { return m_installing; }
    bool done() const { return m_done; }
    std::optional<QString> error() const { return m_error; }
    bool gpuOk() const { return m_gpuOk; }
    std::optional<qint64> vramMb() const { return m_vramMb; }
    bool probed() const { return m_probed; } // the probe has answered

    QString gpuText() const;
    QString mainButtonLabel() const; // while not done
    bool mainButtonEnabled() const;
    bool showsSkip() const { return !m_gpuOk; }

private:
    QString m_stepTitle;
    QString m_message;
    std::optional<double> m_fraction;
    bool m_installing = false;
    bool m_done = false;
    std::optional<QString> m_error;
    bool m_gpuOk = false;
    std::optional<qint64> m_vramMb;
    bool m_probed = false;
};

} // namespace quilvo
