/*
 * Seeds the payables tests' database and reads it back as text. SetUp runs the bank-movement
 * fixture first and then names the terminal, and the seeding helpers insert rows through bound
 * parameters. operacao and edicao build settlement inputs with fixed user, company, terminal and
 * date. The readers turn sums and rows into strings that tests compare directly.
 */
#include "tests/finance/pagar/ContasPagarTeste.h"

#include "platform/money/Currency.h"
#include "platform/money/TDateTime.h"

void ContasPagarTeste::SetUp()
{
    MovimentosBancarios::SetUp();
    // The data module is given the same terminal name ("CX01") that caixa() writes into the
    // register rows.
    dm.NomeTerminal = terminal;
}

void ContasPagarTeste::fornecedor(int codigo, const QString& nome, const QString& cpfCnpj, const QString& ativo)
{
    // An empty cpfCnpj is bound as a null QVariant, so the column is NULL. The fantasy name is "F
    // " plus the name, e.g. "F BETA".
    executar(QStringLiteral("INSERT INTO CAD_FORNECEDOR (CODIGO, EMPRESA, NOME, NOME_FANTASIA, CPF_CNPJ, ATIVO)"
                            " VALUES (:CODIGO, 1, :NOME, :FANTASIA, :CPF, :ATIVO)"),
             {{"CODIGO", codigo},
              {"NOME", nome},
              {"FANTASIA", QStringLiteral("F ") + nome},
              {"CPF", cpfCnpj.isEmpty() ? QVariant() : QVariant(cpfCnpj)},
              {"ATIVO", ativo}});
}

void ContasPagarTeste::titulo(int codigo, int fornecedor, const QString& documento, const QString& valor,
                              const QDate& vencimento, const QString& quitado, int empresaTitulo)
{
    // The amount is parsed by Currency::fromText, so "74,10" and "100" are both accepted. The due
    // date is bound as a TDateTime.
    executar(QStringLiteral("INSERT INTO FIN_CTAPAGAR (CODIGO, EMPRESA, FORNECEDOR, DATA, VENCIMENTO, NOTAFISCAL,"
                            " DOCUMENTO, VALOR, PLANO_CONTAS, HISTORICO, QUITADO, TIPO) VALUES (:CODIGO, :EMPRESA,"
                            " :FORNECEDOR, '2025-07-01', :VENCIMENTO, :NF, :DOCUMENTO, :VALOR, '2.01', :HISTORICO,"
                            " :QUITADO, 'PAGAR')"),
             {{"CODIGO", codigo},
              {"EMPRESA", empresaTitulo},
              {"FORNECEDOR", fornecedor},
              {"VENCIMENTO", QVariant::fromValue(TDateTime::fromDate(vencimento))},
              {"NF", QStringLiteral("NF%1").arg(codigo)},
              {"DOCUMENTO", documento},
              {"VALOR", QVariant::fromValue(Currency::fromText(valor))},
              {"HISTORICO", QStringLiteral("COMPRA %1").arg(codigo)},
              {"QUITADO", quitado}});
    // Each call restarts the code generator at codigo + 1000, e.g. 1011 after title 11, so codes
    // the application generates stay above the seeded ones. The last call decides where it
    // restarts.
    executar(QStringLiteral("ALTER TABLE FIN_CTAPAGAR ALTER CODIGO RESTART WITH %1").arg(codigo + 1000));
}

void ContasPagarTeste::caixa(int id, const QString& status)
{
    // The opening amount is not set here, so tests that need cash in the drawer update
    // VLR_ABRE_CAIXA afterwards.
    executar(QStringLiteral("INSERT INTO CAIXA (ID, EMPRESA, ID_USUARIO, NOME_TERMINAL, STATUS, DATA_ABRE_CAIXA)"
                            " VALUES (:ID, 1, 1, :TERMINAL, :STATUS, '2025-07-31')"),
             {{"ID", id}, {"TERMINAL", terminal}, {"STATUS", status}});
}

TOperacaoBaixaPagar ContasPagarTeste::operacao(int codigo, int caixaBanco, int caixaId)
{
    TOperacaoBaixaPagar op;
    op.CODIGO = codigo;
    op.EMPRESA = 1;
    op.ID_USUARIO = 1;
    op.PAR_CAIXAID = caixaId;
    op.CAIXA_BANCO = caixaBanco;
    op.TERMINAL = QStringLiteral("CX01");
    return op;
}

TEdicaoBaixaPagar ContasPagarTeste::edicao(const QString& pago, std::optional<int> conta)
{
    TEdicaoBaixaPagar e;
    e.VALOR_PAGO = Currency::fromText(pago);
    e.DATA_PAGTO = QDate(2025, 7, 31);
    // Passing an account makes the payment go to "BANCO" on that account. Without one it goes to
    // "CAIXA" with no account.
    e.BANCO_CAIXA = conta ? QStringLiteral("BANCO") : QStringLiteral("CAIXA");
    e.CONTA_CREDITO = conta;
    return e;
}

QString ContasPagarTeste::liquidoCaixa(int codigo)
{
    // Sums debit minus credit over the movements whose DOCUMENTO is "CTAPAGAR:" followed by the
    // code, e.g. "CTAPAGAR:10". COALESCE turns an empty set into "0".
    return valor(QStringLiteral("SELECT COALESCE(SUM(VLR_DEBITO - VLR_CREDITO), 0) FROM CAIXA_MOVIMENTO"
                                " WHERE DOCUMENTO = 'CTAPAGAR:' || :C"),
                 {{"C", codigo}});
}

QString ContasPagarTeste::liquidoBanco(int codigo)
{
    return valor(QStringLiteral("SELECT COALESCE(SUM(VLR_DEBITO - VLR_CREDITO), 0) FROM CONTA_CORRENTE_MOVIMENTO"
                                " WHERE DOCUMENTO = 'CTAPAGAR:' || :C"),
                 {{"C", codigo}});
}

QStringList ContasPagarTeste::linhas(const QString& sql)
{
    Query q(dm.DBConexao, sql);
    QStringList r;
    // Each row's fields are read with asString and joined by '|', so a row of supplier 6, "BOL-9"
    // and 75,3 becomes "6|BOL-9|75,3".
    for (q.open(); !q.eof(); q.next()) {
        QStringList colunas;
        for (int i = 0; i < q.fieldCount(); ++i)
            colunas.append(q.field(i).asString());
        r.append(colunas.join(u'|'));
    }
    return r;
}
