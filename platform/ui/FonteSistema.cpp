/*
 * Builds the program's font from a family list tried in order, at the given size and weight.
 */
#include "platform/ui/FonteSistema.h"

#include <QStringList>

QFont FonteSegoeUI(int APontos, bool ANegrito)
{
    QFont fonte;
    fonte.setFamilies({QStringLiteral("Segoe UI"), QStringLiteral("Noto Sans"),
                       QStringLiteral("DejaVu Sans")});
    fonte.setPointSize(APontos);
    fonte.setBold(ANegrito);
    return fonte;
}
