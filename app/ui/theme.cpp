#include "ui/theme.h"

#include "core/logging.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QPalette>
#include <QScreen>
#include <QSet>
#include <QToolTip>
#include <QWidget>
#include <cmath>

namespace quilvo {

bool registerBundledFonts(const QString& folder, BundledFonts which) {
    // Registering a face costs a parse of its tables: the first frame pays for two, not 18.
    static const QStringList firstFrameFiles{QStringLiteral("BeVietnamPro_400Regular.ttf"),
                                             QStringLiteral("BeVietnamPro_800ExtraBold.ttf")};
    static QSet<QString> registered; // the font database is the process's, and so is this
    bool any = false;
    const QDir fonts(folder);
    // Filtered by hand: a name filter is a wildcard pattern, compiled by the regular expression
    // engine, which nothing else needs before the first frame.
    for (const QString& file : fonts.entryList(QDir::Files, QDir::Name)) {
        const QString path = fonts.absoluteFilePath(file);
        if (!file.endsWith(QLatin1String(".ttf"), Qt::CaseInsensitive) || registered.contains(path) ||
            (which == BundledFonts::firstFrame && !firstFrameFiles.contains(file)))
            continue;
        // From the file itself: the font database maps it only while a face is in use.
        if (QFontDatabase::addApplicationFont(path) >= 0) {
            registered.insert(path);
            any = true;
        } else {
            qCWarning(lcUi).noquote() << "Could not register the font" << path;
        }
    }
    return any;
}

QString bundledFontsFolder() {
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data/fonts"));
}

namespace {
// Points become pixels through the primary screen's logical resolution.
qreal logicalDpi() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInchY() : 96.0;
}
} // namespace

void setFontPixels(QFont& font, qreal pixelSize) {
    if (pixelSize == std::floor(pixelSize)) {
        font.setPixelSize(int(pixelSize));
    } else {
        // A pixel size is whole; a point size is not: set so that it comes out at exactly this
        // many pixels.
        font.setPointSizeF(pixelSize * 72.0 / logicalDpi());
    }
}

qreal requestedPixels(const QFont& font) {
    if (font.pixelSize() > 0)
        return font.pixelSize();
    return font.pointSizeF() * logicalDpi() / 72.0;
}

QFont themeFont(qreal pixelSize, QFont::Weight weight) {
    QFont font(QString::fromLatin1(fontFamily));
    setFontPixels(font, pixelSize);
    font.setWeight(weight);
    return font;
}

QWidget* themeRoot(QWidget* widget) {
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (w->property("quilvoThemeRoot").toBool())
            return w;
    }
    return widget ? widget->window() : nullptr;
}

void setTextColor(QWidget* widget, const QColor& color) {
    widget->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
}

void applyTheme(QWidget* root) {
    QPalette palette = root->palette();
    palette.setColor(QPalette::Window, colors::pageBackground);
    palette.setColor(QPalette::WindowText, colors::strongText);
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, colors::strongText);
    palette.setColor(QPalette::Button, Qt::white);
    palette.setColor(QPalette::ButtonText, colors::strongText);
    palette.setColor(QPalette::Highlight, colors::accent);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::PlaceholderText, colors::hint);
    palette.setColor(QPalette::ToolTipBase, colors::strongText);
    palette.setColor(QPalette::ToolTipText, Qt::white);
    root->setPalette(palette);
    root->setProperty("quilvoThemeRoot", true);
    // For the whole application, so that no widget (tool tips and dialogs included, which are
    // windows of their own) falls back to the system's font.
    QApplication::setFont(themeFont(14));
    QToolTip::setFont(themeFont(13));
    root->setFont(themeFont(14));
    root->setAutoFillBackground(true);

    root->setStyleSheet(QStringLiteral(R"(
QLineEdit, QPlainTextEdit, QTextEdit, QComboBox, QSpinBox {
    background: #FFFFFF; border: 1px solid #E5E7EB; border-radius: 10px; padding: 8px 12px;
    color: #111827; selection-background-color: #4F46E5;
}
QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QComboBox:focus, QSpinBox:focus {
    border: 2px solid #4F46E5; padding: 7px 11px;
}
QPushButton {
    background: #FFFFFF; color: #4F46E5; border: 1px solid #4F46E5; border-radius: 10px;
    padding: 9px 18px; font-weight: 600;
}
QPushButton:hover { background: #EEF2FF; }
QPushButton[primary="true"] { background: #4F46E5; color: #FFFFFF; border: 1px solid #4F46E5; }
QPushButton[primary="true"]:hover { background: #4338CA; border-color: #4338CA; }
QPushButton:disabled, QPushButton[primary="true"]:disabled {
    background: #E5E7EB; color: #9CA3AF; border: 1px solid #E5E7EB;
}
QPushButton[flat="true"] { background: transparent; border: 1px solid transparent; }
QPushButton[flat="true"]:hover { background: #EEF2FF; }
QPushButton:focus { outline: none; border: 2px solid #A5B4FC; }
QProgressBar {
    background: #E5E7EB; border: none; border-radius: 2px; max-height: 4px; min-height: 4px;
}
QProgressBar::chunk { background: #4F46E5; border-radius: 2px; }
QToolTip { background: #111827; color: #FFFFFF; border: none; padding: 4px 8px; }
QDialog { background: #FFFFFF; }
QComboBox::drop-down { border: none; background: transparent; width: 28px; }
QComboBox::down-arrow { image: url(:/icons/keyboard_arrow_down.svg); width: 18px; height: 18px; }
QScrollArea { background: transparent; border: none; }
QScrollArea > QWidget > QWidget { background: transparent; }
QWidget#headerBar { background: #FFFFFF; border-bottom: 1px solid #E5E7EB; }
)"));
}

} // namespace quilvo
