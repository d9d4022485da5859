// A cancelled sale's cash refund, counted by a register already closed, leaves the user's register
// open now, while another terminal closes that register (and opens the user another one) on the
// server. The two orders, each forced by the row held, each with its one outcome: the refund's
// register is read again under its lock and the registers are taken in ascending order; the
// register whose lock found it closed is never written, and a new one below a register already
// held is refused by name, nothing written, until the cancellation runs again.

#include <future>
#include <string>

#include <gtest/gtest.h>

#include "core/caixa/TCancelamentoFinanceiroVenda.h"
#include "platform/db/Transaction.h"
#include "tests/pos/caixa/CaixaTeste.h"
#include "tests/support/EsperaNaTrava.h"
#include "tests/support/TravaCaixaTeste.h"

namespace {

struct CasoEstornoTrocaCaixa
{
    const char* nome;
    // The sale also holds a movement in another register still open, whose ID comes after the
    // register the other terminal opens for the user.
    bool caixaDaVendaAberto;
    // That register is the user's own too (opened on another terminal).
    bool daVendaDoUsuario = false;
};

class ServidorBalcaoGuardaCadaPagamentoEstorno : public CaixaTeste, public ::testing::WithParamInterface<CasoEstornoTrocaCaixa>
{
protected:
    void SetUp() override
    {
        CaixaTeste::SetUp();
        FCaixaUsuario = turno("100");
        // The sale's 30,00 in cash, counted by user 9's register, closed since.
        inserirUsuario(9, QStringLiteral("BIA"), QStringLiteral("ADMIN"), 1);
        const int fechado = turno("0", QStringLiteral("CAIXA-02"), QStringLiteral("2025-07-29"), 9);
        FVenda = inserirVenda();
        movimentoDaVenda(fechado, "DINHEIRO", "30");
        executar(QStringLiteral("UPDATE CAIXA SET STATUS = 'FECHADO', VLR_CAIXA_DINHEIRO = 30, VLR_VENDA_BRUTA = 30,"
                                " VLR_DIFERENCA = 0 WHERE ID = :C"),
                 {{"C", fechado}});
        // The register the other terminal opens for the user, and the sale's register still open
        // after it.
        FNovo = FCaixaUsuario + 5;
        if (GetParam().caixaDaVendaAberto) {
            FDaVenda = FCaixaUsuario + 10;
            executar(QStringLiteral("INSERT INTO CAIXA (ID, EMPRESA, ID_USUARIO, ID_VENDEDOR, NOME_TERMINAL, STATUS,"
                                    " DATA_ABRE_CAIXA, HORA_ABRE_CAIXA, VLR_ABRE_CAIXA) VALUES (:C, 1, :U, :U, 'CAIXA-03',"
                                    " 'ABERTO', '2025-07-30', '08:00:00', 0)"),
                     {{"C", FDaVenda}, {"U", GetParam().daVendaDoUsuario ? 7 : 9}});
            movimentoDaVenda(FDaVenda, "CARTAO", "5");
        }
        ASSERT_TRUE(paraOServidor(QStringLiteral("estorno-troca-caixa"), FOutro, EsperaNaTrava::Longa))
            << TestServer::motivo().toStdString();
        EsperaNaTrava::Reabrir(FOutro.DBConexao, *FServidor, EsperaNaTrava::Longa);
    }
    void TearDown() override
    {
        voltarDoServidor(FOutro);
        CaixaTeste::TearDown();
    }

    void movimentoDaVenda(int caixa, const char* especie, const char* valor)
    {
        executar(QStringLiteral("INSERT INTO CAIXA_MOVIMENTO (ID_CAIXA, EMPRESA, ID_VENDA, TIPO_MOVIMENTO, ESPECIE, DC,"
                                " VLR_CREDITO, VLR_DEBITO, ESTORNADO, STATUS_MOVIMENTO) VALUES (:C, 1, :V, 'VENDA', :E,"
                                " 'CREDITO', :VC, 0, 'NAO', 'ATIVO')"),
                 {{"C", caixa}, {"V", FVenda}, {"E", QString::fromLatin1(especie)}, {"VC", moeda(valor)}});
    }

    // The cancellation's money step on the program's connection, in a thread of its own: "OK" or
    // what it raised.
    std::future<QString> aplicarAoLado()
    {
        return std::async(std::launch::async, [this] {
            try {
                TCancelamentoFinanceiroVenda::Aplicar(FVenda);
                return QStringLiteral("OK");
            } catch (const std::exception& e) {
                return QString::fromUtf8(e.what());
            }
        });
    }

