// A refund and the closing of the register that took the sale's cash, on two attachments of the
// shop's Firebird server: the counter sells 21,00 in cash in ANA's register; the office (GERENTE,
// with a register of its own) hands the customer's cash back while another terminal closes ANA's
// register. The refund comes by each road the program offers: the NFC-e list's "Transmitir" of
// an off-line sale the authority denies (another terminal's program, the denial followed by its
// reversal), the list's "F9 | Lançar no Caixa", and the opening of the office user's register.
// Either one is held just before its commit while the other waits for the register's lock. The
// closing's stored totals equal the movements it closed, and the cash goes back once, from a
// register open when it left.

#include <functional>
#include <future>
#include <memory>

#include <QCoreApplication>
#include <QFile>

#include <gtest/gtest.h>

#include "fiscal/manutencao/TOperacoesNFCe.h"
#include "fiscal/manutencao/TResolucaoVendaNFCe.h"
#include "platform/db/Connection.h"
#include "platform/money/Checkpoint.h"
#include "tests/fiscal/nfce/BalcaoNFCeTeste.h"
#include "tests/support/ProgramaDriver.h"
#include "tests/support/SituacaoDeTeste.h"
#include "tests/support/TravaCaixaTeste.h"
#include "tests/support/TestServer.h"

namespace {

class MesmaTravaCaixa;

struct CasoEstorno
{
    const char* nome;
    // The office's register is opened by the refund itself (the opening hands it back).
    bool pelaAbertura;
    // The office's act that hands back sale v's cash.
    std::function<void(MesmaTravaCaixa&, int)> estornar;
    // The closing held before its commit while the refund waits; else the refund held.
    bool fechamentoPrimeiro;
};

void PrintTo(const CasoEstorno& c, std::ostream* os)
{
    *os << c.nome;
}

// The shared part of the cases: the office's user and register, and what a closed register and a
// sale's movements hold.
class TravaCaixaBalcao : public BalcaoNFCe
{
public:
    RecordingPresenter apresentador;
    int caixaEscritorio = 0;

    // "Abrir Caixa" of the office's user on this terminal.
    void abrirDoEscritorio() { caixaEscritorio = abrirCaixa(apresentador); }
    TdmNFe& Modulo() { return modulo(); }

protected:
    // The office's user, on this terminal.
    void entrarComoGerente()
    {
        inserirUsuario(8, QStringLiteral("GERENTE"), QStringLiteral("ADMIN"), 1);
        usuario.EncerrarSessao();
        usuario.IniciarSessao(8, QStringLiteral("GERENTE"), QStringLiteral("gerente"));
    }

    void TearDown() override
    {
        Checkpoint::setHandler({});
        BalcaoNFCe::TearDown();
    }

