/*
 * Finds a company's NFC-e still in contingency and turns them into one reminder: Pendentes reads
 * them through Sql, Texto builds the message from that list, and Lembrar runs both and shows the
 * message only when the list is not empty.
 */
#include "core/TLembreteNFCeOffline.h"

#include "core/TSistemaMensagens.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/money/Format.h"

const QString TLembreteNFCeOffline::Sql = QStringLiteral(
    "SELECT V.CODIGO, V.NUMERO_NOTAFISCAL, V.SERIE, V.EMISSAO FROM VENDAS V"
    " JOIN VIEW_VENDAS_SITUACAO S ON S.CODIGO = V.CODIGO WHERE V.EMPRESA = :EMPRESA"
    " AND S.SITUACAO = 'NFCE_CONTINGENCIA'"
    " ORDER BY V.EMISSAO, V.HORA, V.NUMERO_NOTAFISCAL");

QList<TNFCeOffline> TLembreteNFCeOffline::Pendentes(Connection& AConexao, int AEmpresa)
{
    QList<TNFCeOffline> pendentes;
    Query q(AConexao, Sql);
    // The company is the query's one parameter. Each row becomes one TNFCeOffline, in the order
    // the statement sorts them, and no row gives an empty list.
    q.param(QStringLiteral("EMPRESA")).setInteger(AEmpresa);
    for (q.open(); !q.eof(); q.next()) {
        TNFCeOffline p;
        p.CODIGO = q.field(QStringLiteral("CODIGO")).asInteger();
        p.NUMERO_NOTAFISCAL = q.field(QStringLiteral("NUMERO_NOTAFISCAL")).asInteger();
        // The series is kept without surrounding blanks, as it appears in the reminder's line.
        p.SERIE = q.field(QStringLiteral("SERIE")).asString().trimmed();
        p.EMISSAO = q.field(QStringLiteral("EMISSAO")).asDateTime();
        pendentes.append(p);
    }
    return pendentes;
}

QString TLembreteNFCeOffline::Texto(const QList<TNFCeOffline>& APendentes)
{
    QString texto = QStringLiteral("Existem NFC-e OFFline emitidos em data anterior!\r\n"
                                   "Segundo normativa: É necessário transmiti-los\r\n"
                                   "em no máximo 24 horas após emissão.\r\n");
    for (const TNFCeOffline& p : APendentes)
        texto += QStringLiteral("\r\nNº %1 - série %2 - emitida em %3")
                     .arg(p.NUMERO_NOTAFISCAL, 6, 10, QLatin1Char('0'))
                     .arg(p.SERIE, FormatDateTime(u"dd/mm/yyyy", p.EMISSAO));
    return texto;
}

int TLembreteNFCeOffline::Lembrar(Connection& AConexao, int AEmpresa)
{
    try {
        const QList<TNFCeOffline> pendentes = Pendentes(AConexao, AEmpresa);
        if (!pendentes.isEmpty())
            TSistemaMensagens::Informar(Texto(pendentes), QStringLiteral("NFC-e OFFline"));
        return static_cast<int>(pendentes.size());
    } catch (const std::exception& e) {
        TSistemaMensagens::TratarErro(e, QStringLiteral("Erro ao verificar NFC-e OFFline"), true);
        return 0;
    }
}
