#pragma once

class QComboBox;

namespace quilvo {

// Has a screen reader say a drop-down list's choice as it changes from the keyboard (announced,
// since Orca says nothing of a Qt list's new choice) and, for a list without a description of its
// own, with the list when it takes the focus (as its description: Orca names a labelled list by
// its label alone). Called once the list has its items.
void speakChoice(QComboBox* choices);

} // namespace quilvo
