#include "pos/dialogos/TFrmInformarPesoManualLogica.h"

bool TFrmInformarPesoManualLogica::TeclaAceita(QChar aTecla)
{
    return aTecla.isDigit() || aTecla == u',' || aTecla == u'.';
}

Currency TFrmInformarPesoManualLogica::Peso(const QString& aTexto)
{
    QString texto = aTexto.trimmed();
    texto.replace(u'.', u',');
    if (texto.count(u',') > 1 || texto.startsWith(u'-') || texto.startsWith(u'+'))
        return Currency();
    return Currency::fromText(texto);
}
