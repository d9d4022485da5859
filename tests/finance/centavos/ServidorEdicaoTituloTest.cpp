// Two terminals on the shop's Firebird server: one settles a title while the other edits it from
// a list that still shows it open. The edit is refused while the settlement holds the title, and
// again once it is settled; the settled title keeps its value and payment. And the other way
// round: a settlement from a window opened before the other terminal's edit is refused, nothing
// moves, and the window then settles the title as it stands.

#include <future>
#include <memory>

#include <QFile>

#include <gtest/gtest.h>

#include "finance/baixa/TTravaTitulo.h"
#include "finance/pagar/TBaixaContaPagar.h"
#include "finance/pagar/TFrmCtaPagarBaixasLogica.h"
#include "finance/pagar/TFrmIncluirCtaPagarLogica.h"
#include "finance/receber/TBaixaContaReceber.h"
#include "finance/receber/TFrmCtaReceberBaixasLogica.h"
#include "finance/receber/TFrmIncluirCtaReceberLogica.h"
#include "tests/finance/centavos/FinancasEmCentavosTeste.h"
#include "tests/support/TestServer.h"

namespace {

class FinancasEmCentavosServidor : public FinancasEmCentavos
{
protected:
    void SetUp() override
    {
        FinancasEmCentavos::SetUp();
        // The titles as the entry windows write them, each of 100,00.
        pagar = lancarPagar(QStringLiteral("P-1"), QStringLiteral("100,00"), 283);
        receber = lancarReceber(QStringLiteral("R-1"), QStringLiteral("100,00"), 335);
        // A case of a table names the file too, without the separator of its name.
        const QString arquivo =
            QStringLiteral("centavos-%1.fdb")
                .arg(QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name())
                         .replace(u'/', u'-'));
        if (!TestServer::params(arquivo))
            GTEST_SKIP() << TestServer::motivo().toStdString();
        // The data module on the server copy; B is the other terminal's attachment, waiting on a
        // held row for a second at most.
        dm.DBConexao.close();
        FServidor = TestServer::fileCopy(banco.banco().path(), arquivo);
        ASSERT_TRUE(FServidor);
        dm.DBConexao.open(*FServidor);
        ConnectionParams outro = *FServidor;
        outro.lockTimeoutSeconds = 1;
        FOutro.open(outro);
    }
    void TearDown() override
    {
        if (FServidor) {
            FOutro.close();
            dm.DBConexao.close();
            QFile::remove(FServidor->database);
            dm.DBConexao.open(banco.banco().params());
        }
        FinancasEmCentavos::TearDown();
    }

    // A settles title `codigo` from bank account 3 (all of it), held before its commit while
    // `durante` runs.
    template <class Baixa>
    void baixarSegurando(int codigo, const std::function<void()>& durante)
    {
        // A terminal of its own: nothing else touches its attachment while it is held.
        Connection conexao;
        conexao.open(*FServidor);
        Baixa baixa(conexao);
        std::promise<void> chegou;
        std::promise<void> soltar;
        std::shared_future<void> solta = soltar.get_future().share();
        baixa.DefinirAntesDeConfirmar([&chegou, solta] {
            chegou.set_value();
            solta.wait();
        });
        TOperacaoBaixa op;
        op.CODIGO = codigo;
        op.EMPRESA = 1;
        op.ID_USUARIO = 7;
        op.CAIXA_BANCO = 1;
        op.TERMINAL = QStringLiteral("CAIXA-01");
        TEdicaoBaixa e;
        e.VALOR_PAGO = Currency(100);
        e.DATA_PAGTO = QDate(2025, 7, 31);
        e.BANCO_CAIXA = QStringLiteral("BANCO");
        e.CONTA_CREDITO = 3;
        std::future<void> a = std::async(std::launch::async, [&] { baixa.Baixar(op, e, false); });
        chegou.get_future().wait();
        durante();
        soltar.set_value();
        a.get();
        conexao.close();
    }
    // "VALOR|QUITADO|VALOR_PAGO" of the title, read on B's attachment.
    QString titulo(const QString& tabela, int codigo)
    {
        Query q(FOutro, QStringLiteral("SELECT VALOR || '|' || QUITADO || '|' || VALOR_PAGO FROM %1 WHERE CODIGO = :C")
                            .arg(tabela));
        q.param(QStringLiteral("C")).setInteger(codigo);
        q.open();
        return q.field(0).asString();
    }

    std::optional<ConnectionParams> FServidor;
    Connection FOutro;
    int pagar = 0;
    int receber = 0;
};

