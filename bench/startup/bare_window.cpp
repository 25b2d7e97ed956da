// The yardstick: an empty Qt Widgets window of the program's size, which reports its first frame
// the way the program does (a line on the diagnostic output once the first paint pass is done, and
// one once its QApplication is there).
// With --text it draws one line in the default font: drawing any text at all first reads the
// system's font configuration, which the empty window never does.

#include <QApplication>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace {

class BareWindow : public QWidget {
public:
    explicit BareWindow(bool withText)
        : m_withText(withText) {}

protected:
    void paintEvent(QPaintEvent*) override {
        if (m_withText)
            QPainter(this).drawText(rect(), Qt::AlignCenter, QStringLiteral("Quilvo"));
        if (m_reported)
            return;
        m_reported = true;
        QTimer::singleShot(0, this, [] {
            std::fputs("first frame painted\n", stderr);
            std::fflush(stderr);
        });
    }

private:
    const bool m_withText;
    bool m_reported = false;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    std::fputs("application ready\n", stderr);
    BareWindow window(QApplication::arguments().contains(QStringLiteral("--text")));
    window.setWindowTitle(QStringLiteral("bare"));
    window.setGeometry(10, 10, 1180, 760);
    window.show();
    return QApplication::exec();
}
