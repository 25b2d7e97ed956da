#pragma once

class QCoreApplication;

namespace quilvo {

// Puts Qt's own texts (file dialog, text-field menus, standard buttons) into Vietnamese for the
// whole application. Once per process; false when the catalogue could not be loaded.
bool installQtCatalogue(QCoreApplication& application);

} // namespace quilvo
