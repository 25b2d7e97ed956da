// A text field reached by Tab is told to assistive technology as focused before its caret and
// selection are: a reader that follows the caret would otherwise land on it without naming it.
// The field still selects its text on Tab, as a field does.

#include "announcements.h"
#include "test_main.h"
#include "ui/text_field_focus.h"

#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

using namespace quilvo;

class TestTextFieldFocus : public QObject {
    Q_OBJECT

private slots:
    void theFocusIsToldBeforeTheCaret() {
        TextFieldFocus order;
        qApp->installEventFilter(&order);
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* first = new QLineEdit(QStringLiteral("một"), &window);
        auto* second = new QLineEdit(QStringLiteral("địa chỉ"), &window);
        second->setAccessibleName(QStringLiteral("Ô thứ hai"));
        column->addWidget(first);
        column->addWidget(second);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        first->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(first->hasFocus());

        quilvo::test::Announcements heard;
        QTest::keyClick(first, Qt::Key_Tab);
        QTRY_COMPARE(second->selectedText(), QStringLiteral("địa chỉ")); // Tab selects, as before
        QList<QAccessible::Event> aboutSecond;
        for (const auto& one : heard.heard())
            if (one.name == QStringLiteral("Ô thứ hai"))
                aboutSecond << one.type;
        QVERIFY2(!aboutSecond.isEmpty() && aboutSecond.first() == QAccessible::Focus,
                 qPrintable(QString::number(aboutSecond.isEmpty() ? -1 : int(aboutSecond.first()), 16)));
        QVERIFY(aboutSecond.contains(QAccessible::TextSelectionChanged) ||
                aboutSecond.contains(QAccessible::TextCaretMoved));

        // Gone on before its turn came: the field that has the focus is the one that handles it.
        QTest::keyClick(second, Qt::Key_Backtab, Qt::ShiftModifier);
        QTest::keyClick(first, Qt::Key_Tab);
        QTest::keyClick(second, Qt::Key_Backtab, Qt::ShiftModifier);
        QTRY_COMPARE(first->selectedText(), QStringLiteral("một"));
        QVERIFY(first->hasFocus());
        qApp->removeEventFilter(&order);
    }
};

QUILVO_TEST_MAIN(TestTextFieldFocus)
#include "tst_text_field_focus.moc"
