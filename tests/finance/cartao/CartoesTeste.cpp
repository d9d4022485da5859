/*
 * Builds the card fixture on top of the bank movements fixture: a second company, one account for
 * each company, and sale 123, already FATURADO, which every card row points to. cartao writes a
 * row while the sale is briefly reopened, then sets its fee apart. linha and movimentoDe read a
 * row back for assertions, and avisos and ultimoTitulo read what the recording presenter showed.
 * SetUp has to run before cartao, because the rows refer to sale 123 and are settled into these
 * accounts.
 */
#include "tests/finance/cartao/CartoesTeste.h"

#include "finance/cartao/TFrmBaixarCartaoLogica.h"
#include "platform/money/Currency.h"
#include "platform/money/TDateTime.h"

void Cartoes::SetUp()
{
    // The base runs first, so company 1 and the bank tests' data exist before the second company
    // and the accounts are added.
    MovimentosBancarios::SetUp();
    inserirEmpresa(2, QStringLiteral("FILIAL"), QStringLiteral("11444777000161"));
    dm.NomeTerminal = QStringLiteral("CAIXA01");
    // Account 1 opens at 1000, which is why the screen tests expect saldo(1) to read 1148 after a
    // net of 148 is settled into it.
    conta(1, QStringLiteral("LOJA"), QStringLiteral("1000"));
    conta(2, QStringLiteral("FILIAL"), QStringLiteral("500"), QStringLiteral("SIM"), 2);
    // The concluded sale the card rows come from: only a sale in force offers its rows.
    executar(QStringLiteral("INSERT INTO VENDAS (CODIGO, EMPRESA, STATUS, NFE_TRANSMITIDO, OPERACAO)"
                            " VALUES (123, 1, 'FATURADO', 'NAO', 'SAIDA')"));
}

int Cartoes::cartao(const QString& documento, const QString& quantia, const QDate& data, const QDate& vencimento,
                    int empresa, const QString& tarifa, const QString& especie)
{
    // Written while the sale took payments, as the card dialog writes its rows.
    comVendaAberta(123, [&] {
        // TIPO is ESPECIE without its first seven characters: "CARTAO CREDITO" gives "CREDITO" and
        // "CARTAO DEBITO" gives "DEBITO". The creation and update stamps both take the sale date.
        executar(QStringLiteral("INSERT INTO FIN_CARTAO (EMPRESA, IDVENDA, IDOPERADOR, VALOR, FORMA_PAGTO, PARCELA, VENCIMENTO,"
                                " TIPO, TIPO_CARTAO, ESPECIE, QUITADO, CARTAO_NSU, CARTAO_BANDEIRA, DOCUMENTO, VENDEDOR,"
                                " CLIENTE, NOTAFISCAL, DATA, DATA_CRIACAO, DATA_ATUALIZACAO, HISTORICO)"
                                " VALUES (:EMPRESA, 123, 1, :VALOR, 1, 1, :VENCIMENTO, 'RECEBER', :TIPO, :ESPECIE, 'NAO',"
                                " '000123', 1, :DOCUMENTO, 1, 1, '123', :DATA, :AGORA, :AGORA, 'VENDA 123')"),
                 {{"EMPRESA", empresa},
                  {"VALOR", QVariant::fromValue(Currency::fromText(quantia))},
                  {"VENCIMENTO", QVariant::fromValue(TDateTime::fromDate(vencimento))},
                  {"TIPO", especie.mid(7)},
                  {"ESPECIE", especie},
                  {"DOCUMENTO", documento},
                  {"DATA", QVariant::fromValue(TDateTime::fromDate(data))},
                  {"AGORA", QVariant::fromValue(TDateTime::fromDate(data))}});
    });
    // The row just written is taken to be the one with the highest CODIGO.
    const int codigo = valor(QStringLiteral("SELECT MAX(CODIGO) FROM FIN_CARTAO")).toInt();
    // The fee is written after comVendaAberta returns. An empty fee skips the UPDATE, so
    // DESPESAS_CARTAO_VALOR stays as the INSERT left it.
    if (!tarifa.isEmpty())
        executar(QStringLiteral("UPDATE FIN_CARTAO SET DESPESAS_CARTAO_VALOR = :T WHERE CODIGO = :C"),
                 {{"T", QVariant::fromValue(Currency::fromText(tarifa))}, {"C", codigo}});
    return codigo;
}

QString Cartoes::linha(int codigo)
{
    // COALESCE turns each NULL into an empty field, so the separators stay in place and the
    // columns keep their positions whatever is filled in.
    return valor(QStringLiteral("SELECT COALESCE(QUITADO, '') || '|' || COALESCE(STATUS_TRANSACAO, '') || '|' ||"
                                " COALESCE(CONTACAIXA, '') || '|' || COALESCE(PLANO_CONTAS, '') || '|' ||"
                                " COALESCE(CAST(DATA_PAGTO AS VARCHAR(10)), '') || '|' || COALESCE(VALOR_PAGO, '') ||"
                                " '|' || COALESCE(VALOR_LIQUIDO, '') || '|' || COALESCE(LOTE_DOCUMENTO, '')"
                                " FROM FIN_CARTAO WHERE CODIGO = :C"),
                 {{"C", codigo}});
}

int Cartoes::movimentoDe(int codigo)
{
    // COALESCE gives 0 for a row with no bank movement linked, rather than a null that toInt would
    // also read as 0.
    return valor(QStringLiteral("SELECT COALESCE(ID_MOVIMENTO_BANCO, 0) FROM FIN_CARTAO WHERE CODIGO = :C"),
                 {{"C", codigo}})
        .toInt();
}

TOrigemBaixaCartao Cartoes::origem() const
{
    // The tests post with the same origin the windows build from the session, so rows written by
    // both carry the same company, user and terminal.
    return ContasCartao::OrigemDaSessao();
}

QStringList Cartoes::avisos() const
{
    QStringList r;
    // The prefix is removed only where a message starts with it; any other text is kept whole.
    const QString saudacao = QStringLiteral("DONO, \r\n");
    for (const RecordingPresenter::Call& c : tela.messages())
        r.append(c.text.startsWith(saudacao) ? c.text.mid(saudacao.size()) : c.text);
    return r;
}

QString Cartoes::ultimoTitulo() const
{
    const QList<RecordingPresenter::Call> m = tela.messages();
    // Gives an empty title when nothing was shown, so last() is never called on an empty list.
    return m.isEmpty() ? QString() : m.last().messageTitle;
}
