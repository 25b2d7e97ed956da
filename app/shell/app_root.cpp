#include "shell/app_root.h"

#include "shell/app_context.h"
#include "shell/startup_gate.h"
#include "ui/enter_presses_button.h"
#include "ui/message_bar.h"
#include "ui/text_field_focus.h"
#include "ui/theme.h"

#include <QApplication>
#include <QVBoxLayout>

namespace quilvo {

AppRoot::AppRoot(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context) {
    setObjectName(QStringLiteral("appRoot"));
    setMinimumSize(smallest); // the window's own least size follows through its layout
    applyTheme(this);
    // Gone with the root, and with it the filter.
    qApp->installEventFilter(new EnterPressesButton(this));
    qApp->installEventFilter(new TextFieldFocus(this));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_gate = new StartupGate(context, this);
    layout->addWidget(m_gate);
    m_messageBar = new MessageBar(context.timings.messageBar, this);
    m_context.monitor.setMessageSink([this](const QString& text) { showMessage(text); });
    // The gate starts its check itself when it is first shown.
}

AppRoot::~AppRoot() {
    m_context.monitor.setMessageSink(nullptr);
}

void AppRoot::showMessage(const QString& text) {
    m_messageBar->present(text);
}

} // namespace quilvo
