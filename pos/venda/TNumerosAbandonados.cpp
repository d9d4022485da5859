#include "pos/venda/TNumerosAbandonados.h"

#include <QStringList>

#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/money/Clock.h"
#include "platform/money/TDateTime.h"

void TNumerosAbandonados::Registrar(Connection& aConexao, const TNumero& aNumero)
{
    if (aNumero.Numero <= 0)
        return;
    Query q(aConexao,
            QStringLiteral("INSERT INTO NFCE_NUMEROS_ABANDONADOS (EMPRESA, MODELO, SERIE, NUMERO, MOTIVO, ID_VENDA, "
                           "DATA_REGISTRO) SELECT :EMPRESA, '65', :SERIE, :NUMERO, :MOTIVO, :VENDA, :AGORA "
                           "FROM RDB$DATABASE WHERE NOT EXISTS (SELECT 1 FROM NFCE_NUMEROS_ABANDONADOS WHERE "
                           "EMPRESA = :EMPRESA AND MODELO = '65' AND SERIE = :SERIE AND NUMERO = :NUMERO)"));
    q.param(QStringLiteral("EMPRESA")).setInteger(aNumero.Empresa);
    q.param(QStringLiteral("SERIE")).setString(aNumero.Serie.trimmed());
    q.param(QStringLiteral("NUMERO")).setInteger(aNumero.Numero);
    q.param(QStringLiteral("MOTIVO")).setString(aNumero.Motivo.left(255));
    if (aNumero.IDVenda > 0)
        q.param(QStringLiteral("VENDA")).setInteger(aNumero.IDVenda);
    else
        q.param(QStringLiteral("VENDA")).setNull();
    q.param(QStringLiteral("AGORA")).setDateTime(TDateTime::fromDateTime(Clock::now()));
    q.execute();
}

void TNumerosAbandonados::MarcarInutilizados(Connection& aConexao, int aEmpresa, const QString& aSerie, int aInicial,
                                             int aFinal)
{
    Query q(aConexao, QStringLiteral("UPDATE NFCE_NUMEROS_ABANDONADOS SET INUTILIZADO = 'SIM' WHERE EMPRESA = :EMPRESA "
                                     "AND MODELO = '65' AND SERIE = :SERIE AND NUMERO BETWEEN :INICIAL AND :FINAL"));
    q.param(QStringLiteral("EMPRESA")).setInteger(aEmpresa);
    q.param(QStringLiteral("SERIE")).setString(aSerie.trimmed());
    q.param(QStringLiteral("INICIAL")).setInteger(aInicial);
    q.param(QStringLiteral("FINAL")).setInteger(aFinal);
    q.execute();
}

QList<TNumerosAbandonados::TNumero> TNumerosAbandonados::Pendentes(Connection& aConexao, int aEmpresa)
{
    Query q(aConexao, QStringLiteral("SELECT EMPRESA, SERIE, NUMERO, MOTIVO, COALESCE(ID_VENDA, 0) FROM "
                                     "NFCE_NUMEROS_ABANDONADOS WHERE EMPRESA = :EMPRESA AND MODELO = '65' AND "
                                     "INUTILIZADO = 'NAO' ORDER BY SERIE, NUMERO"));
    q.param(QStringLiteral("EMPRESA")).setInteger(aEmpresa);
    QList<TNumero> numeros;
    for (q.open(); !q.eof(); q.next())
        numeros.append({q.field(0).asInteger(), q.field(1).asString(), q.field(2).asInteger(), q.field(3).asString(),
                        q.field(4).asInteger()});
    return numeros;
}

QString TNumerosAbandonados::Texto(const QList<TNumero>& aNumeros)
{
    QStringList partes;
    QString serie;
    QStringList numeros;
    const auto fechar = [&] {
        if (!numeros.isEmpty())
            partes << QStringLiteral("série %1: %2").arg(serie, numeros.join(QStringLiteral(", ")));
        numeros.clear();
    };
    for (const TNumero& n : aNumeros) {
        if (n.Serie != serie) {
            fechar();
            serie = n.Serie;
        }
        numeros << QString::number(n.Numero);
    }
    fechar();
    return partes.join(QStringLiteral("; "));
}
