/*
 * The one receiver is held in a QPointer, so a destroyed main window reads as null and
 * PostarFecharAba then posts nothing.
 */
#include "core/TEventoFecharAba.h"

#include <QCoreApplication>

namespace {

QPointer<QObject>& Receptor()
{
    static QPointer<QObject> receptor;
    return receptor;
}

} // namespace

void DefinirReceptorFecharAba(QObject* AReceptor)
{
    Receptor() = AReceptor;
}

QObject* ReceptorFecharAba()
{
    return Receptor().data();
}

void PostarFecharAba(QWidget* AAba)
{
    if (QObject* receptor = Receptor().data())
        QCoreApplication::postEvent(receptor, new TEventoFecharAba(AAba));
}
