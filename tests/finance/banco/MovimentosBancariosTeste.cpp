/*
 * Helpers for the bank-movement tests that write accounts and movements with bound values through
 * executar, and read back balances, counts and shown messages. conta starts SALDO equal to
 * SALDOINICIAL. movimento writes one row, moves no balance, and then restarts the CODIGO identity
 * at codigo + 1000, so rows the program inserts afterwards get keys past the ones given here.
 * diferenca asks TSaldoContaCorrente for the stored balance minus the rule's and shortens it to
 * brief text.
 */
#include "tests/finance/banco/MovimentosBancariosTeste.h"

#include "platform/money/Currency.h"
#include "platform/money/TDateTime.h"

void MovimentosBancarios::conta(int codigo, const QString& correntista, const QString& saldoInicial,
                                const QString& ativo, int empresa)
{
    // AGENCIA and CONTA come from codigo: codigo 2 gives agency "002" and account "222-0". The
    // bank is always 341.
    executar(QStringLiteral("INSERT INTO CONTA_CORRENTE (CODIGO, EMPRESA, BANCO, AGENCIA, CTA_CORRENTE, NOME_CORRENTISTA,"
                            " ATIVO, SALDOINICIAL, SALDO) VALUES (:CODIGO, :EMPRESA, 341, :AGENCIA, :CONTA, :NOME, :ATIVO,"
                            " :SALDO, :SALDO)"),
             {{"CODIGO", codigo},
              {"EMPRESA", empresa},
              {"AGENCIA", QStringLiteral("00%1").arg(codigo)},
              {"CONTA", QStringLiteral("%1-0").arg(codigo * 111)},
              {"NOME", correntista},
              {"ATIVO", ativo},
              {"SALDO", QVariant::fromValue(Currency::fromText(saldoInicial))}});
}

void MovimentosBancarios::movimento(int codigo, int conta, const QDate& data, const QString& dc, const QString& valor,
                                    const QString& efetivado, const QString& observacoes, const QString& estornado)
{
    const Currency v = Currency::fromText(valor);
    // The value goes to VLR_CREDITO or VLR_DEBITO according to dc; any other dc leaves both at
    // zero. Empty observacoes are bound as null.
    executar(QStringLiteral("INSERT INTO CONTA_CORRENTE_MOVIMENTO (CODIGO, EMPRESA, CTA_CORRENTE, DATA, DC, VLR_CREDITO,"
                            " VLR_DEBITO, DOCUMENTO, HISTORICO, EFETIVADO, OBSERVACOES, ESTORNADO, ID_USUARIO) VALUES (:CODIGO, 1,"
                            " :CONTA, :DATA, :DC, :CREDITO, :DEBITO, :DOCUMENTO, :HISTORICO, :EFETIVADO, :OBS, :ESTORNADO, 1)"),
             {{"CODIGO", codigo},
              {"CONTA", conta},
              {"DATA", QVariant::fromValue(TDateTime::fromDate(data))},
              {"DC", dc},
              {"CREDITO", QVariant::fromValue(dc == u"CREDITO" ? v : Currency(0))},
              {"DEBITO", QVariant::fromValue(dc == u"DEBITO" ? v : Currency(0))},
              {"DOCUMENTO", QStringLiteral("D%1").arg(codigo)},
              {"HISTORICO", QStringLiteral("MOV %1").arg(codigo)},
              {"EFETIVADO", efetivado},
              {"OBS", observacoes.isEmpty() ? QVariant() : QVariant(observacoes)},
              {"ESTORNADO", estornado}});
    // The program's own inserts take their keys from the identity, past the ones given here.
    executar(QStringLiteral("ALTER TABLE CONTA_CORRENTE_MOVIMENTO ALTER CODIGO RESTART WITH %1").arg(codigo + 1000));
}

QString MovimentosBancarios::saldo(int conta)
{
    return valor(QStringLiteral("SELECT SALDO FROM CONTA_CORRENTE WHERE CODIGO = :C"), {{"C", conta}});
}

QString MovimentosBancarios::diferenca(int conta)
{
    QString texto = TSaldoContaCorrente(dm.DBConexao).ConferirSaldo(conta).toText(4, false);
    // Trims the four-decimal text back to its shortest form: "-50,5000" becomes "-50,5" and
    // "0,0000" becomes "0". The loop runs only while a comma remains, so zeros in the integer part
    // are kept.
    while (texto.contains(u',') && (texto.endsWith(u'0') || texto.endsWith(u',')))
        texto.chop(1);
    return texto;
}

int MovimentosBancarios::quantidadeMovimentos()
{
    return valor(QStringLiteral("SELECT COUNT(*) FROM CONTA_CORRENTE_MOVIMENTO")).toInt();
}

QStringList MovimentosBancarios::mensagens() const
{
    QStringList r;
    // Keeps only each call's text, in the order the presenter recorded them.
    for (const RecordingPresenter::Call& c : tela.messages())
        r.append(c.text);
    return r;
}