    // The other terminal closes the user's register (and with AAbreNovo opens the user register
    // FNovo) in a transaction it holds until the refund, run beside on the program's connection,
    // is seen waiting on CAIXA; then it commits. Whether the wait was seen, and what the refund
    // gave.
    struct TEstornoAoLado
    {
        bool esperou = false;
        QString resultado;
    };
    TEstornoAoLado aplicarEnquantoOutroFecha(bool AAbreNovo)
    {
        Transaction outro(FOutro.DBConexao);
        outro.start();
        {
            Query fecha(FOutro.DBConexao, QStringLiteral("UPDATE CAIXA SET STATUS = 'FECHADO' WHERE ID = :C"));
            fecha.setTransaction(&outro);
            fecha.param(QStringLiteral("C")).setInteger(FCaixaUsuario);
            fecha.execute();
        }
        if (AAbreNovo) {
            Query abre(FOutro.DBConexao, QStringLiteral(
                "INSERT INTO CAIXA (ID, EMPRESA, ID_USUARIO, ID_VENDEDOR, NOME_TERMINAL, STATUS, DATA_ABRE_CAIXA,"
                " HORA_ABRE_CAIXA, VLR_ABRE_CAIXA) VALUES (:C, 1, 7, 7, 'CAIXA-01', 'ABERTO', '2025-07-31', '08:00:00', 0)"));
            abre.setTransaction(&outro);
            abre.param(QStringLiteral("C")).setInteger(FNovo);
            abre.execute();
        }
        Connection monitor;
        monitor.open(*FServidor);
        const EsperaNaTrava::TLado programa = EsperaNaTrava::DoAnexo(dm.DBConexao);
        std::future<QString> aplicado = aplicarAoLado();
        TEstornoAoLado r;
        r.esperou = EsperaNaTrava::EsperarNaLinha(monitor, programa, QStringLiteral("CAIXA"));
        outro.commit();
        r.resultado = aplicado.get();
        monitor.close();
        return r;
    }

    // "register:amount" of each refund written, and the sale's movements still in force in the
    // sale's register open.
    QStringList estornos()
    {
        return linhas(QStringLiteral("SELECT ID_CAIXA || ':' || CAST(VLR_DEBITO AS INTEGER) FROM CAIXA_MOVIMENTO WHERE ID_VENDA = :V"
                                     " AND TIPO_MOVIMENTO = 'ESTORNO VENDA' ORDER BY CODIGO"),
                      {{"V", FVenda}});
    }
    int emVigorNoCaixaDaVenda()
    {
        return valorInteiro(QStringLiteral("SELECT COUNT(*) FROM CAIXA_MOVIMENTO WHERE ID_VENDA = :V AND ID_CAIXA = :C"
                                           " AND ESTORNADO = 'NAO' AND TIPO_MOVIMENTO <> 'ESTORNO VENDA'"),
                            {{"V", FVenda}, {"C", FDaVenda}});
    }

    TdmConexao FOutro;
    int FVenda = 0;
    int FCaixaUsuario = 0;
    int FNovo = 0;
    int FDaVenda = 0;
};

// The other terminal first: it holds the user's register, closing it, and opens the user a new
// one. The refund, picked for the user's register, waits on it and finds it closed: the new one
// comes after every register held and takes the refund; below the sale's open register it is
// refused by name, nothing written, and the cancellation run again takes it in order.
TEST_P(ServidorBalcaoGuardaCadaPagamentoEstorno, RegisterClosedWhileTheRefundWaitsIsReadAgainUnderItsLock)
{
    const auto [esperou, resultado] = aplicarEnquantoOutroFecha(true);
    ASSERT_TRUE(esperou);

    if (GetParam().caixaDaVendaAberto) {
        EXPECT_EQ(resultado, QStringLiteral("Outro terminal está gravando o caixa %1; tente de novo.").arg(FNovo));
        EXPECT_TRUE(estornos().isEmpty()) << estornos().join(u' ').toStdString();
        EXPECT_EQ(emVigorNoCaixaDaVenda(), 1);
        // Run again, the new register is read before the locks and taken in order.
        TCancelamentoFinanceiroVenda::Aplicar(FVenda);
        EXPECT_EQ(emVigorNoCaixaDaVenda(), 0);
    } else {
        EXPECT_EQ(resultado, QStringLiteral("OK"));
    }
    EXPECT_EQ(estornos(), QStringList{QStringLiteral("%1:30").arg(FNovo)});
    EXPECT_EQ(TCancelamentoFinanceiroVenda::EstornoEmDinheiro(FVenda), Currency());
    EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM CAIXA_MOVIMENTO WHERE ID_CAIXA = :C AND ID_VENDA = :V"),
                           {{"C", FCaixaUsuario}, {"V", FVenda}}),
              0);
}

