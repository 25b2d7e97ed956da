#pragma once

#include <QObject>
#include <QPointer>

class QLineEdit;

namespace quilvo {

// Has a text field tell assistive technology of its caret only after Qt has told of the focus.
// A field that takes the focus moves its caret (and selects its text) at once, and Qt tells of
// the focus only after that; Orca then follows the caret to the field without a word and takes
// the focus event that comes after for one it has already had, so a field reached by Tab was
// never named. While assistive technology listens, the field's own focus handling (caret,
// selection) runs once the events under way are done. Installed on the application.
class TextFieldFocus : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QLineEdit> m_passing; // the field whose focus handling runs now
};

} // namespace quilvo
