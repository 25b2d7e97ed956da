/*
 * Loads a translation resource once and keeps it as a named child of the application, whose
 * presence makes later calls return true at once.
 */
#include "ui/qt_catalogue.h"

#include "core/logging.h"

#include <QCoreApplication>
#include <QTranslator>

namespace quilvo {

bool installQtCatalogue(QCoreApplication& application) {
    if (application.findChild<QTranslator*>(QStringLiteral("quilvoQtCatalogue")))
        return true;
    auto* catalogue = new QTranslator(&application);
    catalogue->setObjectName(QStringLiteral("quilvoQtCatalogue"));
    if (!catalogue->load(QStringLiteral(":/i18n/qt_vi.qm"))) {
        qCWarning(lcUi) << "Could not load the Vietnamese catalogue of Qt's texts";
        // Takes the named child away again, so a later call tries to load anew.
        delete catalogue;
        return false;
    }
    return QCoreApplication::installTranslator(catalogue);
}

} // namespace quilvo