// The refund first, inside the transaction its caller holds: it locks the user's register and
// hands the cash back there. The closing from the other terminal, its figures loaded before,
// waits for it and then refuses, nothing written, telling the new figures; pressed again it
// closes the register with the refund counted, its totals equal to its movements.
TEST_P(ServidorBalcaoGuardaCadaPagamentoEstorno, ClosingWaitsForTheRefundAndCountsIt)
{
    dm.DBConexao.defaultTransaction().start();
    TCancelamentoFinanceiroVenda::Aplicar(FVenda);
    Connection monitor;
    monitor.open(*FServidor);
    const EsperaNaTrava::TLado fechamento = EsperaNaTrava::DoAnexo(FOutro.DBConexao);
    tela.answer(true); // "Confirma o fechamento do caixa ...?"
    std::future<int> fechado = std::async(std::launch::async, [this] { return FecharCaixaDoOperador(FOutro); });
    const bool esperou = EsperaNaTrava::EsperarNaLinha(monitor, fechamento, QStringLiteral("CAIXA"));
    dm.DBConexao.defaultTransaction().commit();
    const int caixaFechado = fechado.get();
    monitor.close();
    ASSERT_TRUE(esperou);

    EXPECT_EQ(caixaFechado, 0);
    EXPECT_TRUE(ultimaMensagem().startsWith(
        QStringLiteral("Os movimentos do caixa mudaram desde \"Carregar Dados\"; nada foi gravado.")))
        << ultimaMensagem().toStdString();
    EXPECT_EQ(estornos(), QStringList{QStringLiteral("%1:30").arg(FCaixaUsuario)});
    if (GetParam().caixaDaVendaAberto) {
        EXPECT_EQ(emVigorNoCaixaDaVenda(), 0);
    }
    tela.answer(true);
    EXPECT_EQ(FecharCaixaDoOperador(FOutro), FCaixaUsuario) << ultimaMensagem().toStdString();
    EXPECT_TRUE(linhas(FechamentosQueNaoBatemSql()).isEmpty()) << linhas(FechamentosQueNaoBatemSql()).join(u' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Caixas, ServidorBalcaoGuardaCadaPagamentoEstorno,
    ::testing::Values(CasoEstornoTrocaCaixa{"SoCaixaFechado", false},
                      CasoEstornoTrocaCaixa{"ComCaixaDaVendaAberto", true}),
    [](const ::testing::TestParamInfo<CasoEstornoTrocaCaixa>& p) { return std::string(p.param.nome); });

// The user's register the refund picked is closed by the other terminal while the refund waits on
// it; the user's other register open, on another terminal, also holds the sale's card and was
// locked open in the same pass: read again, it is the pick, and the refund goes there at once.
class ServidorBalcaoGuardaCadaPagamentoEstornoJaTravado : public ServidorBalcaoGuardaCadaPagamentoEstorno
{
};

TEST_P(ServidorBalcaoGuardaCadaPagamentoEstornoJaTravado, ARegisterAlreadyHeldIsTakenWithoutRefusal)
{
    const auto [esperou, resultado] = aplicarEnquantoOutroFecha(false);
    ASSERT_TRUE(esperou);

    EXPECT_EQ(resultado, QStringLiteral("OK"));
    EXPECT_EQ(estornos(), QStringList{QStringLiteral("%1:30").arg(FDaVenda)});
    EXPECT_EQ(emVigorNoCaixaDaVenda(), 0);
    EXPECT_EQ(TCancelamentoFinanceiroVenda::EstornoEmDinheiro(FVenda), Currency());
}

INSTANTIATE_TEST_SUITE_P(
    Caixas, ServidorBalcaoGuardaCadaPagamentoEstornoJaTravado,
    ::testing::Values(CasoEstornoTrocaCaixa{"CaixaDaVendaDoUsuario", true, true}),
    [](const ::testing::TestParamInfo<CasoEstornoTrocaCaixa>& p) { return std::string(p.param.nome); });

} // namespace
