#include "fiscal/nfce/DiretoriosNFCe.h"

#include "platform/paths/DataRoot.h"

namespace DiretoriosNFCe {

namespace {

// The stored Windows paths; the data root maps "NFCE" and "NFCe" to one folder "NFCe".
const char* const kOriginais[Quantidade] = {
    "C:\\Zavo\\Schemas\\NFe",
    "C:\\Zavo\\NFCe\\Inutilizadas",
    "C:\\Zavo\\NFCE\\GERADAS",
    "C:\\Zavo\\NFCe\\Eventos",
    "C:\\Zavo\\NFCe\\Salvar",
    "C:\\Zavo\\NFCe\\PDF",
    "C:\\Zavo\\Log\\NFCe",
};

} // namespace

QString Caminho(Indice indice)
{
    return DataRoot::map(QString::fromLatin1(kOriginais[indice]));
}

QStringList Lista()
{
    QStringList lista;
    for (int i = 0; i < Quantidade; ++i)
        lista << Caminho(static_cast<Indice>(i));
    return lista;
}

QStringList Criar()
{
    QStringList lista;
    for (int i = 0; i < Quantidade; ++i)
        lista << DataRoot::mapFolder(QString::fromLatin1(kOriginais[i]));
    return lista;
}

} // namespace DiretoriosNFCe
