// A refusal of the database reaches the person at the screen as it is: each guard of the schema,
// reached through a window of the program that another terminal overtook, shows its own sentence
// under the window's heading and no line of the engine, and nothing is written; a register held by
// another terminal past the lock's wait says so, on the shop's Firebird server.

#include <functional>
#include <optional>

#include <QFile>
#include <QPushButton>

#include <gtest/gtest.h>

#include "catalogue/partes/TFrmCadClientes.h"
#include "core/caixa/TOrdemTravas.h"
#include "core/caixa/TTravaCaixa.h"
#include "finance/pagar/TFrmCtaPagarBaixasLogica.h"
#include "platform/db/DbError.h"
#include "platform/db/Transaction.h"
#include "pos/caixa/TMovimentoCaixaLogica.h"
#include "pos/pagamento/TFrmReceberChequePDVLogica.h"
#include "tests/finance/pagar/ContasPagarTeste.h"
#include "tests/pos/caixa/CaixaTeste.h"
#include "tests/support/TestServer.h"
#include "tests/support/SituacaoDeTeste.h"

namespace {

// Lines of Firebird's own report that a user must never read.
const char* const kLinhasDoMotor[] = {"exception", "ZAVO_ERRO", "At trigger", "At procedure", "At block",
                                      "Erro de comunicação"};

void SemLinhaDoMotor(const QString& texto)
{
    for (const char* linha : kLinhasDoMotor)
        EXPECT_FALSE(texto.contains(QString::fromUtf8(linha), Qt::CaseInsensitive)) << texto.toStdString();
}

class RecusaComoE;

struct CasoGuarda
{
    const char* nome;
    // Reaches the guard through the window; gives the guard's sentence and a check that nothing
    // was written.
    std::function<std::pair<QString, std::function<void()>>(RecusaComoE&)> executar;
};

void PrintTo(const CasoGuarda& c, std::ostream* os)
{
    *os << c.nome;
}

class RecusaComoE : public ContasPagarTeste, public ::testing::WithParamInterface<CasoGuarda>
{
public:
    // --- The rows of the table, each through the program's own window -------------------------

    // A payable paid in cash from register 1, reversed from a window opened while the register was
    // open; the register closes on another terminal while the reversal's question is on screen.
    std::pair<QString, std::function<void()>> movimentoNoCaixaFechado()
    {
        caixa(1);
        executar(QStringLiteral("UPDATE CAIXA SET VLR_ABRE_CAIXA = 2000 WHERE ID = 1"));
        fornecedor(5, QStringLiteral("ATACADO SUL"));
        titulo(10, 5, QStringLiteral("DOC"), QStringLiteral("100"));
        {
            TFrmCtaPagarBaixasLogica baixa(dm.DBConexao, 1, 1, 1, terminal);
            EXPECT_TRUE(baixa.Abrir(10));
            baixa.IniciarBaixa();
            tela.answer(true);
            TCampoBaixaPagar foco = TCampoBaixaPagar::Nenhum;
            EXPECT_TRUE(baixa.Baixar(foco)) << textos().join(u'\n').toStdString();
        }
        EXPECT_EQ(liquidoCaixa(10), QStringLiteral("100"));
        TFrmCtaPagarBaixasLogica estorno(dm.DBConexao, 1, 1, 1, terminal);
        EXPECT_TRUE(estorno.Abrir(10));
        tela.clear();
        tela.answer(true, [this] { executar(QStringLiteral("UPDATE CAIXA SET STATUS = 'FECHADO' WHERE ID = 1")); });
        EXPECT_FALSE(estorno.Estornar());
        return {QStringLiteral("Nenhum caixa aberto para registrar o estorno."), [this] {
                    EXPECT_EQ(liquidoCaixa(10), QStringLiteral("100"));
                    EXPECT_EQ(valor(QStringLiteral("SELECT QUITADO FROM FIN_CTAPAGAR WHERE CODIGO = 10")),
                              QStringLiteral("SIM"));
                }};
    }

    // The counter's cheque dialog of sale 70 still open; meanwhile the sale was concluded and the
    // cheque received in the office. Deleting it from the dialog is refused.
    std::pair<QString, std::function<void()>> tituloRecebidoExcluido()
    {
        // A sale of 50, which the cheque pays.
        executar(QStringLiteral("INSERT INTO VENDAS (CODIGO, EMPRESA, STATUS, OPERACAO, TIPO_NF, NOME_TERMINAL, EMISSAO,"
                                " TOTAL_NF) VALUES (70, 1, 'ABERTO', 'SAIDA', 'PDV', :T, '2025-07-31', 50)"),
                 {{"T", terminal}});
        TFrmReceberChequePDVLogica dialogo(dm);
        dialogo.FIDVenda = 70;
        dialogo.FValorReceber = Currency::fromText(QStringLiteral("50"));
        dialogo.AoExibir();
        TChequeDigitado cheque;
        cheque.CHQ_BANCO = QStringLiteral("341");
        cheque.DOCUMENTO = QStringLiteral("000123");
        cheque.VENCIMENTO = QDate(2025, 8, 30);
        cheque.VALOR = Currency::fromText(QStringLiteral("50"));
        EXPECT_TRUE(dialogo.AdicionarCheque(cheque));
        const QList<TChequeArmazenado> cheques = dialogo.Cheques();
        EXPECT_EQ(cheques.size(), 1);
        const int codigo = cheques.value(0).CODIGO;
        SituacaoDeTeste::Levar(dm.DBConexao, 70,
                               {{QStringLiteral("STATUS"), QStringLiteral("FATURADO"), {}},
                                {QStringLiteral("NFE_TRANSMITIDO"), QStringLiteral("NAO"), {}}});
        executar(QStringLiteral("UPDATE FIN_CTARECEBER SET QUITADO = 'SIM', VALOR_PAGO = 50, DATA_PAGTO = '2025-07-31'"
                                " WHERE CODIGO = :C"),
                 {{"C", codigo}});
        tela.clear();
        // Asked while the sale still takes payments (its situation is asked first): the database's
        // guard of a received title is what refuses.
        comVendaAberta(70, [&] { EXPECT_FALSE(dialogo.ExcluirCheque(codigo)); });
        return {QStringLiteral("O título %1 da venda 70 já foi recebido: ele não é excluído.").arg(codigo), [this, codigo] {
                    EXPECT_EQ(valor(QStringLiteral("SELECT QUITADO FROM FIN_CTARECEBER WHERE CODIGO = :C"), {{"C", codigo}}),
                              QStringLiteral("SIM"));
                }};
    }

