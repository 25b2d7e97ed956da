#pragma once

#include <QPointer>
#include <QWidget>

namespace quilvo {

// A page laid over the whole of what it covers (a pushed page, the video preview). While it is
// shown, Tab and Shift+Tab go round its own controls only, so nothing behind it can be reached
// or pressed from the keyboard, and when the control that has the focus goes away (a revoked
// key's row) the focus stays on the page, on its first control; once it is hidden, the focus
// goes back to where it was when the page was made (or to the widget given to returnFocusTo).
class CoveringPage : public QWidget {
    Q_OBJECT
public:
    explicit CoveringPage(QWidget* parent);

    void returnFocusTo(QWidget* widget) { m_returnFocus = widget; }
    // Hides the page (the focus goes back) and deletes it later.
    void dismiss();

protected:
    bool focusNextPrevChild(bool next) override;
    void hideEvent(QHideEvent* event) override;

private:
    // Puts the focus back on the page when it has fallen out of it behind the page.
    void keepFocus();

    QPointer<QWidget> m_returnFocus;
};

// The widget whose controls Tab goes round for `widget`: the covering page it is on, else its window.
QWidget* focusScope(const QWidget* widget);

// The Tab stop after (or before) `from` among the controls inside `scope`, going round; controls
// inside `passOver` (and it) are left out. Null when there is none.
QWidget* tabNeighbour(const QWidget* from, bool next, const QWidget* scope,
                      const QWidget* passOver = nullptr);

// Gives the focus to the first control inside `scope` (as Tab into it would, so a stop that
// stands for others hands it on); false when it has none.
bool focusFirstControl(QWidget* scope);

} // namespace quilvo
