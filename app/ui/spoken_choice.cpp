#include "ui/spoken_choice.h"

#include "ui/announcer.h"

#include <QComboBox>

namespace quilvo {

namespace {

// Worded apart from the list's name (its choice), which a reader would not say twice.
void describe(QComboBox* choices) {
    choices->setAccessibleDescription(QStringLiteral("Đang chọn: ") + choices->currentText());
}

} // namespace

void speakChoice(QComboBox* choices) {
    auto* announcer = new Announcer(choices);
    // A list that has a description of its own keeps it.
    const bool described = !choices->accessibleDescription().isEmpty();
    if (!described)
        describe(choices);
    QObject::connect(choices, &QComboBox::currentIndexChanged, announcer, [choices, announcer, described] {
        if (!described)
            describe(choices);
        if (choices->hasFocus())
            announcer->say(choices->currentText());
    });
}

} // namespace quilvo