    // The customers' register deletes a customer nothing used when it asked; while the question is
    // on screen another terminal sells to him.
    std::pair<QString, std::function<void()>> registroEmUsoExcluido()
    {
        executar(QStringLiteral("INSERT INTO CAD_CLIENTES (CODIGO, EMPRESA, NOME, ATIVO) VALUES (901, 1, 'CLIENTE 901', 'SIM')"));
        abrir<TFrmCadClientes>();
        pesquisar(QString(), 2);
        EditBuffer* q = janela->QryCadastro;
        for (int i = 0; i < q->rowCount(); ++i) {
            q->setCurrentRow(i);
            if (q->field(QStringLiteral("CODIGO")).asInteger() == 901)
                break;
        }
        EXPECT_EQ(q->field(QStringLiteral("CODIGO")).asInteger(), 901);
        tela.clear();
        tela.answer(true, [this] {
            executar(QStringLiteral("INSERT INTO VENDAS (EMPRESA, ID_CLIENTE, STATUS) VALUES (1, 901, 'FATURADO')"));
        });
        achar<QPushButton>("btnExcluir")->click();
        return {QStringLiteral("Registro em uso: vendas."), [this] {
                    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CAD_CLIENTES WHERE CODIGO = 901")),
                              QStringLiteral("1"));
                }};
    }
};

TEST_P(RecusaComoE, GuardOfTheDatabaseIsToldByItsSentence)
{
    const auto [frase, nadaGravado] = GetParam().executar(*this);
    const QStringList mostradas = textos();
    ASSERT_FALSE(mostradas.isEmpty());
    const QString ultima = mostradas.last();
    EXPECT_TRUE(ultima.endsWith(frase)) << ultima.toStdString();
    SemLinhaDoMotor(ultima);
    nadaGravado();
}

INSTANTIATE_TEST_SUITE_P(
    Guardas, RecusaComoE,
    ::testing::Values(CasoGuarda{"MovimentoNoCaixaFechado", [](RecusaComoE& t) { return t.movimentoNoCaixaFechado(); }},
                      CasoGuarda{"TituloRecebidoExcluido", [](RecusaComoE& t) { return t.tituloRecebidoExcluido(); }},
                      CasoGuarda{"RegistroEmUsoExcluido", [](RecusaComoE& t) { return t.registroEmUsoExcluido(); }}),
    [](const auto& caso) { return std::string(caso.param.nome); });

// --- A register held by another terminal ----------------------------------------------------

// User 7's register open on "CAIXA-01" with 100 and safe 1 holding 1000, on a copy on the shop's
// server: attachment A is this terminal's program (its lock waits 2 seconds), B another terminal.
class RecusaComoEServidor : public CaixaTeste
{
protected:
    void SetUp() override
    {
        CaixaTeste::SetUp();
        cofre(1, "1000");
        FCaixa = turno("100");
        if (!paraOServidor(QStringLiteral("recusa-como-e"), FOutro, 2))
            GTEST_SKIP() << TestServer::motivo().toStdString();
    }
    void TearDown() override
    {
        voltarDoServidor(FOutro);
        CaixaTeste::TearDown();
    }

    TdmConexao FOutro;
    int FCaixa = 0;
};

// B's closing holds the register's row (as it does while it sums); A's withdrawal waits its
// time and is told another terminal is writing that register, and writes nothing.
TEST_F(RecusaComoEServidor, RegisterHeldPastTheWaitIsInUseElsewhere)
{
    Transaction fechamento(FOutro.DBConexao);
    fechamento.start();
    ASSERT_TRUE(TTravaCaixa::TravarAberto(FOutro.DBConexao, &fechamento, FCaixa, 1));

    TMovimentoCaixaLogica sangria(dm, TMovimentoCaixaLogica::TOperacao::Sangria);
    sangria.AoCriar();
    sangria.IDOperadorTexto = QStringLiteral("7");
    ASSERT_TRUE(sangria.CarregarOperador());
    sangria.Senha = QStringLiteral("SEGREDO");
    sangria.ValorTexto = QStringLiteral("10,00");
    tela.clear();
    EXPECT_FALSE(sangria.Concluir());
    const QString mostrada = ultimaMensagem();
    EXPECT_TRUE(mostrada.contains(TOrdemTravas::TextoOcupado(QStringLiteral("o caixa %1").arg(FCaixa))))
        << mostrada.toStdString();
    SemLinhaDoMotor(mostrada);
    fechamento.rollback();
    EXPECT_EQ(linhas(QStringLiteral("SELECT COUNT(*) FROM CAIXA_MOVIMENTO WHERE ID_CAIXA = :C"), {{"C", FCaixa}}),
              QStringList{QStringLiteral("1")});
    EXPECT_EQ(linhas(QStringLiteral("SELECT SALDO FROM VIEW_COFRE_SALDO WHERE CODIGO = 1")), QStringList{QStringLiteral("1000")});
}

} // namespace
