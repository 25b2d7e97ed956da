// The yardstick: an empty Qt Widgets window of the program's size, which reports its first frame
// the way the program does (a line on the diagnostic output once the first paint pass is done).

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace {

class BareWindow : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        if (m_reported)
            return;
        m_reported = true;
        QTimer::singleShot(0, this, [] {
            std::fputs("first frame painted\n", stderr);
            std::fflush(stderr);
        });
    }

private:
    bool m_reported = false;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    BareWindow window;
    window.setWindowTitle(QStringLiteral("bare"));
    window.setGeometry(10, 10, 1180, 760);
    window.show();
    return QApplication::exec();
}
