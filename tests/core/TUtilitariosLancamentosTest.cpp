// The cash, safe, bank and receivable postings of TUtilitarios on a real database: the rows they
// write, the safe's running totals, the caller's transaction, two attachments on one safe, the
// partial settlements, the cancellation and deletion of a sale's receivables, and failures.

#include <thread>

#include <QFile>

#include <gtest/gtest.h>

#include "core/CriarEsquemaBase.h"
#include "core/TUtilitarios.h"
#include "platform/db/DbError.h"
#include "platform/db/Transaction.h"
#include "platform/money/Errors.h"
#include "tests/core/ConsultaTeste.h"
#include "tests/support/EsperaNaTrava.h"
#include "tests/support/TestServer.h"
#include "tests/support/TestSessoes.h"

namespace {

// Drives TUtilitarios' cash, bank, safe, receivable and payable postings against a test database
// and reads the written rows back as text. The Lancamentos fixture registers companies 1 and 2 and
// user 7 'MARIA', activates company 1 and opens a session for that user. The expected rows carry
// that user, company 1 and the test clock's 31/07/2025 10:20:30 wherever a posting stamps them.
// linhas turns a query into rows for exact comparison, falha turns a raised PlatformError into its
// message, and inserirReceber seeds receivables with paid and open balances. ServidorCofre runs
// apart from the fixture, on a server database, with two connections updating one safe row.
TDateTime dia(int a, int m, int d) { return TDateTime::fromDate(QDate(a, m, d)); }

class Lancamentos : public TestSessoes
{
protected:
    // User 7 is the id the expected rows carry in ID_USUARIO, and this session's name MARIA is
    // what AtualizarSaldoCofre writes to USUARIO_ALTERACAO.
    void SetUp() override
    {
        inserirEmpresa(1, QStringLiteral("Loja Matriz"), QStringLiteral("11222333000181"));
        inserirEmpresa(2, QStringLiteral("Loja Filial"));
        inserirUsuario(7, QStringLiteral("MARIA"), QStringLiteral("ADMIN"), 1);
        empresa.DefinirEmpresaAtiva(1);
        ASSERT_TRUE(empresa.EmpresaSelecionada());
        usuario.IniciarSessao(7, QStringLiteral("MARIA"), QStringLiteral("maria"));
    }

    // As the expected rows show, each row comes back as one string with its columns joined by '|',
    // NULL as <null>, dates as dd/MM/yyyy and decimals with a comma.
    QStringList linhas(const QString& sql) { return ConsultaTeste::Linhas(dm.DBConexao, sql); }

    // The raised text, empty when nothing was raised.
    template <typename F>
    static QString falha(F&& f)
    {
        // Only PlatformError and its subclasses are caught, so any other exception leaves the
        // lambda and fails the test. An empty result means the call returned normally.
        try {
            f();
        } catch (const PlatformError& e) {
            return e.mensagem();
        }
        return {};
    }

