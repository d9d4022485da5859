#include "tests/support/PastaEsquemasVazios.h"

#include <QFile>

QStringList PastaEsquemasVazios::nomes()
{
    return {
        QStringLiteral("consCad_v2.00.xsd"),        QStringLiteral("consNFeDest_v1.01.xsd"),
        QStringLiteral("consReciNFe_v3.10.xsd"),    QStringLiteral("consReciNFe_v4.00.xsd"),
        QStringLiteral("consSitNFe_v3.10.xsd"),     QStringLiteral("consSitNFe_v4.00.xsd"),
        QStringLiteral("consStatServ_v3.10.xsd"),   QStringLiteral("consStatServ_v4.00.xsd"),
        QStringLiteral("distDFeInt_v1.00.xsd"),     QStringLiteral("distDFeInt_v1.01.xsd"),
        QStringLiteral("downloadNFe_v1.00.xsd"),    QStringLiteral("e110110_v1.00.xsd"),
        QStringLiteral("e110111_v1.00.xsd"),        QStringLiteral("e110140NFCe_v1.00.xsd"),
        QStringLiteral("e110140NFe_v1.00.xsd"),     QStringLiteral("envEPEC_v1.00.xsd"),
        QStringLiteral("envEvento_v1.00.xsd"),      QStringLiteral("eventoEPEC_v0.01.xsd"),
        QStringLiteral("eventoEPEC_v1.00.xsd"),     QStringLiteral("inutNFe_v3.10.xsd"),
        QStringLiteral("inutNFe_v4.00.xsd"),        QStringLiteral("nfe_v3.10.xsd"),
        QStringLiteral("nfe_v4.00.xsd"),            QStringLiteral("retEnviNFe_v3.10.xsd"),
        QStringLiteral("retEnviNFe_v4.00.xsd"),
    };
}

PastaEsquemasVazios::PastaEsquemasVazios(const QStringList& arquivos)
{
    for (const QString& nome : arquivos) {
        QFile f(FPasta.filePath(nome));
        (void)f.open(QIODevice::WriteOnly);
    }
}
