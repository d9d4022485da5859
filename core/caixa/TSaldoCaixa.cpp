/*
 * Computes a register's cash in a single query and builds the negative-balance warning.
 * ConfirmarSaida reads that cash outside any transaction and asks the user only when the cash
 * would go below zero.
 */
#include "core/caixa/TSaldoCaixa.h"

#include "core/TSistemaMensagens.h"
#include "platform/db/Query.h"
#include "platform/money/Format.h"

Currency TSaldoCaixa::Dinheiro(Connection& AConexao, Transaction* ATransacao, int ACaixa, int AEmpresa)
{
    // The opening value comes from VLR_ABRE_CAIXA, and 'ABERTURA' credits are left out of the sum.
    // With no cash movements, COALESCE leaves just the opening. For example, opening 100, a cash
    // credit of 50 and a debit of 30 give 120.
    Query q(AConexao,
            QStringLiteral("SELECT COALESCE(C.VLR_ABRE_CAIXA, 0)"
                           " + COALESCE((SELECT SUM(IIF(M.DC = 'CREDITO' AND M.TIPO_MOVIMENTO <> 'ABERTURA',"
                           "     COALESCE(M.VLR_CREDITO, 0), 0) - IIF(M.DC = 'DEBITO', COALESCE(M.VLR_DEBITO, 0), 0))"
                           "   FROM CAIXA_MOVIMENTO M WHERE M.ID_CAIXA = C.ID AND M.EMPRESA = C.EMPRESA"
                           "   AND M.STATUS_MOVIMENTO = 'ATIVO' AND M.ESTORNADO = 'NAO' AND M.ESPECIE = 'DINHEIRO'), 0)"
                           " FROM CAIXA C WHERE C.ID = :CAIXA AND C.EMPRESA = :EMPRESA"));
    if (ATransacao)
        q.setTransaction(ATransacao);
    q.param(QStringLiteral("CAIXA")).setInteger(ACaixa);
    q.param(QStringLiteral("EMPRESA")).setInteger(AEmpresa);
    q.open();
    return q.eof() ? Currency() : q.field(0).asCurrency();
}

QString TSaldoCaixa::TextoSaldoNegativo(const QString& AOperacao, Currency ASaldo, Currency AValor,
                                       const QString& ALugar)
{
    // The final line is ASaldo - AValor, so a balance of 20 and an outflow of 50 show -30.
    return Format(u"O dinheiro do %s ficará NEGATIVO!\r\n\r\nSaldo em dinheiro: R$ %s\r\n%s: R$ %s\r\n"
                  u"Saldo final: R$ %s",
                  {ALugar, FormatFloat(u"#,##0.00", ASaldo), AOperacao, FormatFloat(u"#,##0.00", AValor),
                   FormatFloat(u"#,##0.00", ASaldo - AValor)});
}

bool TSaldoCaixa::ConfirmarSaida(Connection& AConexao, int ACaixa, int AEmpresa, Currency AValor,
                                 const QString& AOperacao)
{
    const Currency saldo = Dinheiro(AConexao, nullptr, ACaixa, AEmpresa);
    // A result of exactly zero is accepted without asking.
    if (saldo - AValor >= Currency())
        return true;
    return TSistemaMensagens::Confirmar(TextoSaldoNegativo(AOperacao, saldo, AValor) +
                                            QStringLiteral("\r\n\r\nDeseja continuar mesmo assim?"),
                                        QStringLiteral("Confirmar Saldo Negativo"));
}
