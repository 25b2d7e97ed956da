/*
 * Keeps the setup page's state as plain flags and texts. setVram() has to come first, because
 * beginInstall() refuses until the GPU qualifies; report() then replaces the last step, and
 * finish() or fail() ends the run.
 */
#include "screens/engine_setup/engine_setup_state.h"

#include "engine/gpu_probe.h"

namespace quilvo {

void EngineSetupState::setVram(std::optional<qint64> vramMb) {
    m_vramMb = vramMb;
    m_probed = true;
    m_gpuOk = gpuMeetsRequirement(vramMb);
}

bool EngineSetupState::beginInstall() {
    if (!m_gpuOk || m_installing)
        return false;
    m_installing = true;
    m_error.reset();
    return true;
}

void EngineSetupState::report(const QString& title, std::optional<double> fraction, const QString& message) {
    m_stepTitle = title;
    m_fraction = fraction;
    m_message = message;
}

void EngineSetupState::finish() {
    m_done = true;
    m_installing = false;
}

// m_done stays false and m_gpuOk is untouched, so the main button is enabled again for a retry.
void EngineSetupState::fail(const QString& text) {
    m_installing = false;
    m_error = text;
}

QString EngineSetupState::gpuText() const {
    return gpuLine(m_vramMb);
}

QString EngineSetupState::mainButtonLabel() const {
    return m_installing ? QStringLiteral("Đang cài… không tắt app") : QStringLiteral("Bắt đầu cài Engine AI");
}

bool EngineSetupState::mainButtonEnabled() const {
    return !m_installing && m_gpuOk;
}

} // namespace quilvo
