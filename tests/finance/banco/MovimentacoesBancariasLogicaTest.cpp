// The rules of the bank-movements browser and of its three dialogs on a real database, with the
// program's clock at 31/07/2025 10:20:30 and the recording presenter.

#include <QRegularExpression>

#include <gtest/gtest.h>

#include "finance/banco/TFormDetalheMovimentacaoLogica.h"
#include "finance/banco/TFormLancamentoBancarioLogica.h"
#include "finance/banco/TFormTransferenciaBancariaLogica.h"
#include "finance/banco/TFrmMovimentacoesBancariasLogica.h"
#include "platform/db/Connection.h"
#include "platform/db/QueryModel.h"
#include "tests/finance/banco/MovimentosBancariosTeste.h"

namespace {

// Same day as the program's clock. The browser's default period runs from the first of this month
// up to this day, so a row dated kHoje.addDays(-31), which is 30/06/2025, falls outside it.
const QDate kHoje(2025, 7, 31);

// Each test starts with accounts 1 and 2 holding 100 and 50. Account 3 is created with a fourth
// argument of "NAO", and the tests expect CarregarContas to leave it out of the list.
class MovimentacoesLogica : public MovimentosBancarios
{
protected:
    void SetUp() override
    {
        MovimentosBancarios::SetUp();
        conta(1, QStringLiteral("ITAU LOJA"), QStringLiteral("100"));
        conta(2, QStringLiteral("BRADESCO"), QStringLiteral("50"));
        conta(3, QStringLiteral("ANTIGA"), QStringLiteral("0"), QStringLiteral("NAO"));
    }
    // The browser's rows as "document:operation:value:conciliated:reversed".
    static QStringList linhas(const TFrmMovimentacoesBancariasLogica& l)
    {
        QStringList r;
        const QueryModel& m = l.Modelo();
        for (int i = 0; i < m.rowCount(); ++i) {
            QStringList c;
            // Each column is found by name through columnIndex, so this check does not depend on
            // the grid's column order. The values are the model's display text, such as "100,00",
            // and rows keep the model's order.
            for (const char* coluna : {"NUMERO_DOCUMENTO", "TIPO_OPERACAO", "VALOR", "CONCILIADO", "ESTORNADO"})
                c << m.data(m.index(i, m.columnIndex(QString::fromLatin1(coluna)))).toString();
            r << c.join(u':');
        }
        return r;
    }
};

TEST_F(MovimentacoesLogica, BrowserColumnsDefaultsAndMessages)
{
    movimento(1, 1, kHoje, QStringLiteral("CREDITO"), QStringLiteral("100"));
    movimento(2, 1, kHoje, QStringLiteral("DEBITO"), QStringLiteral("80"), QStringLiteral("NAO"));
    // D3 has a value of zero and its last argument is "SIM", which the browser shows in the
    // reversed column: "D3::0,00:SIM:SIM".
    movimento(3, 2, kHoje.addDays(-2), QStringLiteral("CREDITO"), QStringLiteral("0"), QStringLiteral("SIM"),
              QStringLiteral("lançamento devolvido em 30/07"), QStringLiteral("SIM"));
    // D4 is dated 30/06/2025, outside the default period, so it is missing from the expected rows
    // below.
    movimento(4, 2, kHoje.addDays(-31), QStringLiteral("CREDITO"), QStringLiteral("5"));
    // The word typed in the notes is only a note: the movement is in force and counts.
    movimento(5, 1, kHoje.addDays(-1), QStringLiteral("CREDITO"), QStringLiteral("10"), QStringLiteral("SIM"),
              QStringLiteral("ESTORNADO"));

    TFrmMovimentacoesBancariasLogica l(dm.DBConexao, 1, 1);
    // The default filters run from the first day of kHoje's month up to kHoje.
    EXPECT_EQ(l.Filtros.DataInicial, QDate(2025, 7, 1));
    EXPECT_EQ(l.Filtros.DataFinal, kHoje);
    l.CarregarContas();
    // Only the two active accounts are listed, ordered by description: BRADESCO comes before ITAU
    // LOJA. The other tests rely on this order, with index 0 for BRADESCO and index 1 for ITAU
    // LOJA.
    ASSERT_EQ(l.Contas().size(), 2u);
    EXPECT_EQ(l.Contas()[0].DESCRICAO, QStringLiteral("BRADESCO - Ag: 002 Cc: 222-0"));
    // The expected rows are ordered by date, newest first, and by code, highest first, within a
    // day: D2 and D1 (today), then D5 (yesterday), then D3 (two days back).
    ASSERT_EQ(l.Atualizar(), TFrmMovimentacoesBancariasLogica::TResultado::Atualizado);
    // A row of no value is neither an entry nor a withdrawal, and no transfer (a transfer is told
    // by its history).
    EXPECT_EQ(linhas(l), (QStringList{QStringLiteral("D2:SAÍDA:80,00:NAO:NAO"), QStringLiteral("D1:ENTRADA:100,00:SIM:NAO"),
                                      QStringLiteral("D5:ENTRADA:10,00:SIM:NAO"), QStringLiteral("D3::0,00:SIM:SIM")}));
    const QueryModel& m = l.Modelo();
    QStringList titulos;
    // Only the first 12 columns carry titles. Column 12 holds the movement's id, which the screen
    // test expects to be hidden in the grid.
    for (int c = 0; c < 12; ++c)
        titulos << m.headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(titulos.join(u','), QStringLiteral("Data,Tipo Mov.,Operação,Conta,Conta Destino,Valor,Pessoa,Documento,"
                                                 "Forma Pagto,Conciliado,Estornado,Histórico"));
    EXPECT_EQ(m.columnName(12), QStringLiteral("ID_MOVIMENTACAO"));
    // Dates are shown as dd/MM/yyyy.
    EXPECT_EQ(m.data(m.index(0, 0)).toString(), QStringLiteral("31/07/2025"));
    // The totals add what is in force: the pending 80,00 is listed and not taken out.
    EXPECT_EQ(l.TotalEntradas().toText(2), QStringLiteral("110,00"));
    EXPECT_EQ(l.TotalSaidas().toText(2), QStringLiteral("0,00"));
    // The period balance is 110,00 in entries minus 0,00 in withdrawals, shown through
    // ContasBancarias::Moeda with the "R$ " prefix.
    EXPECT_EQ(ContasBancarias::Moeda(l.SaldoPeriodo()), QStringLiteral("R$ 110,00"));

    // The row actions.
    tela.answer(true);
    // The argument is a grid row, and -1 means no row is selected. Row 1 is D1, which is already
    // conciliated. Row 0 is D2, which is pending and so passes the check.
    l.Conciliar(-1);
    l.Conciliar(1);
    l.Conciliar(0);
    // Row 3 is D3, which is already reversed. Row 0 (D2) asks for confirmation and takes the
    // queued "true" answer; it is the only action in this group that asks.
    l.Estornar(-1);
    l.Estornar(3);
    l.Estornar(0);
    EXPECT_FALSE(l.MovimentoDoDetalhe(-1).has_value());
    // Row 1 holds D1, so the detail is asked for movement id 1.
    EXPECT_EQ(l.MovimentoDoDetalhe(1), std::optional<int>(1));
    EXPECT_EQ(mensagens(), (QStringList{QStringLiteral("Selecione uma movimentação para conciliar."),
                                        QStringLiteral("Esta movimentação já está conciliada."),
                                        QStringLiteral("Funcionalidade em desenvolvimento: Conciliar"),
                                        QStringLiteral("Selecione uma movimentação para estornar."),
                                        QStringLiteral("Esta movimentação já foi estornada."),
                                        QStringLiteral("Confirma o estorno desta movimentação?"),
                                        QStringLiteral("Funcionalidade em desenvolvimento: Estornar"),
                                        QStringLiteral("Selecione uma movimentação para ver os detalhes.")}));
    // This empties the recorded messages, so the next list holds only what follows.
    tela.clear();

    // A final date before the initial one, then no active account: told, rows kept.
    l.Filtros.DataFinal = QDate(2025, 6, 30);
    EXPECT_EQ(l.Atualizar(), TFrmMovimentacoesBancariasLogica::TResultado::DataInvalida);
    // The filters are reset to their defaults before the accounts are deactivated, so the second
    // refusal comes from the accounts alone.
    l.Filtros = TFrmMovimentacoesBancariasLogica::FiltrosPadrao();
    executar(QStringLiteral("UPDATE CONTA_CORRENTE SET ATIVO = 'NAO'"));
    l.CarregarContas();
    EXPECT_EQ(l.Atualizar(), TFrmMovimentacoesBancariasLogica::TResultado::SemContas);
    EXPECT_EQ(mensagens(),
              (QStringList{QStringLiteral("Data inicial não pode ser maior que a data final."),
                           QStringLiteral("Nenhuma conta bancária ativa encontrada. Cadastre uma conta antes de continuar.")}));
    // The 4 rows from the last successful Atualizar stay in the model after both refusals.
    EXPECT_EQ(l.Modelo().rowCount(), 4);
}

// Each case sets the browser's five filters and names the document numbers expected, joined by
// commas in the browser's order.
struct CasoFiltro
{
    const char* nome;
    int conta;
    const char* tipo;
    const char* operacao;
    bool conciliados;
    bool estornados;
    const char* documentos;
};

class FiltrosMovimentacao : public MovimentacoesLogica, public ::testing::WithParamInterface<CasoFiltro>
{
};

TEST_P(FiltrosMovimentacao, SelectTheRows)
{
    const CasoFiltro& c = GetParam();
    movimento(1, 1, kHoje, QStringLiteral("CREDITO"), QStringLiteral("100"));
    movimento(2, 1, kHoje, QStringLiteral("DEBITO"), QStringLiteral("80"), QStringLiteral("NAO"));
    // D3 is a zero credit and D4 is a debit of 7,5; both are marked as reversed by the last
    // argument. D2 is the only row that is not conciliated.
    movimento(3, 2, kHoje, QStringLiteral("CREDITO"), QStringLiteral("0"), QStringLiteral("SIM"), QString(),
              QStringLiteral("SIM"));
    movimento(4, 2, kHoje, QStringLiteral("DEBITO"), QStringLiteral("7,5"), QStringLiteral("SIM"),
              QStringLiteral("devolvido pelo banco"), QStringLiteral("SIM"));
    // Notes that say so, with no reversal: not reversed.
    movimento(7, 1, kHoje.addDays(-1), QStringLiteral("CREDITO"), QStringLiteral("1"), QStringLiteral("SIM"),
              QStringLiteral("ESTORNADO"));
    // A transfer of 20 from account 1 to account 2, its two rows as the transfer writes them.
    movimento(5, 1, kHoje, QStringLiteral("DEBITO"), QStringLiteral("20"));
    movimento(6, 2, kHoje, QStringLiteral("CREDITO"), QStringLiteral("20"));
    // Only the history marks D5 and D6 as a transfer. The "Entrada" and "Saida" cases therefore
    // leave them out, and the "Transferencia" case keeps them.
    executar(QStringLiteral("UPDATE CONTA_CORRENTE_MOVIMENTO SET HISTORICO = IIF(CODIGO = 5, 'TRANSFERÊNCIA PARA: BRADESCO',"
                            " 'TRANSFERÊNCIA DE: ITAU LOJA') WHERE CODIGO IN (5, 6)"));
    TFrmMovimentacoesBancariasLogica l(dm.DBConexao, 1, 1);
    l.CarregarContas();
    l.Filtros.Conta = c.conta;
    l.Filtros.TipoMovimentacao = QString::fromUtf8(c.tipo);
    l.Filtros.TipoOperacao = QString::fromUtf8(c.operacao);
    l.Filtros.ApenasConciliados = c.conciliados;
    l.Filtros.ApenasEstornados = c.estornados;
    // On refusal, the presenter's messages are printed with the failure.
    ASSERT_EQ(l.Atualizar(), TFrmMovimentacoesBancariasLogica::TResultado::Atualizado) << mensagens().join(u'\n').toStdString();
    QStringList docs;
    for (int i = 0; i < l.Modelo().rowCount(); ++i)
        docs << l.Modelo().field(i, QStringLiteral("NUMERO_DOCUMENTO")).asString();
    EXPECT_EQ(docs.join(u','), QString::fromLatin1(c.documentos));
}

INSTANTIATE_TEST_SUITE_P(
    Casos, FiltrosMovimentacao,
    ::testing::Values(CasoFiltro{"Todos", 0, "TODOS", "TODOS", false, false, "D6,D5,D4,D3,D2,D1,D7"},
                      CasoFiltro{"Conta", 2, "TODOS", "TODOS", false, false, "D6,D4,D3"},
                      CasoFiltro{"Credito", 0, "CREDITO", "TODOS", false, false, "D6,D3,D1,D7"},
                      CasoFiltro{"Debito", 0, "DEBITO", "TODOS", false, false, "D5,D4,D2"},
                      // A transfer's rows are transfers, neither entries nor withdrawals.
                      CasoFiltro{"Entrada", 0, "TODOS", "ENTRADA", false, false, "D1,D7"},
                      CasoFiltro{"Saida", 0, "TODOS", "SAÍDA", false, false, "D4,D2"},
                      CasoFiltro{"Transferencia", 0, "TODOS", "TRANSFERÊNCIA", false, false, "D6,D5"},
                      CasoFiltro{"Conciliados", 0, "TODOS", "TODOS", true, false, "D6,D5,D4,D3,D1,D7"},
                      // By the reversal's mark: D7's notes say "ESTORNADO" and it is no reversal.
                      CasoFiltro{"Estornados", 0, "TODOS", "TODOS", false, true, "D4,D3"},
                      CasoFiltro{"Combinados", 2, "DEBITO", "SAÍDA", true, true, "D4"},
                      CasoFiltro{"ContaEDebito", 1, "DEBITO", "TODOS", false, false, "D5,D2"},
                      // A type that is no item of the list reaches the database only as a value.
                      CasoFiltro{"AspasNoTipo", 0, "CREDITO' OR '1'='1", "TODOS", false, false, ""}),
    [](const auto& caso) { return std::string(caso.param.nome); });

// The period's totals equal SUM statements of the same rows, to the fourth decimal.
TEST_F(MovimentacoesLogica, TotalsEqualIndependentSums)
{
    // Four decimals on the credits. Each debit keeps the first 4 characters of the same text, so
    // "3333,3333" becomes "3333" and "0,0049" becomes "0,00". Credits add to 3463,3134, debits to
    // 3462,8 and the balance to 0,5134.
    const char* valores[] = {"0,0049", "10,1251", "3333,3333", "0,0001", "99,9999", "12,345", "7,0051", "0,5"};
    int codigo = 1;
    for (const char* v : valores) {
        // The account alternates between 2 and 1. The credits fall 0 to 4 days back and the debits
        // 0 to 6, so all of them stay within July.
        movimento(codigo, 1 + codigo % 2, kHoje.addDays(-(codigo % 5)), QStringLiteral("CREDITO"), QString::fromLatin1(v));
        movimento(codigo + 100, 1 + codigo % 2, kHoje.addDays(-(codigo % 7)), QStringLiteral("DEBITO"),
                  QString::fromLatin1(v).left(4));
        ++codigo;
    }
    // D500 is dated 21/06/2025, outside the period, and must not reach the totals.
    movimento(500, 1, kHoje.addDays(-40), QStringLiteral("CREDITO"), QStringLiteral("1000"));
    TFrmMovimentacoesBancariasLogica l(dm.DBConexao, 1, 1);
    l.CarregarContas();
    ASSERT_EQ(l.Atualizar(), TFrmMovimentacoesBancariasLogica::TResultado::Atualizado);
    const QString periodo = QStringLiteral(" FROM CONTA_CORRENTE_MOVIMENTO WHERE EMPRESA = 1 AND DATA BETWEEN '2025-07-01' AND '2025-07-31'");
    // The SQL sum's decimal point is turned into a comma. With credits above 3000, toText(4,
    // false) has to give the same digits with no thousands separator for the texts to be equal.
    EXPECT_EQ(l.TotalEntradas().toText(4, false), valor(QStringLiteral("SELECT CAST(SUM(VLR_CREDITO) AS VARCHAR(30))") + periodo).replace(u'.', u','));
    EXPECT_EQ(l.TotalSaidas().toText(4, false), valor(QStringLiteral("SELECT CAST(SUM(VLR_DEBITO) AS VARCHAR(30))") + periodo).replace(u'.', u','));
    EXPECT_EQ(l.SaldoPeriodo().toText(4, false),
              valor(QStringLiteral("SELECT CAST(SUM(VLR_CREDITO - VLR_DEBITO) AS VARCHAR(30))") + periodo).replace(u'.', u','));
}

// Each case fills only the fields before the one it breaks. It names the message and the field the
// validation returns so the window can put the focus there.
struct CasoLancamento
{
    const char* nome;
    int dias;  // after today
    // -1 means no account is selected; 0 is the first listed account, BRADESCO.
    int conta;
    const char* valor;
    const char* historico;
    const char* mensagem;
    TCampoBancario campo;
};

class ValidacaoLancamento : public MovimentacoesLogica, public ::testing::WithParamInterface<CasoLancamento>
{
};

TEST_P(ValidacaoLancamento, OrderMessageAndFocus)
{
    const CasoLancamento& c = GetParam();
    TFormLancamentoBancarioLogica l(dm.DBConexao, 1, 1);
    l.NovoLancamento();
    l.Data = kHoje.addDays(c.dias);
    l.Conta = c.conta;
    l.Valor = QString::fromUtf8(c.valor);
    l.Historico = QString::fromUtf8(c.historico);
    EXPECT_EQ(l.ValidarLancamento(), c.campo);
    EXPECT_EQ(textos(), QStringList{QString::fromUtf8(c.mensagem)});
    // A refused entry writes no row.
    EXPECT_EQ(quantidadeMovimentos(), 0);
}

// The cases follow the order of the checks: date, account, value, then history. Each field left
// empty after the failing one shows that validation stops at the first refusal.
INSTANTIATE_TEST_SUITE_P(
    Casos, ValidacaoLancamento,
    ::testing::Values(
        CasoLancamento{"DataFutura", 1, -1, "", "", "A data não pode ser superior à data atual.", TCampoBancario::Data},
        CasoLancamento{"SemConta", 0, -1, "", "", "Selecione uma conta bancária.", TCampoBancario::Conta},
        CasoLancamento{"SemValor", 0, 0, " ", "", "Informe o valor da movimentação.", TCampoBancario::Valor},
        // Refused by the one reader of typed amounts, with its message.
        CasoLancamento{"ValorInvalido", 0, 0, ",", "",
                       "Valor \",\" inválido: digite apenas números, \",\" para os centavos e \".\" para os milhares.",
                       TCampoBancario::Valor},
        CasoLancamento{"FracaoDeCentavo", 0, 0, "10,005", "", "Valor \"10,005\" inválido: no máximo 2 casas decimais.",
                       TCampoBancario::Valor},
        CasoLancamento{"ValorZero", 0, 0, "0,00", "", "O valor deve ser maior que zero.", TCampoBancario::Valor},
        CasoLancamento{"SemHistorico", 0, 0, "1.234,56", " ", "Informe o histórico da movimentação.",
                       TCampoBancario::Historico},
        // The window tells a transfer by its history: a typed entry does not take it.
        CasoLancamento{"HistoricoDeTransferencia", 0, 0, "10,00", "TRANSFERÊNCIA PARA: BRADESCO",
                       "O histórico \"TRANSFERÊNCIA PARA: BRADESCO\" começa como o de uma transferência entre contas: "
                       "informe outro histórico e clique em Salvar (uma transferência se faz pela sua própria janela). "
                       "Nada foi gravado.",
                       TCampoBancario::Historico}),
    [](const auto& caso) { return std::string(caso.param.nome); });

TEST_F(MovimentacoesLogica, EntrySavesEffectiveOrPending)
{
    TFormLancamentoBancarioLogica l(dm.DBConexao, 1, 1);
    l.NovoLancamento();
    EXPECT_EQ(l.Titulo, QStringLiteral("NOVO LANÇAMENTO BANCÁRIO"));
    // With no movements yet, the document number is DOC1. EntryDocumentAndFailures shows that an
    // existing movement 41 gives DOC42.
    EXPECT_EQ(l.Documento, QStringLiteral("DOC1"));
    EXPECT_TRUE(l.Credito);
    EXPECT_TRUE(l.Efetivar);
    // No account is selected yet, so the balance text is R$ 0,00.
    EXPECT_EQ(l.TextoSaldo(), QStringLiteral("R$ 0,00"));
    ASSERT_EQ(l.Contas().size(), 2u);
    l.Conta = 1;  // ITAU LOJA, by name
    EXPECT_EQ(l.TextoSaldo(), QStringLiteral("R$ 100,00"));
    l.Valor = QStringLiteral("1.234,56");
    l.Historico = QStringLiteral("Depósito");
    l.Observacoes = QStringLiteral("em dinheiro");
    EXPECT_TRUE(l.SalvarLancamento());
    // The effective credit moves the balance at once: 100 + 1.234,56 = 1334,56.
    EXPECT_EQ(saldo(1), QStringLiteral("1334,56"));

    l.NovoLancamento();
    EXPECT_EQ(l.Documento, QStringLiteral("DOC2"));
    l.Conta = 1;
    l.Credito = false;
    // A pending debit is saved but leaves the balance untouched, as the next check shows.
    l.Efetivar = false;
    l.Valor = QStringLiteral("34,56");
    l.Historico = QStringLiteral("Tarifa");
    EXPECT_TRUE(l.SalvarLancamento());
    EXPECT_EQ(saldo(1), QStringLiteral("1334,56"));
    EXPECT_EQ(diferenca(1), QStringLiteral("0"));
    // Amounts are stored with four decimals, and MES/ANO come from the entry's date. The second
    // row ends in an empty field rather than "-", so cleared notes are stored as an empty text,
    // not NULL.
    EXPECT_EQ(valor(QStringLiteral("SELECT LIST(DC || ':' || VLR_CREDITO || ':' || VLR_DEBITO || ':' || DOCUMENTO || ':' ||"
                                   " EFETIVADO || ':' || MES || '/' || ANO || ':' || ID_USUARIO || ':' || COALESCE(OBSERVACOES, '-'), '; ')"
                                   " FROM (SELECT * FROM CONTA_CORRENTE_MOVIMENTO ORDER BY CODIGO)")),
              QStringLiteral("CREDITO:1234.5600:0.0000:DOC1:SIM:7/2025:1:em dinheiro; "
                             "DEBITO:0.0000:34.5600:DOC2:NAO:7/2025:1:"));
    EXPECT_EQ(mensagens(), (QStringList{QStringLiteral("Lançamento salvo com sucesso!"),
                                        QStringLiteral("Lançamento salvo com sucesso!")}));

    // The pending entry is listed as not reconciled.
    TFrmMovimentacoesBancariasLogica b(dm.DBConexao, 1, 1);
    b.CarregarContas();
    b.Atualizar();
    EXPECT_EQ(linhas(b), (QStringList{QStringLiteral("DOC2:SAÍDA:34,56:NAO:NAO"),
                                      QStringLiteral("DOC1:ENTRADA:1.234,56:SIM:NAO")}));

    tela.clear();
    // Two answers are queued, in order: the first Cancelar gets "no" and stays, the second gets
    // "yes" and leaves.
    tela.answer(false);
    tela.answer(true);
    EXPECT_FALSE(l.Cancelar());
    EXPECT_TRUE(l.Cancelar());
    EXPECT_EQ(mensagens(), QStringList(2, QStringLiteral("Deseja realmente cancelar?")));
}

TEST_F(MovimentacoesLogica, EntryDocumentAndFailures)
{
    movimento(41, 1, kHoje, QStringLiteral("CREDITO"), QStringLiteral("1"));
    TFormLancamentoBancarioLogica l(dm.DBConexao, 1, 1);
    EXPECT_EQ(l.GerarNumeroDocumento(), QStringLiteral("DOC42"));
    Connection fechada;
    TFormLancamentoBancarioLogica semBanco(fechada, 1, 1);
    // With no open database, the number falls back to DOC followed by the clock as yyyyMMddhhmmss.
    EXPECT_EQ(semBanco.GerarNumeroDocumento(), QStringLiteral("DOC20250731102030"));
    semBanco.Mostrar();
    ASSERT_EQ(mensagens().size(), 1);
    EXPECT_TRUE(mensagens().at(0).startsWith(QStringLiteral("Erro ao carregar contas: "))) << mensagens().at(0).toStdString();

    // A failing balance change keeps nothing of the entry.
    tela.clear();
    // The trigger raises an error on any change of SALDO, so the entry's balance update fails
    // after its row is written.
    executar(QStringLiteral("CREATE TRIGGER TESTE_FALHA_SALDO FOR CONTA_CORRENTE ACTIVE BEFORE UPDATE POSITION 10 AS\n"
                            "BEGIN\n"
                            "  IF (NEW.SALDO IS DISTINCT FROM OLD.SALDO) THEN EXCEPTION ZAVO_ERRO 'Falha simulada no saldo';\n"
                            "END"));
    l.NovoLancamento();
    l.Conta = 1;
    l.Valor = QStringLiteral("10");
    l.Historico = QStringLiteral("Depósito");
    EXPECT_FALSE(l.SalvarLancamento());
    ASSERT_EQ(mensagens().size(), 1);
    EXPECT_TRUE(mensagens().at(0).startsWith(QStringLiteral("Erro ao atualizar saldo: ")));
    EXPECT_TRUE(mensagens().at(0).contains(QStringLiteral("Falha simulada no saldo")));
    // Only D41 is left: the row written before the failing balance update is undone with it, and
    // the balance stays at 100.
    EXPECT_EQ(quantidadeMovimentos(), 1);
    EXPECT_EQ(saldo(1), QStringLiteral("100"));

    // A failing insert: a history longer than the column.
    tela.clear();
    // The trigger is still in place, but the message prefix shows that the insert fails first,
    // before any balance update.
    l.Historico = QString(300, u'H');
    EXPECT_FALSE(l.SalvarLancamento());
    ASSERT_EQ(mensagens().size(), 1);
    EXPECT_TRUE(mensagens().at(0).startsWith(QStringLiteral("Erro ao salvar lançamento: ")));
    EXPECT_EQ(quantidadeMovimentos(), 1);
}

// Origem and Destino are indexes in the account list: 1 is ITAU LOJA, 0 is BRADESCO, and -1 means
// none is selected.
struct CasoTransferencia
{
    const char* nome;
    int dias;
    int origem;
    int destino;
    const char* valor;
    const char* historico;
    const char* mensagem;
    TCampoBancario campo;
};

class ValidacaoTransferencia : public MovimentacoesLogica, public ::testing::WithParamInterface<CasoTransferencia>
{
};

TEST_P(ValidacaoTransferencia, OrderMessageAndFocus)
{
    const CasoTransferencia& c = GetParam();
    TFormTransferenciaBancariaLogica l(dm.DBConexao, 1, 1);
    l.Mostrar();
    // Mostrar fills in the default history, which each case then replaces.
    EXPECT_EQ(l.Historico, QStringLiteral("Transferência entre contas"));
    l.Data = kHoje.addDays(c.dias);
    l.Origem = c.origem;
    l.Destino = c.destino;
    l.Valor = QString::fromUtf8(c.valor);
    l.Historico = QString::fromUtf8(c.historico);
    EXPECT_EQ(l.ValidarTransferencia(), c.campo);
    EXPECT_EQ(textos(), QStringList{QString::fromUtf8(c.mensagem)});
}

INSTANTIATE_TEST_SUITE_P(
    Casos, ValidacaoTransferencia,
    ::testing::Values(
        CasoTransferencia{"DataFutura", 1, -1, -1, "", "", "A data não pode ser superior à data atual.", TCampoBancario::Data},
        CasoTransferencia{"SemOrigem", 0, -1, -1, "", "", "Selecione a conta de origem.", TCampoBancario::Conta},
        CasoTransferencia{"SemDestino", 0, 1, -1, "", "", "Selecione a conta de destino.", TCampoBancario::ContaDestino},
        CasoTransferencia{"MesmaConta", 0, 1, 1, "", "", "A conta de origem e destino devem ser diferentes.",
                          TCampoBancario::ContaDestino},
        CasoTransferencia{"SemValor", 0, 1, 0, "", "", "Informe o valor da transferência.", TCampoBancario::Valor},
        CasoTransferencia{"ValorInvalido", 0, 1, 0, "1,2,3", "", "Valor \"1,2,3\" inválido: mais de uma vírgula.",
                          TCampoBancario::Valor},
        CasoTransferencia{"ValorZero", 0, 1, 0, "0", "", "O valor deve ser maior que zero.", TCampoBancario::Valor},
        CasoTransferencia{"MaisQueOSaldo", 0, 1, 0, "100,01", "", "Saldo insuficiente na conta de origem.",
                          TCampoBancario::Valor},
        CasoTransferencia{"SemHistorico", 0, 1, 0, "100", "", "Informe o histórico da transferência.",
                          TCampoBancario::Historico}),
    [](const auto& caso) { return std::string(caso.param.nome); });

TEST_F(MovimentacoesLogica, TransferWritesTwoRowsAndKeepsTheSum)
{
    TFormTransferenciaBancariaLogica l(dm.DBConexao, 1, 1);
    l.Mostrar();
    l.Origem = 1;   // ITAU LOJA
    l.Destino = 0;  // BRADESCO
    EXPECT_EQ(l.TextoSaldo(l.Origem), QStringLiteral("R$ 100,00"));
    EXPECT_EQ(l.TextoSaldo(-1), QStringLiteral("R$ 0,00"));
    l.Valor = QStringLiteral("60");
    l.Observacoes = QStringLiteral("aplicação");
    EXPECT_TRUE(l.ExecutarTransferencia());
    // 60 moves from ITAU LOJA to BRADESCO: 100 − 60 = 40 and 50 + 60 = 110.
    EXPECT_EQ(saldo(1) + u'|' + saldo(2), QStringLiteral("40|110"));
    // Both rows share one document number, TRANSF followed by the clock. Each history puts the
    // direction and the other account's name before the typed history, and the browser uses that
    // start to tell a transfer.
    EXPECT_EQ(valor(QStringLiteral("SELECT LIST(CTA_CORRENTE || ':' || DC || ':' || HISTORICO || ':' || DOCUMENTO || ':' ||"
                                   " EFETIVADO || ':' || OBSERVACOES, '; ') FROM (SELECT * FROM CONTA_CORRENTE_MOVIMENTO"
                                   " ORDER BY CODIGO)")),
              QStringLiteral("1:DEBITO:TRANSFERÊNCIA PARA: BRADESCO - Transferência entre contas:TRANSF20250731102030:SIM:aplicação; "
                             "2:CREDITO:TRANSFERÊNCIA DE: ITAU LOJA - Transferência entre contas:TRANSF20250731102030:SIM:aplicação"));

    // The balance loaded when the dialog opened says 40; another terminal took 30 meanwhile.
    l.Mostrar();
    executar(QStringLiteral("UPDATE CONTA_CORRENTE SET SALDO = SALDO - 30 WHERE CODIGO = 1"));
    l.Origem = 1;
    l.Destino = 0;
    l.Valor = QStringLiteral("40");
    // The refusal shows that the balance is read again when transferring. The balance loaded by
    // Mostrar (40) would have covered the 40.
    EXPECT_FALSE(l.ExecutarTransferencia());
    EXPECT_EQ(mensagens().last(), QStringLiteral("Saldo insuficiente na conta de origem."));
    EXPECT_EQ(saldo(1) + u'|' + saldo(2), QStringLiteral("10|110"));
    // Nothing is written; only the two rows of the first transfer remain.
    EXPECT_EQ(quantidadeMovimentos(), 2);
}

TEST_F(MovimentacoesLogica, DetailOfACreditAndOfADebit)
{
    movimento(7, 1, kHoje, QStringLiteral("CREDITO"), QStringLiteral("1234,5"), QStringLiteral("SIM"),
              QStringLiteral("conferido"));
    movimento(8, 2, kHoje, QStringLiteral("DEBITO"), QStringLiteral("80"), QStringLiteral("NAO"));
    executar(QStringLiteral("UPDATE CONTA_CORRENTE_MOVIMENTO SET DATA_CRIACAO = '2025-07-30 08:09:10',"
                            " DATA_ATUALIZACAO = NULL, NOME_TERMINAL = 'CAIXA01' WHERE CODIGO = 7"));
    executar(QStringLiteral("UPDATE CONTA_CORRENTE_MOVIMENTO SET DATA_CRIACAO = NULL, ID_USUARIO = NULL WHERE CODIGO = 8"));
    TFormDetalheMovimentacaoLogica l(dm.DBConexao);
    // Before any movement is shown, the texts are placeholders.
    EXPECT_EQ(l.Detalhe().IdMovimentacao, QStringLiteral("-"));
    EXPECT_EQ(l.Detalhe().Valor, QStringLiteral("R$ 0,00"));

    auto textos = [&l] {
        const TDetalheMovimentacao& d = l.Detalhe();
        return QStringList{d.IdMovimentacao, d.Data, d.TipoMovimentacao, d.Valor, d.ContaBancaria, d.Documento,
                           d.Historico, d.Observacoes, d.Efetivado, d.Usuario, d.Terminal, d.DataCriacao,
                           d.DataAtualizacao};
    };
    l.ExibirDetalhes(7);
    // The value gets a thousands point and the account line joins name, bank, agency and account
    // number. A NULL DATA_ATUALIZACAO shows as "-".
    EXPECT_EQ(textos(), (QStringList{QStringLiteral("7"), QStringLiteral("31/07/2025"), QStringLiteral("ENTRADA (Crédito)"),
                                     QStringLiteral("R$ 1.234,50"),
                                     QStringLiteral("ITAU LOJA - Banco: 341 | Ag: 001 | CC: 111-0"), QStringLiteral("D7"),
                                     QStringLiteral("MOV 7"), QStringLiteral("conferido"), QStringLiteral("SIM (Conciliado)"),
                                     QStringLiteral("Usuário ID: 1"), QStringLiteral("CAIXA01"),
                                     QStringLiteral("30/07/2025 08:09:10"), QStringLiteral("-")}));
    EXPECT_TRUE(l.Detalhe().Credito);
    EXPECT_TRUE(l.Detalhe().EfetivadoSim);
    l.ExibirDetalhes(8);
    // Empty notes read "Sem observações". A NULL user, terminal or creation date each show "-".
    EXPECT_EQ(textos(), (QStringList{QStringLiteral("8"), QStringLiteral("31/07/2025"), QStringLiteral("SAÍDA (Débito)"),
                                     QStringLiteral("R$ 80,00"),
                                     QStringLiteral("BRADESCO - Banco: 341 | Ag: 002 | CC: 222-0"), QStringLiteral("D8"),
                                     QStringLiteral("MOV 8"), QStringLiteral("Sem observações"),
                                     QStringLiteral("NÃO (Pendente)"), QStringLiteral("-"), QStringLiteral("-"),
                                     QStringLiteral("-"), QStringLiteral("-")}));
    EXPECT_FALSE(l.Detalhe().Credito);
    EXPECT_FALSE(l.Detalhe().EfetivadoSim);
    // An unknown id brings the placeholders back and reports "Movimentação não encontrada.".
    l.ExibirDetalhes(99);
    EXPECT_EQ(l.Detalhe().IdMovimentacao, QStringLiteral("-"));
    TFormDetalheMovimentacaoLogica::Editar();
    TFormDetalheMovimentacaoLogica::Imprimir();
    EXPECT_EQ(mensagens(), (QStringList{QStringLiteral("Movimentação não encontrada."),
                                        QStringLiteral("Funcionalidade de edição em desenvolvimento."),
                                        QStringLiteral("Funcionalidade de impressão em desenvolvimento.")}));
}

} // namespace