    // VALOR_PAGO and VALOR_SALDO follow QUITADO: with 'SIM' the whole value is paid and the
    // balance is zero, and with anything else, a null included, nothing is paid and the balance is
    // the whole value. For example, "20" with 'SIM' stores 20 paid and 0 balance. A null quitado
    // or observacao is written as SQL NULL.
    void inserirReceber(int empresaId, int venda, const QString& especie, const char* valor, const QString& quitado,
                        const QString& observacao = QString())
    {
        executar(QStringLiteral("INSERT INTO FIN_CTARECEBER (EMPRESA, IDVENDA, ESPECIE, VALOR, QUITADO, VALOR_PAGO,"
                                " VALOR_SALDO, OBSERVACAO) VALUES (:E, :V, :S, :VALOR, :Q, :PAGO, :SALDO, :OBS)"),
                 {{"E", empresaId},
                  {"V", venda},
                  {"S", especie},
                  {"VALOR", QVariant::fromValue(*Currency::fromXml(QString::fromLatin1(valor)))},
                  {"Q", quitado.isNull() ? QVariant() : QVariant(quitado)},
                  {"PAGO", QVariant::fromValue(quitado == u"SIM" ? *Currency::fromXml(QString::fromLatin1(valor)) : Currency())},
                  {"SALDO", QVariant::fromValue(quitado == u"SIM" ? Currency() : *Currency::fromXml(QString::fromLatin1(valor)))},
                  {"OBS", observacao.isNull() ? QVariant() : QVariant(observacao)}});
    }
};

TEST_F(Lancamentos, CashMovementListsOnlyTheIdsItHas)
{
    // The register both movements go into, open at the terminal.
    executar(QStringLiteral("INSERT INTO CAIXA (ID, EMPRESA, ID_USUARIO, STATUS, NOME_TERMINAL) VALUES (3, 1, 7, 'ABERTO',"
                            " 'CAIXA01')"));
    // Every optional id 0; a chart entry and a due date that are not stored.
    TUtilitarios::SQLInserirControleCaixa(0, 0, 0, QStringLiteral("CAIXA01"), 7, dia(2030, 1, 1), Currency(0),
                                          *Currency::fromXml(QStringLiteral("25.5")), QStringLiteral("PDV"),
                                          QStringLiteral("DINHEIRO"), QStringLiteral("SIM"), 99,
                                          QStringLiteral("VENDA"), QStringLiteral("CREDITO"),
                                          QStringLiteral("Venda à vista"), 0, 3, 0);
    TUtilitarios::SQLInserirControleCaixa(55, 123, 9, QStringLiteral("CAIXA01"), 7, dia(2030, 1, 1), Currency(0),
                                          Currency(80), QStringLiteral("PDV"), QStringLiteral("C-CREDITO"),
                                          QStringLiteral("NAO"), 99, QStringLiteral("VENDA"), QStringLiteral("CREDITO"),
                                          QStringLiteral("Cartão"), 4, 3, 2);
    // Traced: DATA, MES and ANO come from the clock's 31/07/2025, not from the 2030 date passed,
    // and PLN_CONTA is 0 despite the 99 passed. In the first call the zero ids leave ID_VENDA,
    // NOTAFISCAL, ID_CLIENTE, ID_BANDCARTAO and FORMA_PAGTO NULL, while DOCUMENTO keeps 0. In the
    // second, 55 fills DOCUMENTO and ID_VENDA, 123 fills NOTAFISCAL, 9 fills ID_CLIENTE, 4 fills
    // ID_BANDCARTAO and 2 fills FORMA_PAGTO, and register 3 goes into both CONTACAIXA and
    // ID_CAIXA.
    EXPECT_EQ(linhas(QStringLiteral(
                  "SELECT EMPRESA, DATA, DOCUMENTO, CONTACAIXA, PLN_CONTA, DC, HISTORICO, VLR_CREDITO, VLR_DEBITO, MES,"
                  " ANO, FORMA_PAGTO, EFETIVADO, ID_USUARIO, ESPECIE, ID_VENDA, ID_BANDCARTAO, NOME_TERMINAL,"
                  " TIPO_MOVIMENTO, NOTAFISCAL, ID_CLIENTE, ID_CAIXA FROM CAIXA_MOVIMENTO ORDER BY CODIGO")),
              (QStringList{
                  QStringLiteral("1|31/07/2025|0|3|0|CREDITO|Venda à vista|25,5|0|7|2025|<null>|SIM|7|DINHEIRO|<null>|"
                                 "<null>|CAIXA01|VENDA|<null>|<null>|3"),
                  QStringLiteral("1|31/07/2025|55|3|0|CREDITO|Cartão|80|0|7|2025|2|NAO|7|C-CREDITO|55|4|CAIXA01|VENDA|"
                                 "123|9|3"),
              }));
}

TEST_F(Lancamentos, BankMovementMovesTheBalanceOnlyWhenEffective)
{
    executar(QStringLiteral("INSERT INTO CONTA_CORRENTE (CODIGO, EMPRESA, SALDO) VALUES (4, 1, 100)"));
    // The first posting is effective ('SIM') and credits 30.25 to account 4; the second is marked
    // 'NAO' and debits 10.
    TUtilitarios::SQLInserirValorBanco(dia(2030, 1, 1), Currency(0), *Currency::fromXml(QStringLiteral("30.25")),
                                       QStringLiteral("SIM"), 15, QStringLiteral("CREDITO"), QStringLiteral("PIX venda 55"),
                                       QStringLiteral("55"), QStringLiteral("CAIXA01"), 4, 7);
    TUtilitarios::SQLInserirValorBanco(dia(2030, 1, 1), Currency(10), Currency(0), QStringLiteral("NAO"), 15,
                                       QStringLiteral("DEBITO"), QStringLiteral("pendente"), QStringLiteral("56"),
                                       QStringLiteral("CAIXA01"), 4, 7);
    // Every date column holds the clock's day whatever date is passed, the document text is stored
    // as given, and PLN_CONTA keeps the 15 passed, unlike the cash posting.
    EXPECT_EQ(linhas(QStringLiteral(
                  "SELECT EMPRESA, DATA, DATA_VENCIMENTO, DATA_CRIACAO, DATA_ATUALIZACAO, DOCUMENTO, CTA_CORRENTE,"
                  " PLN_CONTA, DC, HISTORICO, VLR_CREDITO, VLR_DEBITO, MES, ANO, EFETIVADO, ID_USUARIO, NOME_TERMINAL"
                  " FROM CONTA_CORRENTE_MOVIMENTO ORDER BY CODIGO")),
              (QStringList{QStringLiteral("1|31/07/2025|31/07/2025|31/07/2025|31/07/2025|55|4|15|"
                                          "CREDITO|PIX venda 55|30,25|0|7|2025|SIM|7|CAIXA01"),
                           QStringLiteral("1|31/07/2025|31/07/2025|31/07/2025|31/07/2025|56|4|15|"
                                          "DEBITO|pendente|0|10|7|2025|NAO|7|CAIXA01")}));
    // Only the effective credit reached the balance: 100 + 30.25 = 130.25, and the pending debit
    // of 10 left it unchanged.
    EXPECT_EQ(valor(QStringLiteral("SELECT SALDO FROM CONTA_CORRENTE WHERE CODIGO = 4")), QStringLiteral("130,25"));
}

TEST_F(Lancamentos, SafeMovementReadsTheRegisterTextAsAnInteger)
{
    // The register id is passed as text: '12' and '0' are stored as numbers, while 'X' and the
    // empty text become NULL.
    const char* caixas[] = {"12", "0", "X", ""};
    for (const char* caixa : caixas)
        TUtilitarios::SQLInserirValorCofre(dia(2025, 8, 5), Currency(0), Currency(40), QStringLiteral("SIM"),
                                           QString::fromLatin1(caixa), QStringLiteral("CREDITO"),
                                           QStringLiteral("Sangria"), QStringLiteral("DINHEIRO"),
                                           QStringLiteral("CAIXA01"), 2, 7);
    // ID_EMPRESA is the active company and DATA_LANCAMENTO and HORA_MOVIMENTO are the clock's,
    // while DATA_VENCIMENTO keeps the 05/08/2025 passed and ID_COFRE is the 2 passed.
    EXPECT_EQ(linhas(QStringLiteral("SELECT ID_EMPRESA, DATA_LANCAMENTO, DATA_VENCIMENTO, ESPECIE, ID_COFRE, ID_CAIXA,"
                                    " DC, HISTORICO, VL_CREDITO, VL_DEBITO, CONFERIDO, ID_USUARIO, NOME_TERMINAL,"
                                    " HORA_MOVIMENTO FROM COFRE_MOVIMENTO ORDER BY CODIGO")),
              (QStringList{
                  QStringLiteral("1|31/07/2025|05/08/2025|DINHEIRO|2|12|CREDITO|Sangria|40|0|SIM|7|CAIXA01|10:20:30"),
                  QStringLiteral("1|31/07/2025|05/08/2025|DINHEIRO|2|0|CREDITO|Sangria|40|0|SIM|7|CAIXA01|10:20:30"),
                  QStringLiteral("1|31/07/2025|05/08/2025|DINHEIRO|2|<null>|CREDITO|Sangria|40|0|SIM|7|CAIXA01|10:20:30"),
                  QStringLiteral("1|31/07/2025|05/08/2025|DINHEIRO|2|<null>|CREDITO|Sangria|40|0|SIM|7|CAIXA01|10:20:30"),
              }));

    // The register's conference and removal, by register and company.
    TUtilitarios::SQLUpdateCofreConferido(0, QStringLiteral("NAO"));
    TUtilitarios::SQLUpdateCofreConferido(12, QStringLiteral("NAO"));
    TUtilitarios::SQLExcluirCaixaCofre(0, 1);
    TUtilitarios::SQLExcluirCaixaCofre(12, 2);
    // Traced: conferring register 0 changed nothing, and conferring register 12 set only the first
    // row to 'NAO'. Removing register 0 in company 1 deleted nothing, and neither did removing
    // register 12 in company 2, because the rows belong to company 1.
    EXPECT_EQ(linhas(QStringLiteral("SELECT COALESCE(ID_CAIXA, -1), CONFERIDO FROM COFRE_MOVIMENTO ORDER BY CODIGO")),
              (QStringList{QStringLiteral("12|NAO"), QStringLiteral("0|SIM"), QStringLiteral("-1|SIM"),
                           QStringLiteral("-1|SIM")}));
    // Register 12 in company 1 removes the one matching row, leaving 3.
    TUtilitarios::SQLExcluirCaixaCofre(12, 1);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM COFRE_MOVIMENTO")), QStringLiteral("3"));
}

// Each case applies one movement to the same stored safe. A debit lowers, and a credit raises,
// both SALDO_FINAL and the total of its species; the debit adds to TOTAL_SAIDAS and the credit to
// TOTAL_ENTRADAS, and the type moves its own total or count.
TEST_F(Lancamentos, SafeTotalsMoveRelativeToTheStoredValues)
{
    struct Caso
    {
        const char* nome;
        int debito;
        int credito;
        const char* especie;
        const char* tipo;
        // SALDO_FINAL, DINHEIRO, CHEQUES, VALES, OUTROS, ENTRADAS, SAIDAS (both NULL before: a total the
        // movement does not touch stays as it was), SANGRIAS, QTD, SUPRIMENTOS, QTD, QTD_DEPOSITOS,
        // QTD_RETIRADAS
        const char* esperado;
    };
    // Traced: a 'cheque' debit of 50 gives 1000 - 50 = 950 and cheques 200 - 50 = 150, so species
    // match without regard to case, and type 'OUTRO' moves no counter. A 'sangria' credit of 30
    // gives 1030 and dinheiro 530 and counts one sangria of 30. A 'SUPRIMENTO' debit of 20 counts
    // one suprimento of 20. 'VALE' 100 empties vales and counts a deposit, and a 'PIX' credit of 5
    // lands in VALOR_OUTROS, 50 + 5 = 55, and counts a withdrawal.
    const Caso casos[] = {
        {"debito cheque", 50, 0, "cheque", "OUTRO", "950|500|150|100|50|<null>|50|0|0|0|0|0|0"},
        {"sangria", 0, 30, "DINHEIRO", "sangria", "1030|530|200|100|50|30|<null>|30|1|0|0|0|0"},
        {"suprimento", 20, 0, "Dinheiro", "SUPRIMENTO", "980|480|200|100|50|<null>|20|0|0|20|1|0|0"},
        {"deposito", 100, 0, "VALE", "DEPOSITO", "900|500|200|0|50|<null>|100|0|0|0|0|1|0"},
        {"retirada", 0, 5, "PIX", "Retirada", "1005|500|200|100|55|5|<null>|0|0|0|0|0|1"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The safe row is recreated for every case, so each expectation starts from 1000, 500,
        // 200, 100 and 50 with NULL entry and exit totals.
        executar(QStringLiteral("DELETE FROM COFRE"));
        executar(QStringLiteral("INSERT INTO COFRE (CODIGO, ID_EMPRESA, SALDO_FINAL, VALOR_DINHEIRO, VALOR_CHEQUES,"
                                " VALOR_VALES, VALOR_OUTROS, TOTAL_ENTRADAS, TOTAL_SAIDAS) VALUES (3, 1, 1000, 500,"
                                " 200, 100, 50, NULL, NULL)"));
        TUtilitarios::AtualizarSaldoCofre(3, Currency(c.debito), Currency(c.credito), QString::fromLatin1(c.especie),
                                          QString::fromLatin1(c.tipo));
        EXPECT_EQ(linhas(QStringLiteral("SELECT SALDO_FINAL, VALOR_DINHEIRO, VALOR_CHEQUES, VALOR_VALES, VALOR_OUTROS,"
                                        " TOTAL_ENTRADAS, TOTAL_SAIDAS, TOTAL_SANGRIAS, QTD_SANGRIAS, TOTAL_SUPRIMENTOS,"
                                        " QTD_SUPRIMENTOS, QTD_DEPOSITOS, QTD_RETIRADAS FROM COFRE")),
                  QStringList{QString::fromLatin1(c.esperado)});
        // The day of the database server, as the statement says CURRENT_DATE.
        EXPECT_EQ(linhas(QStringLiteral("SELECT DATA_ALTERACAO - CURRENT_DATE, USUARIO_ALTERACAO FROM COFRE")),
                  QStringList{QStringLiteral("0|MARIA")});
    }

    // Another company's safe is not this company's.
    executar(QStringLiteral("UPDATE COFRE SET ID_EMPRESA = 2"));
    // Safe 3 now belongs to company 2 and safe 99 does not exist; both fail the same way, and the
    // thrown message is wrapped in 'Erro ao atualizar saldo do cofre: '.
    for (int cofre : {3, 99}) {
        try {
            TUtilitarios::AtualizarSaldoCofre(cofre, Currency(50), Currency(0), QStringLiteral("CHEQUE"),
                                              QStringLiteral("SANGRIA"));
            ADD_FAILURE() << "deveria falhar";
        } catch (const DbError& e) {
            EXPECT_EQ(e.mensagem(), QStringLiteral("Erro ao atualizar saldo do cofre: Falha ao atualizar saldo do cofre!"));
        }
    }
    // The log line carries the method's name and the inner message, without the wrapping text of
    // the thrown error.
    EXPECT_TRUE(linhasMensagens().contains(QStringLiteral(
        "[31/07/2025 10:20:30] [ERRO] SQL_ERRO: Erro em AtualizarSaldoCofre: Falha ao atualizar saldo do cofre!")))
        << linhasMensagens().join(u'\n').toStdString();
}

// The postings run on dm's connection: inside IniciarTransacao they join the caller's transaction,
// and outside one each posting commits by itself.
TEST_F(Lancamentos, PostingsJoinTheCallersTransaction)
{
    executar(QStringLiteral("INSERT INTO COFRE (CODIGO, ID_EMPRESA, SALDO_FINAL) VALUES (3, 1, 100)"));
    auto duas = [] {
        TUtilitarios::SQLInserirValorCofre(dia(2025, 8, 5), Currency(0), Currency(40), QStringLiteral("SIM"),
                                           QStringLiteral("0"), QStringLiteral("CREDITO"), QStringLiteral("Suprimento"),
                                           QStringLiteral("DINHEIRO"), QStringLiteral("CAIXA01"), 3, 7);
        TUtilitarios::AtualizarSaldoCofre(3, Currency(0), Currency(40), QStringLiteral("DINHEIRO"),
                                          QStringLiteral("SUPRIMENTO"));
    };
    const QString sql = QStringLiteral("SELECT (SELECT COUNT(*) FROM COFRE_MOVIMENTO), SALDO_FINAL FROM COFRE");

    dm.IniciarTransacao();
    duas();
    // Cancelling undoes both the movement row and the safe's new balance, leaving no rows and 100.
    dm.CancelarTransacao();
    EXPECT_EQ(linhas(sql), QStringList{QStringLiteral("0|100")});

    dm.IniciarTransacao();
    duas();
    // A second attachment sees committed data only: before ConfirmarTransacao it still reads 0 and
    // 100, and after it one row and 100 + 40 = 140.
    Connection outra;
    outra.open(banco.banco().params());
    EXPECT_EQ(ConsultaTeste::Linhas(outra, sql), QStringList{QStringLiteral("0|100")}) << "not before the commit";
    dm.ConfirmarTransacao();
    EXPECT_EQ(ConsultaTeste::Linhas(outra, sql), QStringList{QStringLiteral("1|140")});

    // Alone, a posting commits at once.
    duas();
    // No transaction is left open afterwards, and the other attachment sees the second pair at
    // once: 2 rows and 180.
    EXPECT_FALSE(dm.EmTransacao());
    EXPECT_EQ(ConsultaTeste::Linhas(outra, sql), QStringList{QStringLiteral("2|180")});
    outra.close();
}

TEST_F(Lancamentos, PartialSettlementRemaindersOfReceivablesAndPayables)
{
    const QString receber = QStringLiteral(
        "SELECT EMPRESA, COALESCE(CLIENTE, -1), COALESCE(VENDEDOR, -1), DATA, VENCIMENTO, NOTAFISCAL, DOCUMENTO, VALOR,"
        " PLANO_CONTAS, FORMA_PAGTO, HISTORICO, COMPLEMENTAR, ID_TITULO_ORIGEM, COALESCE(IDVENDA, -1)"
        " FROM FIN_CTARECEBER ORDER BY CODIGO");
    // With 'I', pContasReceberBaixaParcial inserts a remainder receivable, here one of 60 for
    // title id 101 and one of 15 for title 102, the latter with customer and seller 0.
    TUtilitarios::pContasReceberBaixaParcial(9, 4, dia(2025, 7, 31), dia(2025, 8, 30), QStringLiteral("321"),
                                             QStringLiteral("123"), Currency(60), QStringLiteral("1.1.01"), 2,
                                             QStringLiteral("I"), 101, 0);
    TUtilitarios::pContasReceberBaixaParcial(0, 0, dia(2025, 7, 31), dia(2025, 8, 30), QStringLiteral("321"),
                                             QStringLiteral("123"), Currency(15), QStringLiteral("1.1.01"), 2,
                                             QStringLiteral("I"), 102, 0);
    // Another company's remainder claiming the same title code.
    executar(QStringLiteral("INSERT INTO FIN_CTARECEBER (EMPRESA, CLIENTE, VENDEDOR, DATA, DOCUMENTO, COMPLEMENTAR)"
                            " VALUES (2, 9, 4, '2025-07-31', '123-(P)', 'SIM')"));
    // Traced: each remainder gets DOCUMENTO '123' with '-(P)' appended, NOTAFISCAL the '321'
    // passed, HISTORICO '(PARCELA COMPLEMENTAR) 123', COMPLEMENTAR 'SIM' and ID_TITULO_ORIGEM the
    // title id, in the active company. A customer and seller of 0 are stored as NULL, shown as -1
    // through COALESCE.
    EXPECT_EQ(linhas(receber),
              (QStringList{QStringLiteral("1|9|4|31/07/2025|30/08/2025|321|123-(P)|60|1.1.01|2|(PARCELA COMPLEMENTAR) 123|SIM|101|-1"),
                           QStringLiteral("1|-1|-1|31/07/2025|30/08/2025|321|123-(P)|15|1.1.01|2|(PARCELA COMPLEMENTAR) 123|SIM|102|-1"),
                           QStringLiteral("2|9|4|31/07/2025|<null>|<null>|123-(P)|0|<null>|<null>|<null>|SIM|<null>|-1")}));
    // 'D' finds the remainder by its title alone, whatever document, date and party it is given.
    TUtilitarios::pContasReceberBaixaParcial(9, 4, dia(2025, 7, 31), TDateTime(), QString(), QStringLiteral("123"),
                                             Currency(0), QString(), 0, QStringLiteral("D"), 101, 0);
    // 'D' with title 101 removed only company 1's remainder of that title: the 15 of title 102 and
    // company 2's row with the same document remain.
    EXPECT_EQ(linhas(QStringLiteral("SELECT EMPRESA, VALOR FROM FIN_CTARECEBER ORDER BY CODIGO")),
              (QStringList{QStringLiteral("1|15"), QStringLiteral("2|0")}));

    // Payables: the caller gives document and history; 'D' takes only this company's remainder of
    // that title.
    TUtilitarios::pContasPagarBaixaParcial(5, dia(2025, 7, 31), dia(2025, 8, 30), QStringLiteral("777"),
                                           QStringLiteral("NF777-(P)"), Currency(70), QStringLiteral("2.1.01"), 3,
                                           QStringLiteral("Saldo da NF 777"), QStringLiteral("I"), 201);
    // A company 1 title of the same supplier that is not a remainder, and a company 2 remainder
    // with the same document, must both survive the deletions below.
    executar(QStringLiteral("INSERT INTO FIN_CTAPAGAR (EMPRESA, FORNECEDOR, DATA, DOCUMENTO, COMPLEMENTAR) VALUES"
                            " (1, 5, '2025-07-31', 'NF777', 'NAO')"));
    executar(QStringLiteral("INSERT INTO FIN_CTAPAGAR (EMPRESA, FORNECEDOR, DATA, DOCUMENTO, COMPLEMENTAR) VALUES"
                            " (2, 5, '2025-07-31', 'NF777-(P)', 'SIM')"));
    // Unlike receivables, payables store DOCUMENTO and HISTORICO exactly as passed, with nothing
    // appended.
    EXPECT_EQ(linhas(QStringLiteral("SELECT EMPRESA, FORNECEDOR, DATA, VENCIMENTO, NOTAFISCAL, DOCUMENTO, VALOR,"
                                    " PLANO_CONTAS, FORMA_PAGTO, HISTORICO, COMPLEMENTAR, ID_TITULO_ORIGEM"
                                    " FROM FIN_CTAPAGAR WHERE EMPRESA = 1 AND COMPLEMENTAR = 'SIM'")),
              QStringList{QStringLiteral("1|5|31/07/2025|30/08/2025|777|NF777-(P)|70|2.1.01|3|Saldo da NF 777|SIM|201")});
    // 'D' with title 202 matches nothing, even given the remainder's own document, so the count
    // stays 3.
    TUtilitarios::pContasPagarBaixaParcial(5, dia(2025, 7, 31), TDateTime(), QString(), QStringLiteral("NF777-(P)"),
                                           Currency(0), QString(), 0, QString(), QStringLiteral("D"), 202);
    EXPECT_EQ(linhas(QStringLiteral("SELECT COUNT(*) FROM FIN_CTAPAGAR")), QStringList{QStringLiteral("3")});
    // 'D' with title 201 and no document removes company 1's remainder, leaving the plain title
    // and the other company's remainder.
    TUtilitarios::pContasPagarBaixaParcial(5, dia(2025, 7, 31), TDateTime(), QString(), QString(), Currency(0),
                                           QString(), 0, QString(), QStringLiteral("D"), 201);
    EXPECT_EQ(linhas(QStringLiteral("SELECT EMPRESA, DOCUMENTO, COMPLEMENTAR FROM FIN_CTAPAGAR ORDER BY EMPRESA")),
              (QStringList{QStringLiteral("1|NF777|NAO"), QStringLiteral("2|NF777-(P)|SIM")}));

    // A remainder never goes without its title.
    EXPECT_THROW(TUtilitarios::pContasPagarBaixaParcial(5, dia(2025, 7, 31), TDateTime(), QString(),
                                                        QStringLiteral("X"), Currency(1), QString(), 0, QString(),
                                                        QStringLiteral("I"), 0),
                 InvalidOperationError);
}

TEST_F(Lancamentos, CancellingASaleKeepsWhatWasAlreadyReceived)
{
    inserirReceber(1, 55, QStringLiteral("CREDITOLOJA"), "40", QStringLiteral("NAO"), QStringLiteral("1ª parcela"));
    inserirReceber(1, 55, QStringLiteral("CREDITOLOJA"), "40", QString());
    inserirReceber(1, 55, QStringLiteral("CHEQUE"), "20", QStringLiteral("SIM"));
    inserirReceber(1, 56, QStringLiteral("CHEQUE"), "20", QStringLiteral("NAO"));
    const QString sql = QStringLiteral("SELECT IDVENDA, QUITADO, DATA_PAGTO, VALOR_PAGO, VALOR_SALDO, MOTIVO_BAIXA,"
                                       " OBSERVACAO FROM FIN_CTARECEBER ORDER BY CODIGO");
    TUtilitarios::CencelaParcela(55);
    // CencelaParcela closes every open receivable of sale 55, whether QUITADO is 'NAO' or NULL.
    // Each one is marked 'CENCELADO' with the clock's date, zero paid and zero balance,
    // MOTIVO_BAIXA 999 and the cancellation text appended to OBSERVACAO. A NULL observation leaves
    // the text starting with '- '. The settled cheque and sale 56 stay as they were.
    const QStringList esperado = {
        QStringLiteral("55|CENCELADO|31/07/2025|0|0|999|1ª parcela - CANCELADO VENDA ID:55 EM 31/07/2025 10:20:30"),
        QStringLiteral("55|CENCELADO|31/07/2025|0|0|999|- CANCELADO VENDA ID:55 EM 31/07/2025 10:20:30"),
        QStringLiteral("55|SIM|<null>|20|0|<null>|<null>"),
        QStringLiteral("56|NAO|<null>|0|20|<null>|<null>"),
    };
    EXPECT_EQ(linhas(sql), esperado);
    // A day later, cancelling sale 55 again finds nothing open, so the stamped time stays
    // 10:20:30, and sale 0 touches nothing.
    relogio.advanceSecs(3600 * 24);
    TUtilitarios::CencelaParcela(55);
    TUtilitarios::CencelaParcela(0);
    EXPECT_EQ(linhas(sql), esperado);
}

TEST_F(Lancamentos, SaleReceivablesByCompanyAndId)
{
    inserirReceber(1, 55, QStringLiteral("CHEQUE"), "20.1", QStringLiteral("NAO"));
    inserirReceber(1, 55, QStringLiteral("CHEQUE"), "30", QStringLiteral("SIM"));
    // Received in the office, with its payment date, as the settlement writes it.
    executar(QStringLiteral("UPDATE FIN_CTARECEBER SET DATA_PAGTO = CURRENT_DATE WHERE QUITADO = 'SIM'"));
    inserirReceber(1, 55, QStringLiteral("CREDITOLOJA"), "7", QStringLiteral("NAO"));
    inserirReceber(2, 55, QStringLiteral("CHEQUE"), "1000", QStringLiteral("NAO"));
    for (auto [empresaId, venda] : {std::pair{1, 55}, std::pair{2, 55}, std::pair{1, 56}})
        executar(QStringLiteral("INSERT INTO FIN_CARTAO (EMPRESA, IDVENDA, VALOR) VALUES (:E, :V, 10)"),
                 {{"E", empresaId}, {"V", venda}});
    // The sum takes every cheque of company 1's sale 55, settled or not: 20.1 + 30 = 50.1. Company
    // 2's 1000 and the store credit of 7 are left out.
    EXPECT_EQ(TUtilitarios::SQLGetValorParcelas(55, QStringLiteral("CHEQUE")), *Currency::fromXml(QStringLiteral("50.1")));
    // A species with no rows, sale 0 and an unknown sale all give 0.
    EXPECT_EQ(TUtilitarios::SQLGetValorParcelas(55, QStringLiteral("BOLETO")), Currency(0));
    EXPECT_EQ(TUtilitarios::SQLGetValorParcelas(0, QStringLiteral("CHEQUE")), Currency(0));
    EXPECT_EQ(TUtilitarios::SQLGetValorParcelas(99, QStringLiteral("CHEQUE")), Currency(0));

    // Ids 0 and -1 delete nothing, as the rows left below show.
    for (int id : {0, -1}) {
        TUtilitarios::SQLExcluirCtaReceber(id);
        TUtilitarios::SQLExcluirCtaCartao(id);
    }
    // Deleting sale 55 removes company 1's open receivables, the 20.1 cheque and the 7 store
    // credit, together with its card row, while company 2's rows and sale 56's card row stay.
    TUtilitarios::SQLExcluirCtaReceber(55);
    TUtilitarios::SQLExcluirCtaCartao(55);
    // The settled title stays: its money already reached a register or an account.
    EXPECT_EQ(linhas(QStringLiteral("SELECT EMPRESA, IDVENDA, VALOR, QUITADO FROM FIN_CTARECEBER ORDER BY EMPRESA")),
              (QStringList{QStringLiteral("1|55|30|SIM"), QStringLiteral("2|55|1000|NAO")}));
    EXPECT_EQ(linhas(QStringLiteral("SELECT EMPRESA, IDVENDA FROM FIN_CARTAO ORDER BY EMPRESA, IDVENDA")),
              (QStringList{QStringLiteral("1|56"), QStringLiteral("2|55")}));
}

TEST_F(Lancamentos, ADatabaseFailureIsLoggedAndRaisedUnderTheOperationsName)
{
    // A 300-character text goes into a column that each operation writes. Each call must raise
    // 'Erro em <operation>: ' followed by the database's own text, and the log repeats that text
    // after the timestamp and '[ERRO] SQL_ERRO: '.
    const QString longo = QString(300, u'x');
    struct Caso
    {
        const char* nome;
        std::function<void()> operacao;
    };
    // A movement of register 12 gives SQLUpdateCofreConferido a row to update with the long value.
    executar(QStringLiteral("INSERT INTO COFRE_MOVIMENTO (ID_CAIXA) VALUES (12)"));
    // An open register and an account of the company: what fails is the database's write.
    executar(QStringLiteral("INSERT INTO CAIXA (ID, EMPRESA, ID_USUARIO, STATUS) VALUES (1, 1, 7, 'ABERTO')"));
    executar(QStringLiteral("INSERT INTO CONTA_CORRENTE (CODIGO, EMPRESA) VALUES (1, 1)"));
    const Caso casos[] = {
        {"SQLInserirControleCaixa",
         [&] {
             TUtilitarios::SQLInserirControleCaixa(1, 0, 0, QString(), 7, TDateTime(), Currency(0), Currency(1), QString(),
                                                   longo, QStringLiteral("SIM"), 0, QString(), QString(), QString(), 0, 1, 0);
         }},
        {"SQLInserirValorBanco",
         [&] {
             TUtilitarios::SQLInserirValorBanco(TDateTime(), Currency(0), Currency(1), QStringLiteral("SIM"), 0, QString(),
                                                QString(), longo, QString(), 1, 7);
         }},
        {"SQLInserirValorCofre",
         [&] {
             TUtilitarios::SQLInserirValorCofre(TDateTime(), Currency(0), Currency(1), QStringLiteral("SIM"), QString(),
                                                QString(), QString(), longo, QString(), 1, 7);
         }},
        {"SQLUpdateCofreConferido", [&] { TUtilitarios::SQLUpdateCofreConferido(12, longo); }},
        {"pContasReceberBaixaParcial",
         [&] {
             TUtilitarios::pContasReceberBaixaParcial(1, 1, dia(2025, 7, 31), TDateTime(), QString(), longo, Currency(1),
                                                      QString(), 0, QStringLiteral("I"), 1, 0);
         }},
        {"pContasPagarBaixaParcial",
         [&] {
             TUtilitarios::pContasPagarBaixaParcial(1, dia(2025, 7, 31), TDateTime(), QString(), longo, Currency(1),
                                                    QString(), 0, QString(), QStringLiteral("I"), 1);
         }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // falha gives an empty text when nothing is raised, and that would fail the prefix check.
        const QString texto = falha(c.operacao);
        const QString prefixo = QStringLiteral("Erro em %1: ").arg(QString::fromLatin1(c.nome));
        EXPECT_TRUE(texto.startsWith(prefixo)) << texto.toStdString();
        // Something must follow the prefix: the database's own description of the failure.
        EXPECT_GT(texto.size(), prefixo.size());
        // Firebird's text spans lines; the log holds it whole.
        EXPECT_TRUE(linhasMensagens().join(u'\n').contains(QStringLiteral("[31/07/2025 10:20:30] [ERRO] SQL_ERRO: ") + texto))
            << linhasMensagens().join(u'\n').toStdString();
    }

    // A row another attachment holds: the cancellation and the deletions fail on the lock.
    inserirReceber(1, 55, QStringLiteral("CHEQUE"), "20", QStringLiteral("NAO"));
    executar(QStringLiteral("INSERT INTO FIN_CARTAO (EMPRESA, IDVENDA, VALOR) VALUES (1, 55, 10)"));
    // The other attachment's open transaction updates every row of both tables without committing,
    // so it holds their locks until the rollback below.
    Connection outra;
    outra.open(banco.banco().params());
    outra.defaultTransaction().start();
    ConsultaTeste::Executar(outra, QStringLiteral("UPDATE FIN_CTARECEBER SET HISTORICO = 'x'"));
    ConsultaTeste::Executar(outra, QStringLiteral("UPDATE FIN_CARTAO SET HISTORICO = 'x'"));
    // CencelaParcela raises under the name 'CancelarParcelas', not under its own.
    for (auto [nome, operacao] : {std::pair{"CancelarParcelas", &TUtilitarios::CencelaParcela},
                                  std::pair{"SQLExcluirCtaReceber", &TUtilitarios::SQLExcluirCtaReceber},
                                  std::pair{"SQLExcluirCtaCartao", &TUtilitarios::SQLExcluirCtaCartao}}) {
        const QString texto = falha([&] { operacao(55); });
        EXPECT_TRUE(texto.startsWith(QStringLiteral("Erro em %1: ").arg(QString::fromLatin1(nome)))) << texto.toStdString();
    }
    outra.defaultTransaction().rollback();
    outra.close();

    // The sum logs and gives 0.
    EXPECT_EQ(TUtilitarios::SQLGetValorParcelas(55, longo), Currency(0));
    // Given the long text as the species, the sum's query fails; the failure is logged and 0 is
    // returned instead of raising.
    EXPECT_TRUE(linhasMensagens().join(u'\n').contains(
        QStringLiteral("[31/07/2025 10:20:30] [ERRO] SQL_ERRO: Erro em SQLGetValorParcelas: ")));

    // Without a company nothing is written.
    empresa.LimparSessao();
    // The message names the operation and the reason 'Nenhuma empresa ativa.', the same reason the
    // CFOP look-ups log.
    EXPECT_EQ(falha([] { TUtilitarios::SQLExcluirCtaReceber(55); }),
              QStringLiteral("Erro em SQLExcluirCtaReceber: Nenhuma empresa ativa."));
}

// Two terminals on the shop's server move one safe, the first holding it uncommitted. In one order
// the second is seen waiting on the safe's row (code 3) and the first commits; in the other the
// first holds past the second's wait. Either way the second fails on the row, told as such, and
// writes nothing: the safe holds the first's amount alone, and nothing is lost.
struct CasoCofre
{
    // Names the instantiation, and through it the test database file.
    const char* nome;
    int espera; // the second's lock wait: Longa outlasts the first's commit
};

// Parameterised over the two orders. It uses no fixture, so it builds its own database, sessions
// and connections.
class ServidorCofre : public ::testing::TestWithParam<CasoCofre>
{
};

TEST_P(ServidorCofre, TwoAttachmentsNeverLoseAnUpdate)
{
    const CasoCofre& caso = GetParam();
    // params is empty when no test server is available, and the test is then skipped with
    // TestServer's reason.
    auto params = TestServer::params(QStringLiteral("cofre-concorrente-%1.fdb").arg(QString::fromLatin1(caso.nome)));
    if (!params)
        GTEST_SKIP() << TestServer::motivo().toStdString();
    params->forcedWrites = false;
    TempDataRoot raiz;
    TEstadoMensagensLog estado;
    // Any file left by an earlier run is removed before the database is created with the base
    // schema, company 1 and safe 3 holding 1000.
    QFile::remove(params->database);
    {
        Connection criar;
        criar.createDatabase(*params);
        CriarEsquemaBase(criar);
        ConsultaTeste::Executar(criar, QStringLiteral("INSERT INTO CONFIG_EMPRESAS (EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Loja')"));
        ConsultaTeste::Executar(criar, QStringLiteral("INSERT INTO COFRE (CODIGO, ID_EMPRESA, SALDO_FINAL) VALUES (3, 1, 1000)"));
        criar.close();
    }
    TdmConexao primeiro, segundo;
    Connection monitor;
    primeiro.DBConexao.open(*params);
    // Only the second attachment gets the case's lock wait, so only its update can wait on the
    // first's row.
    segundo.DBConexao.open(EsperaNaTrava::ComEspera(*params, caso.espera));
    // monitor is a third attachment, used to observe the second one waiting.
    monitor.open(*params);
    // lado identifies the second's attachment for EsperarNaLinha.
    const EsperaNaTrava::TLado lado = EsperaNaTrava::DoAnexo(segundo.DBConexao);
    // TUtilitarios works on whichever TdmConexao dmConexao points to, and the switch before each
    // posting relies on that. The previous pointer is saved and put back at the end.
    TdmConexao* anterior = dmConexao;
    dmConexao = &primeiro;
    TSessaoUsuario usuario;
    TSessaoEmpresa empresa;
    empresa.DefinirEmpresaAtiva(1);
    ASSERT_TRUE(empresa.EmpresaSelecionada());

    // The first credits 100 inside an open transaction, leaving safe 3's row changed and
    // uncommitted.
    primeiro.IniciarTransacao();
    TUtilitarios::AtualizarSaldoCofre(3, Currency(0), Currency(100), QStringLiteral("DINHEIRO"), QStringLiteral("SUPRIMENTO"));
    dmConexao = &segundo;
    QString falhou;
    // The second posts 50 on its own thread, because with the long wait it blocks on the held row.
    // falhou is written there and read only after join.
    std::thread outro([&] {
        try {
            TUtilitarios::AtualizarSaldoCofre(3, Currency(0), Currency(50), QStringLiteral("DINHEIRO"),
                                              QStringLiteral("SUPRIMENTO"));
        } catch (const DbError& e) {
            EXPECT_TRUE(e.isLockConflict()) << e.what();
            falhou = e.mensagem();
        }
    });
    // Long wait: the monitor first confirms that the second is waiting on COFRE, then the first
    // commits while it waits. Short wait: the second's wait runs out while the first still holds
    // the row, and only then does the first commit.
    if (caso.espera == EsperaNaTrava::Longa) {
        EXPECT_TRUE(EsperaNaTrava::EsperarNaLinha(monitor, lado, QStringLiteral("COFRE")))
            << "the second terminal never waited on the safe";
        primeiro.ConfirmarTransacao();
        outro.join();
    } else {
        outro.join();
        primeiro.ConfirmarTransacao();
    }
    // Waited for, the safe's row changed under the second: it is refused as on a held row.
    EXPECT_TRUE(falhou.startsWith(QStringLiteral("Erro ao atualizar saldo do cofre: "))) << falhou.toStdString();
    // 1000 + 100 = 1100 with a single suprimento shows that only the first's credit was written.
    // The row is read through the second's connection after both postings have ended.
    EXPECT_EQ(ConsultaTeste::Linhas(segundo.DBConexao, QStringLiteral("SELECT SALDO_FINAL, QTD_SUPRIMENTOS FROM COFRE")),
              QStringList{QStringLiteral("1100|1")});

    // dmConexao is restored before the connections close and the database file is deleted.
    dmConexao = anterior;
    primeiro.DBConexao.close();
    segundo.DBConexao.close();
    monitor.close();
    QFile::remove(params->database);
}

// Each case's nome becomes the test name's suffix.
INSTANTIATE_TEST_SUITE_P(Ordens, ServidorCofre,
                         ::testing::Values(CasoCofre{"EsperaERecusa", EsperaNaTrava::Longa},
                                           CasoCofre{"RetidoAlemDaEspera", EsperaNaTrava::Curta}),
                         [](const ::testing::TestParamInfo<CasoCofre>& i) { return std::string(i.param.nome); });

} // namespace