TEST_F(FinancasEmCentavosServidor, AnEditFromAStaleListIsRefusedAndTheSettledTitleUnchanged)
{
    const QString emUso = TBaixaTitulo::MensagemTituloEmUso;
    const QString baixado = TTravaTitulo::MotivoFechado(QStringLiteral("SIM"));

    // The payable: B opened "Editar" while the title was open, and types 120,00.
    TFrmIncluirCtaPagarLogica editarPagar(FOutro, 1);
    ASSERT_TRUE(editarPagar.Editar(pagar));
    editarPagar.VALOR = QStringLiteral("120,00");
    baixarSegurando<TBaixaContaPagar>(pagar, [&] {
        EXPECT_EQ(editarPagar.Salvar(), TCampoEntradaPagar::Recusado);
        EXPECT_EQ(ultimaMensagem(), emUso);
    });
    EXPECT_EQ(editarPagar.Salvar(), TCampoEntradaPagar::Recusado);
    EXPECT_EQ(ultimaMensagem(), baixado);
    EXPECT_EQ(titulo(QStringLiteral("FIN_CTAPAGAR"), pagar), QStringLiteral("100.0000|SIM|100.0000"));

    // The receivable alike.
    TFrmIncluirCtaReceberLogica editarReceber(FOutro, 1);
    ASSERT_TRUE(editarReceber.Editar(receber));
    editarReceber.VALOR = QStringLiteral("120,00");
    baixarSegurando<TBaixaContaReceber>(receber, [&] {
        EXPECT_EQ(editarReceber.Salvar(), TCampoEntradaReceber::Recusado);
        EXPECT_EQ(ultimaMensagem(), emUso);
    });
    EXPECT_EQ(editarReceber.Salvar(), TCampoEntradaReceber::Recusado);
    EXPECT_EQ(ultimaMensagem(), baixado);
    EXPECT_EQ(titulo(QStringLiteral("FIN_CTARECEBER"), receber), QStringLiteral("100.0000|SIM|100.0000"));

    // Opened from the list now, "Editar" says why at once and opens nothing.
    TFrmIncluirCtaPagarLogica deNovo(FOutro, 1);
    tela.clear();
    EXPECT_FALSE(deNovo.Editar(pagar));
    EXPECT_EQ(ultimaMensagem(), baixado);
}

struct CasoTituloEditado
{
    const char* nome;
    bool pagar;
};

void PrintTo(const CasoTituloEditado& c, std::ostream* os)
{
    *os << c.nome;
}

class FinancasUmaVezServidor : public FinancasEmCentavosServidor, public testing::WithParamInterface<CasoTituloEditado>
{
protected:
    // "bank movements|register movements|balance of account 3", read on B's attachment.
    QString movimentos()
    {
        Query q(FOutro, QStringLiteral("SELECT (SELECT COUNT(*) FROM CONTA_CORRENTE_MOVIMENTO) || '|' || (SELECT COUNT(*)"
                                       " FROM CAIXA_MOVIMENTO) || '|' || (SELECT SALDO FROM CONTA_CORRENTE WHERE CODIGO = 3)"
                                       " FROM RDB$DATABASE"));
        q.open();
        return q.field(0).asString();
    }
    // B's "Editar" of the title: the amount typed and saved.
    void editar(int codigo, const QString& valor)
    {
        if (GetParam().pagar) {
            TFrmIncluirCtaPagarLogica e(FOutro, 1);
            ASSERT_TRUE(e.Editar(codigo));
            e.VALOR = valor;
            ASSERT_EQ(e.Salvar(), TCampoEntradaPagar::Nenhum) << ultimaMensagem().toStdString();
        } else {
            TFrmIncluirCtaReceberLogica e(FOutro, 1);
            ASSERT_TRUE(e.Editar(codigo));
            e.VALOR = valor;
            ASSERT_EQ(e.Salvar(), TCampoEntradaReceber::Nenhum) << ultimaMensagem().toStdString();
        }
    }
};

