#include "shell/splash_screen.h"

#include "ui/app_logo.h"
#include "ui/theme.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace quilvo {

SplashScreen::SplashScreen(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("splashScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addWidget(new AppLogo(84, this), 0, Qt::AlignHCenter);
    layout->addSpacing(18);
    auto* name = new QLabel(QStringLiteral("Quilvo"), this);
    name->setFont(themeFont(30, QFont::ExtraBold));
    layout->addWidget(name, 0, Qt::AlignHCenter);
    layout->addSpacing(4);
    auto* tagline = new QLabel(QStringLiteral("Tạo video AI từ ảnh — bản desktop"), this);
    setTextColor(tagline, colors::secondaryText);
    layout->addWidget(tagline, 0, Qt::AlignHCenter);
    layout->addSpacing(26);
    auto* progress = new QProgressBar(this);
    progress->setRange(0, 0); // indeterminate
    progress->setTextVisible(false);
    progress->setFixedWidth(200);
    progress->setAccessibleName(QStringLiteral("Đang kết nối máy chủ…"));
    layout->addWidget(progress, 0, Qt::AlignHCenter);
    layout->addSpacing(12);
    auto* status = new QLabel(QStringLiteral("Đang kết nối máy chủ…"), this);
    status->setFont(themeFont(12));
    setTextColor(status, colors::hint);
    layout->addWidget(status, 0, Qt::AlignHCenter);
    layout->addStretch();
}

} // namespace quilvo