    // Closed registers whose stored cash or gross sales differ from their movements in force, or
    // that closed with a difference (each is counted as the closing computed it).
    QStringList fechamentosQueNaoBatem()
    {
        return linhas(FechamentosQueNaoBatemSql());
    }
    // The sale's movements, in force or not: register|side|credit|debit|reversed.
    QStringList todosMovimentos(int v)
    {
        return linhas(QStringLiteral("SELECT ID_CAIXA, TRIM(DC), COALESCE(VLR_CREDITO, 0), COALESCE(VLR_DEBITO, 0), "
                                     "COALESCE(ESTORNADO, 'NAO') "
                                     "FROM CAIXA_MOVIMENTO WHERE ID_VENDA = :V ORDER BY CODIGO"),
                      {{"V", v}});
    }
};

class MesmaTravaCaixa : public TravaCaixaBalcao, public ::testing::WithParamInterface<CasoEstorno>
{
};

TEST_P(MesmaTravaCaixa, ServidorFechamentoEEstornoAoMesmoTempo)
{
    const CasoEstorno& caso = GetParam();
    prepararBalcao();
    const std::optional<ConnectionParams> servidor =
        levarAoServidor(QStringLiteral("mesma-trava-caixa-%1.fdb").arg(QString::fromLatin1(caso.nome)));
    ASSERT_TRUE(servidor) << TestServer::motivo().toStdString();
    EsperarTravasSemPressa(dm.DBConexao, *servidor);
    const int daVenda = caixa();
    int v = 0;
    {
        Tela balcao(dm);
        // 21,00 kept in cash, the NFC-e issued off-line (the authority unreachable): a document a
        // denial may still come for.
        v = vender(balcao, QStringLiteral("2"), [this] { autoridade->queda(TAutoridadeSimulada::TQueda::ConexaoRecusada); });
        autoridade->restabelecer();
        ASSERT_TRUE(ultimaConclusao) << mensagens(apresentador).toStdString();
        ASSERT_EQ(coluna(v, "STATUS"), QStringLiteral("CONTIGENCIA"));
    }
    ASSERT_EQ(movimentos(v), QStringList{QStringLiteral("%1|DINHEIRO|21|0").arg(daVenda)});

    // The office's user, on this terminal; the refund waits for that user, as a denial leaves it.
    entrarComoGerente();
    if (!caso.pelaAbertura)
        abrirDoEscritorio();
    // The sale denied, as the denial leaves it: its marks and its refund waiting.
    const auto aguardarEstorno = [&] {
        SituacaoDeTeste::Levar(dm.DBConexao, v,
                               {{QStringLiteral("STATUS"), QStringLiteral("DENEGADO"), {}},
                                {QStringLiteral("NFE_SITUACAOCODIGO"), QStringLiteral("110"), {}},
                                {QStringLiteral("NFE_TRANSMITIDO"), {}, {}},
                                {QStringLiteral("NFE_PROTOCOLO_DENEGACAO"), QStringLiteral("135260000000001"), {}}});
        executar(QStringLiteral("INSERT INTO ESTORNOS_AGUARDANDO_CAIXA (ID_VENDA, EMPRESA, ID_USUARIO, DATA) "
                                "VALUES (:V, 1, 8, CURRENT_TIMESTAMP)"),
                 {{"V", v}});
    };

    const QStringList fecharAna{QStringLiteral("fechar"), QStringLiteral("7"), QStringLiteral("CAIXA-01")};
    QStringList saidaFechamento;
    apresentador.clear();
    if (caso.fechamentoPrimeiro) {
        // The closing has counted the sale's cash and holds the register, not committed, when the
        // sale is denied (its refund waiting for the office's user); the refund waits for the
        // register on this attachment, and the closing is let go on.
        ProgramaDriver fechamento(QStringLiteral(ZAVO_PDV_CARGA), *servidor,
                                  fecharAna + QStringList{QStringLiteral("--parar-em"), QStringLiteral("fechamento.caixa")});
        ASSERT_TRUE(fechamento.esperarParada(QStringLiteral("fechamento.caixa")));
        aguardarEstorno();
        std::future<void> estorno = std::async(std::launch::async, [&] { caso.estornar(*this, v); });
        Connection monitor;
        monitor.open(*servidor);
        const bool esperou = EsperarNaTravaDoCaixa(monitor, QCoreApplication::applicationPid());
        fechamento.continuar();
        saidaFechamento = fechamento.terminar();
        estorno.get();
        EXPECT_TRUE(esperou) << "the refund never waited for the register";
    } else {
        // The refund has written and holds the register, not committed; the closing starts on the
        // other attachment and waits for it.
        aguardarEstorno();
        std::unique_ptr<ProgramaDriver> fechamento;
        bool esperou = false;
        Checkpoint::setHandler([&](const QString& passo) {
            if (passo != u"aguardando.estorno.antes_commit" || fechamento)
                return;
            fechamento = std::make_unique<ProgramaDriver>(QStringLiteral(ZAVO_PDV_CARGA), *servidor, fecharAna);
            // The closing takes its register's sales before the register, as every path
            // takes a sale first: it waits on the sale the refund holds.
            esperou = EsperarNaTrava(dm.DBConexao, fechamento->pid(), QStringLiteral("VENDAS"));
        });
        caso.estornar(*this, v);
        Checkpoint::setHandler({});
        ASSERT_TRUE(fechamento) << "the refund never reached its commit: " << mensagens(apresentador).toStdString();
        EXPECT_TRUE(esperou) << "the closing never waited for the refund";
        saidaFechamento = fechamento->terminar();
    }
    // Either order closes at once: held first, the closing summed its movements under the
    // register's lock before the refund came; waiting on the sale, it loads them once the refund
    // committed. A refusal ("Os movimentos do caixa mudaram") would tell that its sides met in
    // another order than the one forced.
    EXPECT_EQ(saidaFechamento, QStringList{QStringLiteral("FECHADO %1").arg(daVenda)});

    EXPECT_GT(caixaEscritorio, 0) << mensagens(apresentador).toStdString();
    EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM ESTORNOS_AGUARDANDO_CAIXA WHERE ID_VENDA = :V"), {{"V", v}}), 0)
        << mensagens(apresentador).toStdString();
    // Once: ANA's register gave the movement up while open, or counted it and the office's
    // register, open, handed the cash back.
    const QStringList esperados = caso.fechamentoPrimeiro
                                      ? QStringList{QStringLiteral("%1|CREDITO|21|0|NAO").arg(daVenda),
                                                    QStringLiteral("%1|DEBITO|0|21|NAO").arg(caixaEscritorio)}
                                      : QStringList{QStringLiteral("%1|CREDITO|21|0|SIM").arg(daVenda)};
    EXPECT_EQ(todosMovimentos(v).join(u' ').toStdString(), esperados.join(u' ').toStdString())
        << mensagens(apresentador).toStdString();
    EXPECT_EQ(valor(QStringLiteral("SELECT COALESCE(SUM(COALESCE(VLR_CREDITO, 0) - COALESCE(VLR_DEBITO, 0)), 0) "
                                   "FROM CAIXA_MOVIMENTO WHERE ID_VENDA = :V AND COALESCE(ESTORNADO, 'NAO') = 'NAO'"),
                    {{"V", v}}),
              QStringLiteral("0"));
    EXPECT_EQ(fechamentosQueNaoBatem().join(u' ').toStdString(), std::string());
    QFile::remove(servidor->database);
}

void pelaListaF9(MesmaTravaCaixa& t, int v)
{
    TOperacoesNFCe lista(t.Modulo(), TListaNFCe::Escritorio);
    t.apresentador.answer(true);  // "Lançar o estorno no caixa ..., aberto agora?"
    EXPECT_TRUE(lista.LancarNoCaixa(*TVendaNFCe::Ler(v)));
}

void pelaAbertura(MesmaTravaCaixa& t, int)
{
    t.abrirDoEscritorio();
}

INSTANTIATE_TEST_SUITE_P(
    Estornos, MesmaTravaCaixa,
    ::testing::Values(CasoEstorno{"ListaF9FechamentoPrimeiro", false, pelaListaF9, true},
                      CasoEstorno{"ListaF9EstornoPrimeiro", false, pelaListaF9, false},
                      CasoEstorno{"AberturaFechamentoPrimeiro", true, pelaAbertura, true},
                      CasoEstorno{"AberturaEstornoPrimeiro", true, pelaAbertura, false}),
    [](const auto& caso) { return std::string(caso.param.nome); });

// The denial as the program meets it: the counter sold off-line in ANA's register; the office's
// "Transmitir" (another terminal's program, as GERENTE, whose register is open) sends the
// document, the authority denies it, and the denial's reversal follows while a third terminal
// closes ANA's register. Each order of events: the closing holds the register (counted, not
// committed) while the reversal waits for it; or the reversal holds the sale and the register
// (written, not committed) while the closing waits for the sale, whose refund it would hand back.
class MesmaTravaCaixaDenegacao : public TravaCaixaBalcao, public ::testing::WithParamInterface<bool>
{
};

TEST_P(MesmaTravaCaixaDenegacao, ServidorFechamentoEDenegacaoAoMesmoTempo)
{
    const bool fechamentoPrimeiro = GetParam();
    prepararBalcao();
    modulo().SetCertificados();
    const std::optional<ConnectionParams> servidor = levarAoServidor(
        QStringLiteral("mesma-trava-caixa-denegacao-%1.fdb").arg(fechamentoPrimeiro ? u'f' : u'e'));
    ASSERT_TRUE(servidor) << TestServer::motivo().toStdString();
    ProgramasEsperamTravasSemPressa();
    const int daVenda = caixa();
    int v = 0;
    {
        Tela balcao(dm);
        v = vender(balcao, QStringLiteral("2"), [] { TTelaVendaTeste::ApontarInternet(0); });
        apontarInternet();
        ASSERT_TRUE(ultimaConclusao) << mensagens(apresentador).toStdString();
    }
    ASSERT_EQ(coluna(v, "STATUS"), QStringLiteral("CONTIGENCIA"));
    ASSERT_EQ(movimentos(v), QStringList{QStringLiteral("%1|DINHEIRO|21|0").arg(daVenda)});
    entrarComoGerente();
    abrirDoEscritorio();
    ASSERT_GT(caixaEscritorio, 0) << mensagens(apresentador).toStdString();
    autoridade->roteirizarProximos(302, 1, QStringLiteral("Uso Denegado: Irregularidade fiscal do destinatario"));

    const QStringList fecharAna{QStringLiteral("fechar"), QStringLiteral("7"), QStringLiteral("CAIXA-01")};
    const QStringList transmitir{QStringLiteral("reenviarnfce"), QStringLiteral("8"), QString::number(v),
                                 QStringLiteral("CAIXA-01"), QStringLiteral("--mensagens")};
    const QString estornoAntesDoCommit = QStringLiteral("aguardando.estorno.antes_commit");
    QStringList saidaFechamento;
    QStringList saidaEscritorio;
    if (fechamentoPrimeiro) {
        ProgramaDriver fechamento(QStringLiteral(ZAVO_PDV_CARGA), *servidor,
                                  fecharAna + QStringList{QStringLiteral("--parar-em"), QStringLiteral("fechamento.caixa")});
        ASSERT_TRUE(fechamento.esperarParada(QStringLiteral("fechamento.caixa")));
        ProgramaDriver escritorio(QStringLiteral(ZAVO_FISCAL_CARGA), *servidor, transmitir);
        // The denial committed, its reversal waits for ANA's register.
        ASSERT_TRUE(EsperarNaTravaDoCaixa(dm.DBConexao, escritorio.pid())) << escritorio.terminar().join(u'\n').toStdString();
        fechamento.continuar();
        saidaFechamento = fechamento.terminar();
        saidaEscritorio = escritorio.terminar();
    } else {
        ProgramaDriver escritorio(QStringLiteral(ZAVO_FISCAL_CARGA), *servidor,
                                  transmitir + QStringList{QStringLiteral("--parar-em"), estornoAntesDoCommit});
        ASSERT_TRUE(escritorio.esperarParada(estornoAntesDoCommit)) << escritorio.terminar().join(u'\n').toStdString();
        ProgramaDriver fechamento(QStringLiteral(ZAVO_PDV_CARGA), *servidor, fecharAna);
        // The closing's "Carregar Dados" hands back its register's waiting refunds first, and
        // takes each sale before its register, as every path does: it waits on the sale the
        // reversal holds.
        ASSERT_TRUE(EsperarNaTrava(dm.DBConexao, fechamento.pid(), QStringLiteral("VENDAS")))
            << fechamento.terminar().join(u'\n').toStdString();
        escritorio.continuar();
        saidaEscritorio = escritorio.terminar();
        saidaFechamento = fechamento.terminar();
    }
    ASSERT_FALSE(saidaEscritorio.isEmpty());
    EXPECT_TRUE(saidaEscritorio.at(0).startsWith(QStringLiteral("REENVIADA %1 DENEGADO|302|").arg(v)))
        << saidaEscritorio.join(u'\n').toStdString();
    // Nothing waits: asked where, the reversal found a register open.
    EXPECT_TRUE(saidaEscritorio.join(u'\n').contains(QStringLiteral("Lançar o estorno no caixa"))) << saidaEscritorio.join(u'\n').toStdString();
    EXPECT_FALSE(saidaEscritorio.join(u'\n').contains(QStringLiteral("foi registrada, mas o estorno do seu pagamento aguarda caixa")))
        << saidaEscritorio.join(u'\n').toStdString();
    // Either order closes at once: held first, the closing summed its movements under the
    // register's lock before the refund came; waiting on the sale, it loads them once the refund
    // committed. A refusal ("Os movimentos do caixa mudaram") would tell that its sides met in
    // another order than the one forced.
    EXPECT_EQ(saidaFechamento, QStringList{QStringLiteral("FECHADO %1").arg(daVenda)});

    EXPECT_EQ(coluna(v, "STATUS"), QStringLiteral("DENEGADO"));
    EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM ESTORNOS_AGUARDANDO_CAIXA WHERE ID_VENDA = :V"), {{"V", v}}), 0);
    // Once: ANA's register gave the movement up while open, or counted it and the office's
    // register, open, handed the cash back.
    const QStringList esperados = fechamentoPrimeiro
                                      ? QStringList{QStringLiteral("%1|CREDITO|21|0|NAO").arg(daVenda),
                                                    QStringLiteral("%1|DEBITO|0|21|NAO").arg(caixaEscritorio)}
                                      : QStringList{QStringLiteral("%1|CREDITO|21|0|SIM").arg(daVenda)};
    EXPECT_EQ(todosMovimentos(v).join(u' ').toStdString(), esperados.join(u' ').toStdString())
        << saidaEscritorio.join(u'\n').toStdString();
    EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM CAIXA WHERE ID = :C AND STATUS = 'ABERTO'"),
                           {{"C", caixaEscritorio}}),
              1);
    EXPECT_EQ(fechamentosQueNaoBatem().join(u' ').toStdString(), std::string());
    conferirLedger();
    QFile::remove(servidor->database);
}

INSTANTIATE_TEST_SUITE_P(Ordens, MesmaTravaCaixaDenegacao, ::testing::Bool(),
                         [](const auto& caso) { return caso.param ? std::string("FechamentoPrimeiro") : std::string("EstornoPrimeiro"); });

} // namespace