TEST_P(FinancasUmaVezServidor, ASettlementFromAWindowOpenedBeforeAnEditIsRefusedAndNothingMoves)
{
    const bool ehPagar = GetParam().pagar;
    const QString tabela = ehPagar ? QStringLiteral("FIN_CTAPAGAR") : QStringLiteral("FIN_CTARECEBER");
    const int codigo = ehPagar ? pagar : receber;
    // A opens the settlement window on the title of 100,00 and types its amount, paid from
    // account 3.
    std::unique_ptr<TFrmBaixaTituloLogica> janela;
    if (ehPagar)
        janela = std::make_unique<TFrmCtaPagarBaixasLogica>(dm.DBConexao, 1, 7, 0, QStringLiteral("CAIXA-01"));
    else
        janela = std::make_unique<TFrmCtaReceberBaixasLogica>(dm.DBConexao, 1, 7, 0, QStringLiteral("CAIXA-01"));
    ASSERT_TRUE(janela->Abrir(codigo));
    const auto digitar = [&janela](const QString& pago) {
        janela->IniciarBaixa();
        janela->ConfigurarDestino(1);
        janela->CONTA_CREDITO = QStringLiteral("3");
        janela->DATA_PAGTO = QDate(2025, 7, 31);
        janela->VALOR_PAGO = pago;
    };
    digitar(QStringLiteral("100,00"));
    // B edits it to 150,00 and saves meanwhile.
    editar(codigo, QStringLiteral("150,00"));
    if (HasFatalFailure())
        return;

    // A's F4: refused with the reason; nothing written.
    tela.clear();
    if (ehPagar)
        tela.answer(true);
    TCampoBaixa foco = TCampoBaixa::Nenhum;
    EXPECT_FALSE(janela->Baixar(foco));
    EXPECT_EQ(ultimaMensagem(), TBaixaTitulo::MensagemValorMudou(Currency(100), Currency(150)) +
                                    QStringLiteral("\r\nNada foi baixado. A janela mostra o título como está agora: "
                                                   "confira os valores e tecle F4 para baixá-lo."));
    EXPECT_EQ(titulo(tabela, codigo), QStringLiteral("150.0000|NAO|0.0000"));
    EXPECT_EQ(movimentos(), QStringLiteral("0|0|2000.0000"));
    EXPECT_EQ(complementarDe(tabela, codigo), 0);
    // The window shows the title as it stands; settled as shown, it lands.
    EXPECT_TRUE(janela->Relido());
    EXPECT_EQ(janela->VALOR, QStringLiteral("150,00"));
    digitar(QStringLiteral("150,00"));
    if (ehPagar)
        tela.answer(true);
    EXPECT_TRUE(janela->Baixar(foco)) << ultimaMensagem().toStdString();
    EXPECT_EQ(titulo(tabela, codigo), QStringLiteral("150.0000|SIM|150.0000"));
    EXPECT_EQ(movimentos(), ehPagar ? QStringLiteral("1|0|1850.0000") : QStringLiteral("1|0|2150.0000"));
}

// The state the window read counts too: B receives the title first from a window of its own; A's
// receipt is refused with what changed, nothing of A's is written, and A's window shows the title
// settled.
class FinancasUmaVezServidorEstado : public FinancasEmCentavosServidor
{
};

TEST_F(FinancasUmaVezServidorEstado, AReceiptOverATitleReceivedMeanwhileIsRefusedAndShowsItSettled)
{
    TFrmCtaReceberBaixasLogica a(dm.DBConexao, 1, 7, 0, QStringLiteral("CAIXA-01"));
    TFrmCtaReceberBaixasLogica b(FOutro, 1, 7, 0, QStringLiteral("CAIXA-02"));
    for (TFrmCtaReceberBaixasLogica* l : {&a, &b}) {
        ASSERT_TRUE(l->Abrir(receber));
        l->IniciarBaixa();
        l->ConfigurarDestino(1);
        l->CONTA_CREDITO = QStringLiteral("3");
        l->DATA_PAGTO = QDate(2025, 7, 31);
        l->VALOR_PAGO = QStringLiteral("100,00");
    }
    TCampoBaixa foco = TCampoBaixa::Nenhum;
    ASSERT_TRUE(b.Baixar(foco)) << ultimaMensagem().toStdString();
    tela.clear();
    EXPECT_FALSE(a.Baixar(foco));
    EXPECT_EQ(ultimaMensagem(), TBaixaTitulo::MensagemEstadoMudou(QStringLiteral("NAO"), QStringLiteral("SIM")) +
                                    QStringLiteral("\r\nNada foi baixado. A janela mostra o título como está agora."));
    EXPECT_EQ(titulo(QStringLiteral("FIN_CTARECEBER"), receber), QStringLiteral("100.0000|SIM|100.0000"));
    Query q(FOutro, QStringLiteral("SELECT COUNT(*) || '|' || SUM(VLR_CREDITO) FROM CONTA_CORRENTE_MOVIMENTO"));
    q.open();
    EXPECT_EQ(q.field(0).asString(), QStringLiteral("1|100.0000"));
    EXPECT_TRUE(a.Relido());
    EXPECT_EQ(a.QUITADO, QStringLiteral("SIM"));
    EXPECT_EQ(a.Titulo(), QStringLiteral("Contas a Receber - [Titulo já foi baixado]"));
}

INSTANTIATE_TEST_SUITE_P(Titulos, FinancasUmaVezServidor,
                         testing::Values(CasoTituloEditado{"Pagar", true}, CasoTituloEditado{"Receber", false}),
                         [](const testing::TestParamInfo<CasoTituloEditado>& p) { return std::string(p.param.nome); });

} // namespace
