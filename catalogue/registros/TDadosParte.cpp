/*
 * Copies the name, address, contact and registration columns of the query's current row into the
 * party. It does not touch the document or the fields that are never loaded.
 */
#include "catalogue/registros/TDadosParte.h"

#include "catalogue/registros/CamposRegistro.h"
#include "platform/db/Query.h"

namespace Registros {

void TDadosParte::LerColunas(const Query& q)
{
    // Unlike the customer loader, texts are copied without trimming.
    auto t = [&q](const char* coluna) { return q.field(QString::fromLatin1(coluna)).asString(); };
    xNome = t("NOME");
    xLgr = t("END_ENDERECO");
    nro = t("END_NUMERO");
    xCpl = t("END_COMPLEMENTO");
    xBairro = t("END_BAIRRO");
    cMun = q.field(QStringLiteral("END_IDCIDADE")).asInteger();
    xMun = t("END_CIDADE");
    cUF = q.field(QStringLiteral("END_IDUF")).asInteger();
    UF = t("END_UF");
    CEP = NumeroCEP(t("END_CEP"));
    fone = t("FONE");
    IE = t("RG_IE");
    email = t("EMAIL");
}

} // namespace Registros
