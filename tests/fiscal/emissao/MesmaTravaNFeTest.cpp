// Every write of the NF-e wizard takes the draft's turn, the draft's first send included, and an
// NF-e's money goes where its message said. Two terminals on the shop's server: one adds an item
// while the other sends the draft for the first time (in both orders of events), and one saves the
// header over a draft the other issued; the authorised NF-e, the sale and the money agree, and a
// refused write leaves nothing; two writes of one draft wait for each other and both reach it. On
// one terminal: a draft written by one user and transmitted by another puts its cash into the transmitting user's register (or waits for his next one when his register
// closes during the send), and a closed contingency NF-e sent again by a third user moves no money
// and no waiting user.

#include <memory>

#include <QFile>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

#include "fiscal/emissao/TFrmCadNFeLogica.h"
#include "fiscal/emissao/TParcelasNFe.h"
#include "nfe/transmission/TFisNFe.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/EditBuffer.h"
#include "platform/db/Query.h"
#include "platform/money/Checkpoint.h"
#include "tests/fiscal/emissao/AssistenteNFeTeste.h"
#include "tests/support/EsperaNaTrava.h"
#include "tests/support/FechamentoCaixa.h"
#include "tests/support/ProgramaDriver.h"
#include "tests/support/TestPki.h"
#include "tests/support/TestServer.h"

namespace {

class MesmaTravaNFe : public AssistenteNFeTeste
{
protected:
    void SetUp() override
    {
        AssistenteNFeTeste::SetUp();
        inserirUsuario(8, QStringLiteral("GERENTE"), QStringLiteral("ADMIN"), 1);
        inserirUsuario(9, QStringLiteral("BETO"), QStringLiteral("ADMIN"), 1);
        // A second product, at 5,00, that another terminal adds to a draft of beers.
        (void)produto({{QStringLiteral("REFERENCIA"), QStringLiteral("SUCO1")},
                       {QStringLiteral("DESCRICAO"), QStringLiteral("SUCO")},
                       {QStringLiteral("PRC_VENDA"), moeda("5")},
                       {QStringLiteral("ID_CST_ICMS"), 0},
                       {QStringLiteral("CFOP_DENTRO_ESTADO"), 5102},
                       {QStringLiteral("CFOP_FORA_ESTADO"), 6102},
                       {QStringLiteral("ID_CST_PIS"), 49},
                       {QStringLiteral("ID_CST_COFINS"), 49},
                       {QStringLiteral("ESTOQUESALDO"), moeda("100")},
                       {QStringLiteral("ATIVO"), QStringLiteral("SIM")}});
    }

    void TearDown() override
    {
        Checkpoint::setHandler({});
        AssistenteNFeTeste::TearDown();
    }

    void entrarComo(int codigo, const QString& nome)
    {
        usuario.EncerrarSessao();
        usuario.IniciarSessao(codigo, nome, nome.toLower());
    }

    // Another terminal of the shop: the driver's "F3 | Transmitir" of the wizard as user 7 on
    // "CAIXA-01", or its item added through the wizard.
    // `esperaTrava`: that program's lock wait (ProgramaDriver), for a side that meets a row held on.
    std::unique_ptr<ProgramaDriver> assistente(const ConnectionParams& params, int v, const QStringList& extra = {},
                                               int esperaTrava = 0)
    {
        return std::make_unique<ProgramaDriver>(QStringLiteral(ZAVO_FISCAL_CARGA), params,
                                                QStringList{QStringLiteral("assistente"), QStringLiteral("7"),
                                                            QString::number(v), TestPki::instance().caPem(),
                                                            QStringLiteral("CAIXA-01"), QStringLiteral("--mensagens")}
                                                    + extra,
                                                esperaTrava);
    }
    std::unique_ptr<ProgramaDriver> item(const ConnectionParams& params, int v, const QStringList& extra = {},
                                         int esperaTrava = 0)
    {
        return std::make_unique<ProgramaDriver>(
            QStringLiteral(ZAVO_FISCAL_CARGA), params,
            QStringList{QStringLiteral("item"), QStringLiteral("7"), QString::number(v), QStringLiteral("SUCO1")} + extra,
            esperaTrava);
    }

    // The sale's items, total and money in registers, and the authority's document of its number:
    // "items|vNF|money" each, the document's empty when the authority holds none.
    struct TTres
    {
        QString venda;
        QString documento;
        QString dinheiro;
    };
    TTres tres(int v)
    {
        TTres t;
        t.venda = valor(QStringLiteral("SELECT (SELECT COUNT(*) FROM VENDAS_ITENS I WHERE I.CODIGO = V.CODIGO) || '|' || "
                                       "CAST(V.TOTAL_NF AS NUMERIC(18,2)) FROM VENDAS V WHERE V.CODIGO = :V"),
                          {{"V", v}});
        t.dinheiro = primeiroCampo(QStringLiteral("SELECT COALESCE(SUM(VLR_CREDITO), 0) FROM CAIXA_MOVIMENTO "
                                                  "WHERE ID_VENDA = :V"),
                                   {{"V", v}})
                         .asCurrency()
                         .toXml(2);
        const QList<A::TDocumento> documentos = doNumero(coluna(v, QStringLiteral("NUMERO_NOTAFISCAL")).toInt());
        if (documentos.size() == 1) {
            const QString& xml = documentos[0].xml;
            const QRegularExpressionMatch vNF = QRegularExpression(QStringLiteral("<vNF>([0-9.]+)</vNF>")).match(xml);
            t.documento = QStringLiteral("%1|%2").arg(xml.count(QStringLiteral("<det "))).arg(vNF.captured(1));
        }
        EXPECT_LE(documentos.size(), 1);
        return t;
    }
    // The authorised document, the sale and the money posted say the same: the items and total
    // of the document are the sale's, and the cash posted is that total.
    void concordam(int v, const QString& itensETotal)
    {
        const TTres t = tres(v);
        EXPECT_EQ(t.documento, itensETotal);
        EXPECT_EQ(t.venda, itensETotal);
        EXPECT_EQ(t.dinheiro, itensETotal.section(u'|', 1));
        EXPECT_EQ(coluna(v, QStringLiteral("STATUS")), QStringLiteral("FECHADO"));
    }
};

// --- One new draft: an item added while it is sent for the first time --------------------------

// Terminal B sends a new draft for the first time (F3 of the wizard) while terminal A adds a juice
// to it, in both orders: A's write open before B takes the send's turn, or B's turn held with the
// document built before A writes. The one that comes second meets the draft's turn held by the
// other, which stays held until its short lock wait has run out: it is refused with nothing
// written. The authorised NF-e, the sale and the cash posted agree: the juice is in all three when
// A came first, in none when B did.
TEST_F(MesmaTravaNFe, ServidorItemDuranteOPrimeiroEnvio)
{
    const auto params = levarAoServidor(QStringLiteral("mesma-trava-primeiro-envio.fdb"));
    ASSERT_TRUE(params.has_value()) << TestServer::motivo().toStdString();
    autoridade->setRelogio([] { return QDateTime::currentDateTime(); });
    struct Caso
    {
        const char* nome;
        bool edicaoPrimeiro; // A's write holds the draft before B takes its turn; else B's turn first
    };
    const Caso casos[] = {{"edição aberta antes da vez do envio", true}, {"vez do envio antes da edição", false}};
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const int v = rascunho(QStringLiteral("FPDINHEIRO"));
        QStringList saidaA;
        QStringList saidaB;
        if (caso.edicaoPrimeiro) {
            auto b = assistente(*params, v, {QStringLiteral("--parar-em"), QStringLiteral("transmissaonfe.vez")},
                                EsperaNaTrava::Curta);
            ASSERT_TRUE(b->esperarParada(QStringLiteral("transmissaonfe.vez")));
            auto a = item(*params, v, {QStringLiteral("--parar-em"), QStringLiteral("cadnfe.totais.gravados")});
            ASSERT_TRUE(a->esperarParada(QStringLiteral("cadnfe.totais.gravados")));
            // B goes on while A's item is written and not committed: it meets the turn A holds,
            // and ends refused once its wait runs out; only then is A let go.
            b->continuar();
            saidaB = b->terminar();
            a->continuar();
            saidaA = a->terminar();
        } else {
            auto b = assistente(*params, v, {QStringLiteral("--parar-em"), QStringLiteral("transmissaonfe.construida")});
            ASSERT_TRUE(b->esperarParada(QStringLiteral("transmissaonfe.construida")));
            // A meets the turn B holds, and is refused once its wait runs out; then B goes on.
            saidaA = item(*params, v, {}, EsperaNaTrava::Curta)->terminar();
            b->continuar();
            saidaB = b->terminar();
        }
        ASSERT_FALSE(saidaA.isEmpty());
        ASSERT_FALSE(saidaB.isEmpty());
        const bool itemGravado = saidaA[0].startsWith(QStringLiteral("ITENS"));
        if (caso.edicaoPrimeiro) {
            EXPECT_TRUE(itemGravado) << "an edit open before the send's turn is waited for, not lost: "
                                     << saidaA.join(u'\n').toStdString();
            // Refused, the send wrote nothing: sent again now, it takes the draft as it stands.
            EXPECT_TRUE(saidaB.join(u'\n').contains(QStringLiteral("sendo transmitida ou alterada em outro terminal")))
                << saidaB.join(u'\n').toStdString();
            EXPECT_EQ(coluna(v, QStringLiteral("STATUS")), QStringLiteral("ABERTO"));
            const QStringList denovo = assistente(*params, v)->terminar();
            ASSERT_FALSE(denovo.isEmpty());
            EXPECT_TRUE(denovo[0].startsWith(QStringLiteral("TRANSMITIDA %1 FECHADO").arg(static_cast<int>(Fim::Concluida))))
                << denovo.join(u'\n').toStdString();
        } else {
            EXPECT_EQ(saidaA, QStringList{QStringLiteral("RECUSADO")}) << "the send's turn holds the draft as it was built";
            EXPECT_TRUE(saidaB[0].startsWith(QStringLiteral("TRANSMITIDA %1 FECHADO").arg(static_cast<int>(Fim::Concluida))))
                << saidaB.join(u'\n').toStdString();
        }
        concordam(v, itemGravado ? QStringLiteral("2|25.00") : QStringLiteral("1|20.00"));
        // Once issued, an item added is refused and nothing changes.
        EXPECT_EQ(item(*params, v)->terminar(), QStringList{QStringLiteral("RECUSADO")});
        concordam(v, itemGravado ? QStringLiteral("2|25.00") : QStringLiteral("1|20.00"));
    }
    QFile::remove(params->database);
}

// --- Two writes of one draft ---------------------------------------------------------------------

// Two users edit one draft: terminal A's item is written and not committed when terminal B adds
// another. B waits for the draft's turn; once A commits, B's item is written after A's, and both
// reach the sale and its totals. B is held before its own commit until A has told what it left,
// so each side's count is its own on a machine of any speed.
TEST_F(MesmaTravaNFe, ServidorSegundaEdicaoEsperaAPrimeira)
{
    const auto params = levarAoServidor(QStringLiteral("mesma-trava-duas-edicoes.fdb"));
    ASSERT_TRUE(params.has_value()) << TestServer::motivo().toStdString();
    const int v = rascunho(QStringLiteral("FPDINHEIRO"));
    const QString gravados = QStringLiteral("cadnfe.totais.gravados");
    auto a = item(*params, v, {QStringLiteral("--parar-em"), gravados});
    ASSERT_TRUE(a->esperarParada(gravados));
    // B waits for A's commit, however long a loaded machine takes to let A go on.
    auto b = item(*params, v, {QStringLiteral("--parar-em"), gravados}, EsperaNaTrava::Longa);
    // B's statement waits on the draft's turn, held by A.
    Connection monitor;
    monitor.open(*params);
    ASSERT_TRUE(EsperaNaTrava::EsperarNaLinha(monitor, EsperaNaTrava::DoProcesso(b->pid()),
                                              QStringLiteral("NFE_ENVIO_EM_CURSO")))
        << "the second write waits for the first";
    a->continuar();
    EXPECT_EQ(a->terminar(), QStringList{QStringLiteral("ITENS 2 25.00")});
    // B met the draft as A left it and wrote its item after A's.
    ASSERT_TRUE(b->esperarParada(gravados));
    b->continuar();
    EXPECT_EQ(b->terminar(), QStringList{QStringLiteral("ITENS 3 30.00")});
    EXPECT_EQ(tres(v).venda, QStringLiteral("3|30.00"));
    EXPECT_EQ(coluna(v, QStringLiteral("STATUS")), QStringLiteral("ABERTO"));
    monitor.close();
    QFile::remove(params->database);
}

// --- The header saved over a draft another terminal issued --------------------------------------

struct CasoCabecalho
{
    const char* nome;
    const char* tipo; // the payment kind typed on the stale wizard
    // The wizard's action that writes the header: "Próximo" of the items page, "Gerar" or "Parcelar".
    bool (*acao)(TFrmCadNFeLogica& l, int formaCartao);
};

class MesmaTravaNFeCabecalho : public MesmaTravaNFe, public ::testing::WithParamInterface<CasoCabecalho>
{
};

// The office has a draft open on the items page and types observations, the transport's volumes,
// another payment kind and the card's NSU, while the counter's terminal transmits the same draft:
// authorised, closed, its cash posted. The office's action is then refused with the reason, the
// wizard becomes read-only, and nothing of what it typed, nor any instalment, is written.
TEST_P(MesmaTravaNFeCabecalho, ServidorRecusadoSobreNFeAutorizada)
{
    const CasoCabecalho& caso = GetParam();
    // A file of its own per case: the cases may run at once.
    const auto params = levarAoServidor(QStringLiteral("mesma-trava-cabecalho-%1.fdb").arg(QLatin1String(caso.nome)));
    ASSERT_TRUE(params.has_value()) << TestServer::motivo().toStdString();
    autoridade->setRelogio([] { return QDateTime::currentDateTime(); });
    const int v = rascunho(QStringLiteral("FPDINHEIRO"));
    TFrmCadNFeLogica l(dm.DBConexao);
    l.AbrirNFe(v);
    ASSERT_TRUE(l.ProximoCabecalho()) << mostradas().join(u'\n').toStdString();
    l.QryVenda().setValue(QStringLiteral("OBS1"), QStringLiteral("ENTREGAR PELA PORTA DOS FUNDOS"));
    l.QryVenda().setValue(QStringLiteral("FRETE_QUANTIDADE"), 3);
    l.QryVenda().setValue(QStringLiteral("ID_FORMAPAGTO"), formas.value(QString::fromLatin1(caso.tipo)));
    l.QryVenda().setValue(QStringLiteral("CARTAO_NUMERO_AUTORIZACAO"), QStringLiteral("NSU999"));

    const QStringList outra = assistente(*params, v)->terminar();
    ASSERT_FALSE(outra.isEmpty());
    ASSERT_TRUE(outra[0].startsWith(QStringLiteral("TRANSMITIDA %1 FECHADO|100").arg(static_cast<int>(Fim::Concluida))))
        << outra.join(u'\n').toStdString();
    const QString antes = valor(QStringLiteral("SELECT COALESCE(OBS1, '') || '|' || COALESCE(FRETE_QUANTIDADE, 0) || '|' || "
                                               "ID_FORMAPAGTO || '|' || COALESCE(CARTAO_NUMERO_AUTORIZACAO, '') || '|' || "
                                               "STATUS FROM VENDAS WHERE CODIGO = :V"),
                                {{"V", v}});
    const TTres dinheiro = tres(v);

    tela.clear();
    EXPECT_FALSE(caso.acao(l, formas.value(QStringLiteral("FPCARTAOCREDITO"))));
    EXPECT_TRUE(mostrou(QStringLiteral("já foi autorizada pela SEFAZ e não pode mais ser alterada")))
        << mostradas().join(u'\n').toStdString();
    EXPECT_FALSE(l.SomenteLeitura().isEmpty());
    EXPECT_FALSE(l.QryVenda().isEditing());
    EXPECT_EQ(valor(QStringLiteral("SELECT COALESCE(OBS1, '') || '|' || COALESCE(FRETE_QUANTIDADE, 0) || '|' || "
                                   "ID_FORMAPAGTO || '|' || COALESCE(CARTAO_NUMERO_AUTORIZACAO, '') || '|' || "
                                   "STATUS FROM VENDAS WHERE CODIGO = :V"),
                    {{"V", v}}),
              antes);
    EXPECT_FALSE(antes.contains(QStringLiteral("PORTA DOS FUNDOS")));
    EXPECT_EQ(valorInteiro(QStringLiteral("SELECT (SELECT COUNT(*) FROM FIN_CTARECEBER WHERE IDVENDA = :V) + "
                                          "(SELECT COUNT(*) FROM FIN_CARTAO WHERE IDVENDA = :V) FROM RDB$DATABASE"),
                           {{"V", v}}),
              0);
    const TTres depois = tres(v);
    EXPECT_EQ(depois.venda, dinheiro.venda);
    EXPECT_EQ(depois.dinheiro, dinheiro.dinheiro);
    concordam(v, QStringLiteral("1|20.00"));
    QFile::remove(params->database);
}

INSTANTIATE_TEST_SUITE_P(
    Acoes, MesmaTravaNFeCabecalho,
    ::testing::Values(CasoCabecalho{"ProximoDosItens", "FPDINHEIRO",
                                    [](TFrmCadNFeLogica& l, int) {
                                        return l.ProximoItens() == TFrmCadNFeLogica::TProximoItens::Fechamento;
                                    }},
                      CasoCabecalho{"GerarParcelas", "FPCREDITOLOJA",
                                    [](TFrmCadNFeLogica& l, int) { return l.GerarContasReceber(); }},
                      CasoCabecalho{"ParcelarCartao", "FPCARTAOCREDITO",
                                    [](TFrmCadNFeLogica& l, int forma) {
                                        return l.ParcelarCartao(TCartaoParcelas{forma, 1, QStringLiteral("NSU999"), false});
                                    }}),
    [](const ::testing::TestParamInfo<CasoCabecalho>& caso) { return std::string(caso.param.nome); });

// --- The money of an NF-e: into the register of the user who transmits it -----------------------

// ANA writes the draft with her register open; GERENTE transmits it from the wizard. With his own
// register open the cash goes into his, as the message names it, and ANA's register gets nothing;
// with none open, or his register closed by another terminal during the send, the NF-e is issued
// all the same, the cash waits for his next register (or "Lançar no Caixa | F10") and ANA's, still
// open, gets nothing.
TEST_F(MesmaTravaNFe, DinheiroNoCaixaDeQuemTransmite)
{
    enum class Caixa { Aberto, Nenhum, FechadoNoEnvio };
    struct Caso
    {
        const char* nome;
        Caixa doGerente;
    };
    for (const Caso caso : {Caso{"com caixa aberto", Caixa::Aberto}, Caso{"sem caixa aberto", Caixa::Nenhum},
                            Caso{"caixa fechado durante o envio", Caixa::FechadoNoEnvio}}) {
        SCOPED_TRACE(caso.nome);
        entrarComo(7, QStringLiteral("ANA"));
        const int v = rascunho(QStringLiteral("FPDINHEIRO"));
        ASSERT_EQ(coluna(v, QStringLiteral("ID_CAIXA")).toInt(), caixa()) << "the draft names ANA's register";
        entrarComo(8, QStringLiteral("GERENTE"));
        int doGerente = 0;
        if (caso.doGerente != Caixa::Nenhum) {
            doGerente = abrirCaixa();
            ASSERT_GT(doGerente, 0);
        }
        if (caso.doGerente == Caixa::FechadoNoEnvio)
            Checkpoint::setHandler([&](const QString& passo) {
                if (passo == u"transmissaonfe.construida") {
                    tela.answer(true);
                    EXPECT_EQ(FecharCaixaDoOperador(dm), doGerente) << mostradas().join(u'\n').toStdString();
                }
            });
        tela.clear();
        TFrmCadNFeLogica l(dm.DBConexao);
        l.AbrirNFe(v);
        l.VerificarInternet = [] { return true; };
        tela.answer(true); // "Finalizar Nota Fiscal e baixar estoque?"
        const Fim fim = l.Transmitir();
        Checkpoint::setHandler({});
        EXPECT_EQ(movimentos(v, caixa()), 0) << "nothing into ANA's register";
        switch (caso.doGerente) {
        case Caixa::Aberto:
            EXPECT_EQ(fim, Fim::Concluida) << mostradas().join(u'\n').toStdString();
            EXPECT_EQ(movimentos(v, doGerente), 1);
            EXPECT_EQ(coluna(v, QStringLiteral("ID_CAIXA")).toInt(), doGerente);
            EXPECT_TRUE(mostrou(QStringLiteral("foi lançado no caixa %1, do usuário GERENTE").arg(doGerente)))
                << mostradas().join(u'\n').toStdString();
            tela.answer(true);
            ASSERT_EQ(FecharCaixaDoOperador(dm), doGerente) << mostradas().join(u'\n').toStdString();
            break;
        case Caixa::Nenhum:
            EXPECT_TRUE(mostrou(QStringLiteral("\"Lançar no Caixa | F10\""))) << mostradas().join(u'\n').toStdString();
            EXPECT_EQ(doNumero(coluna(v, QStringLiteral("NUMERO_NOTAFISCAL")).toInt()).size(), 1);
            [[fallthrough]];
        case Caixa::FechadoNoEnvio:
            EXPECT_EQ(fim, Fim::Concluida) << mostradas().join(u'\n').toStdString();
            EXPECT_EQ(coluna(v, QStringLiteral("STATUS")), QStringLiteral("FECHADO"));
            EXPECT_TRUE(caixaDaVenda(v).isEmpty()) << "no register took the cash";
            EXPECT_EQ(valor(QStringLiteral("SELECT COALESCE(ID_CAIXA, 0) || '|' || COALESCE(ID_USUARIO_CAIXA, 0) FROM "
                                           "VENDAS WHERE CODIGO = :V"),
                            {{"V", v}}),
                      QStringLiteral("0|8"))
                << "the cash waits for GERENTE's next register";
            EXPECT_TRUE(mostrou(QStringLiteral("O usuário GERENTE não tem caixa aberto agora")))
                << mostradas().join(u'\n').toStdString();
            EXPECT_FALSE(mostrou(QStringLiteral("anotado na NF-e"))) << mostradas().join(u'\n').toStdString();
            break;
        }
    }
}

// --- A closed contingency NF-e sent again by a third user ----------------------------------------

// GERENTE issues ANA's draft in contingency: its cash went into his register, or his register
// (and ANA's) closed during the issue and the cash waits for his next one. The next day BETO sends it from the
// wizard (with a register of his own open, or none): authorised, and no money moves: the cash stays
// in GERENTE's register, or keeps waiting for GERENTE, as he was told.
TEST_F(MesmaTravaNFe, ContingenciaFechadaReenviadaNaoMoveODinheiro)
{
    struct Caso
    {
        const char* nome;
        bool aguardando;   // GERENTE's register closed during the issue: the cash waits for him
        bool caixaDoBeto;  // BETO has a register open when he sends it
    };
    const Caso casos[] = {{"lançada no caixa do GERENTE", false, true},
                          {"aguardando o GERENTE, BETO com caixa", true, true},
                          {"aguardando o GERENTE, BETO sem caixa", true, false}};
    bool anaFechou = false;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        entrarComo(7, QStringLiteral("ANA"));
        const int v = rascunho(QStringLiteral("FPDINHEIRO"));
        // Waiting needs no register open for it: ANA's, which her draft names, closes too.
        if (caso.aguardando && !anaFechou) {
            tela.answer(true);
            ASSERT_EQ(FecharCaixaDoOperador(dm), caixa()) << mostradas().join(u'\n').toStdString();
            anaFechou = true;
        }
        entrarComo(8, QStringLiteral("GERENTE"));
        const int doGerente = abrirCaixa();
        ASSERT_GT(doGerente, 0);
        if (caso.aguardando)
            Checkpoint::setHandler([&](const QString& passo) {
                if (passo == u"transmissaonfe.construida") {
                    tela.answer(true);
                    EXPECT_EQ(FecharCaixaDoOperador(dm), doGerente) << mostradas().join(u'\n').toStdString();
                }
            });
        {
            TFrmCadNFeLogica l(dm.DBConexao);
            l.AbrirNFe(v);
            l.VerificarInternet = [] { return false; };
            tela.answer(true);
            ASSERT_EQ(l.Transmitir(), Fim::Concluida) << mostradas().join(u'\n').toStdString();
        }
        Checkpoint::setHandler({});
        ASSERT_EQ(coluna(v, QStringLiteral("STATUS")), QStringLiteral("FECHADO"));
        ASSERT_EQ(coluna(v, QStringLiteral("NFE_SITUACAOCODIGO")), QStringLiteral("7"));
        const auto pagamento = [&] {
            return valor(QStringLiteral("SELECT COALESCE(ID_CAIXA, 0) || '|' || COALESCE(ID_USUARIO_CAIXA, 0) || '|' || "
                                        "(SELECT COUNT(*) FROM CAIXA_MOVIMENTO M WHERE M.ID_VENDA = V.CODIGO) || '|' || "
                                        "(SELECT COUNT(*) FROM CAIXA_MOVIMENTO M WHERE M.ID_VENDA = V.CODIGO AND "
                                        "M.ID_CAIXA = :C) FROM VENDAS V WHERE V.CODIGO = :V"),
                         {{"V", v}, {"C", doGerente}});
        };
        const QString antes = pagamento();
        EXPECT_EQ(antes, caso.aguardando ? QStringLiteral("0|8|0|0") : QStringLiteral("%1|0|1|1").arg(doGerente));
        if (!caso.aguardando) {
            tela.answer(true);
            ASSERT_EQ(FecharCaixaDoOperador(dm), doGerente) << mostradas().join(u'\n').toStdString();
        }

        relogio.set(relogio.now().addDays(1));
        entrarComo(9, QStringLiteral("BETO"));
        int doBeto = 0;
        if (caso.caixaDoBeto) {
            doBeto = abrirCaixa();
            ASSERT_GT(doBeto, 0);
        }
        tela.clear();
        {
            TFrmCadNFeLogica l(dm.DBConexao);
            l.AbrirNFe(v);
            l.VerificarInternet = [] { return true; };
            ASSERT_TRUE(l.PodeTransmitir());
            EXPECT_EQ(l.Transmitir(), Fim::Concluida) << mostradas().join(u'\n').toStdString();
        }
        EXPECT_EQ(coluna(v, QStringLiteral("STATUS")), QStringLiteral("FECHADO"));
        EXPECT_TRUE(TFisNFe::CstatConfirmada(coluna(v, QStringLiteral("NFE_SITUACAOCODIGO")).toInt()))
            << coluna(v, QStringLiteral("NFE_SITUACAOCODIGO")).toStdString();
        EXPECT_EQ(pagamento(), antes) << mostradas().join(u'\n').toStdString();
        if (doBeto > 0) {
            EXPECT_EQ(movimentos(v, doBeto), 0);
            tela.answer(true);
            ASSERT_EQ(FecharCaixaDoOperador(dm), doBeto) << mostradas().join(u'\n').toStdString();
        }
    }
}

// --- Instalments and the total they split --------------------------------------------------------

// The store-credit form in two instalments (0 and 30 days), as the payment tab splits it.
class MesmaTravaNFeParcelas : public MesmaTravaNFe
{
protected:
    void SetUp() override
    {
        MesmaTravaNFe::SetUp();
        for (const char* tipo : {"FPCREDITOLOJA", "FPCARTAOCREDITO"})
            for (int dias : {0, 30})
                executar(QStringLiteral("INSERT INTO CAD_FORMAPAGTODIAS (CODIGO, DIAS) VALUES (:F, :D)"),
                         {{"F", formas.value(QString::fromLatin1(tipo))}, {"D", dias}});
    }

    // The card's data the send requires of a card sale, typed in the wizard.
    static void daDadosDoCartao(TFrmCadNFeLogica& l)
    {
        l.QryVenda().setValue(QStringLiteral("CARTAO_TPBANDEIRA"), QStringLiteral("06"));
        l.QryVenda().setValue(QStringLiteral("CARTAO_CNPJ"), QStringLiteral("01.425.787/0001-04"));
        l.QryVenda().setValue(QStringLiteral("CARTAO_NUMERO_AUTORIZACAO"), QStringLiteral("AUT777"));
    }

    // The payment tab's generation for the sale's kind: "Gerar" of store credit, "Parcelar (F3)"
    // of a card (its form, one brand, one NSU).
    bool gerar(TFrmCadNFeLogica& l, const QString& tipo)
    {
        if (!tipo.startsWith(QLatin1String("FPCARTAO")))
            return l.GerarContasReceber();
        return l.ParcelarCartao(TCartaoParcelas{formas.value(tipo), 1, QStringLiteral("NSU777"), false});
    }

    // The payment tab's "Gerar" on another terminal of the shop.
    std::unique_ptr<ProgramaDriver> receber(const ConnectionParams& params, int v, const QStringList& extra = {},
                                            int esperaTrava = 0)
    {
        return std::make_unique<ProgramaDriver>(QStringLiteral(ZAVO_FISCAL_CARGA), params,
                                                QStringList{QStringLiteral("receber"), QStringLiteral("7"),
                                                            QString::number(v)}
                                                    + extra,
                                                esperaTrava);
    }

    // Waits (as long as a loaded machine needs) until another attachment's statement waits on a
    // draft's turn.
    // The other terminal's program (process `pid`) is seen waiting on the draft's turn
    // (NFE_ENVIO_EM_CURSO), which the held side holds.
    static bool outroEsperaAVez(const ConnectionParams& AServidor, qint64 pid)
    {
        Connection monitor;
        monitor.open(AServidor);
        return EsperaNaTrava::EsperarNaLinha(monitor, EsperaNaTrava::DoProcesso(pid), QStringLiteral("NFE_ENVIO_EM_CURSO"));
    }

    // The sum of the sale's receivables, or of its card rows for a card kind.
    Currency somaDasParcelas(int v, const QString& tipo = QStringLiteral("FPCREDITOLOJA"))
    {
        const QString tabela = tipo.startsWith(QLatin1String("FPCARTAO")) ? QStringLiteral("FIN_CARTAO")
                                                                           : QStringLiteral("FIN_CTARECEBER");
        return primeiroCampo(QStringLiteral("SELECT COALESCE(SUM(VALOR), 0) FROM %1 WHERE IDVENDA = :V").arg(tabela),
                             {{"V", v}})
            .asCurrency();
    }

    // "F3 | Transmitir" of the wizard on sale v, its "Finalizar Nota Fiscal" question answered Yes
    // when it is asked.
    // APergunta: the send gets as far as asking "Finalizar Nota Fiscal...?" (a draft whose
    // instalments no longer split its total is refused before it, when nothing is numbered).
    Fim transmitirNoAssistente(int v, bool APergunta = true)
    {
        if (APergunta && coluna(v, QStringLiteral("NFE_VALIDADO")) != u"SIM"
            && coluna(v, QStringLiteral("STATUS")) != u"TRANSMITIDO")
            tela.answer(true);
        TFrmCadNFeLogica l(dm.DBConexao);
        l.AbrirNFe(v);
        l.VerificarInternet = [] { return true; };
        return l.Transmitir();
    }

    // What the user does on the refusal: "Excluir" (answered Yes) and "Gerar" of the payment tab,
    // or for a card "Excluir Parcelas (F11)" and "Parcelar (F3)"; with none to delete, the second
    // key alone.
    void gerarDeNovo(int v, const QString& tipo = QStringLiteral("FPCREDITOLOJA"), bool excluir = true)
    {
        TFrmCadNFeLogica l(dm.DBConexao);
        l.AbrirNFe(v);
        const auto sim = [](const QString&, const QString&) { return true; };
        if (excluir && tipo.startsWith(QLatin1String("FPCARTAO")))
            EXPECT_EQ(l.Parcelas().ExcluirParcelasCartao(v, QStringLiteral("NSU777"), sim), QString());
        else if (excluir)
            EXPECT_EQ(l.Parcelas().ExcluirContasReceber(v, sim), QString());
        EXPECT_TRUE(gerar(l, tipo)) << mostradas().join(u'\n').toStdString();
    }

    // The receivables, the sale's total and the authorised document's vNF agree, and the sale closed.
    void parcelasConcordam(int v, const QString& tipo = QStringLiteral("FPCREDITOLOJA"))
    {
        EXPECT_EQ(coluna(v, QStringLiteral("STATUS")), QStringLiteral("FECHADO"));
        const TTres t = tres(v);
        EXPECT_EQ(t.documento.section(u'|', 1), t.venda.section(u'|', 1));
        EXPECT_EQ(somaDasParcelas(v, tipo).toXml(2), t.venda.section(u'|', 1));
    }
};

// A draft whose total changed after its instalments were generated (an item added, a quantity
// lowered), paid by store credit or by card, or a store-credit draft whose instalments another
// terminal deleted ("Excluir") while this one's send waited for its turn: "F3 | Transmitir" is
// refused under the send's turn before anything is built, nothing reaches the authority, the user
// is sent to the payment tab and told the keys of that tab that redo the instalments (only the one
// that makes them when there are none to delete); done as told, the send goes and the document,
// the sale and the instalments agree.
TEST_F(MesmaTravaNFeParcelas, EnvioRecusaParcelasQueNaoSomamOTotal)
{
    using TEdicao = bool (*)(TFrmCadNFeLogica& l);
    const TEdicao itemAcrescentado = [](TFrmCadNFeLogica& l) {
        return l.AdicionarProduto(QStringLiteral("SUCO1"), 0, QStringLiteral("SUCO"));
    };
    const TEdicao quantidadeReduzida = [](TFrmCadNFeLogica& l) {
        return l.AlterarItem(0, QStringLiteral("QUANTIDADE"), 1);
    };
    struct Caso
    {
        const char* nome;
        const char* tipo;
        TEdicao editar; // null: the draft is not edited, another terminal deletes its instalments
        const char* teclas; // what the refusal tells the user to do on the payment tab
    };
    const Caso casos[] = {
        {"a prazo, parcelas excluídas em outro terminal", "FPCREDITOLOJA", nullptr,
         "aba \"Pagamento\" do assistente, gere as parcelas (\"Gerar\"); depois transmita por \"F3 | Transmitir\""},
        {"a prazo, item acrescentado", "FPCREDITOLOJA", itemAcrescentado,
         "aba \"Pagamento\" do assistente, exclua as parcelas (\"Excluir\") e gere-as de novo (\"Gerar\")"},
        {"a prazo, quantidade reduzida", "FPCREDITOLOJA", quantidadeReduzida,
         "aba \"Pagamento\" do assistente, exclua as parcelas (\"Excluir\") e gere-as de novo (\"Gerar\")"},
        {"cartão, item acrescentado", "FPCARTAOCREDITO", itemAcrescentado,
         "aba \"Pagamento\" do assistente, exclua as parcelas (\"Excluir Parcelas (F11)\") e gere-as de novo "
         "(\"Parcelar (F3)\")"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const QString tipo = QString::fromLatin1(caso.tipo);
        const bool cartao = tipo.startsWith(QLatin1String("FPCARTAO"));
        const int v = rascunho(tipo);
        {
            TFrmCadNFeLogica l(dm.DBConexao);
            l.AbrirNFe(v);
            if (cartao)
                daDadosDoCartao(l);
            ASSERT_TRUE(gerar(l, tipo)) << mostradas().join(u'\n').toStdString();
            ASSERT_EQ(somaDasParcelas(v, tipo), Currency(20));
            if (caso.editar) {
                ASSERT_TRUE(caso.editar(l)) << mostradas().join(u'\n').toStdString();
                ASSERT_TRUE(l.Salvar()) << mostradas().join(u'\n').toStdString();
                ASSERT_NE(coluna(v, QStringLiteral("TOTAL_NF")), QStringLiteral("20"));
            }
        }
        Connection outro;
        if (!caso.editar) {
            outro.open(dm.DBConexao.params());
            Checkpoint::setHandler([&](const QString& passo) {
                if (passo == u"transmissaonfe.vez")
                    EXPECT_EQ(TParcelasNFe(outro).ExcluirContasReceber(
                                  v, [](const QString&, const QString&) { return true; }),
                              QString());
            });
        }
        tela.clear();
        EXPECT_EQ(transmitirNoAssistente(v, caso.editar == nullptr), Fim::Parcelas) << mostradas().join(u'\n').toStdString();
        Checkpoint::setHandler({});
        if (outro.isOpen())
            outro.close();
        EXPECT_TRUE(mostrou(QString::fromUtf8(caso.teclas))) << mostradas().join(u'\n').toStdString();
        if (caso.editar)
            EXPECT_TRUE(mostrou(QStringLiteral("não somam o total da venda"))) << mostradas().join(u'\n').toStdString();
        else {
            // The delete key would only answer that there is nothing to delete.
            EXPECT_FALSE(mostrou(QStringLiteral("\"Excluir\""))) << mostradas().join(u'\n').toStdString();
            TFrmCadNFeLogica l(dm.DBConexao);
            l.AbrirNFe(v);
            EXPECT_EQ(l.Parcelas().ExcluirContasReceber(v, [](const QString&, const QString&) { return true; }),
                      QStringLiteral("não há dados para excluir"));
        }
        EXPECT_TRUE(doNumero(coluna(v, QStringLiteral("NUMERO_NOTAFISCAL")).toInt()).isEmpty())
            << "nothing reaches the authority";
        EXPECT_EQ(coluna(v, QStringLiteral("STATUS")), QStringLiteral("ABERTO"));
        EXPECT_TRUE(caixaDaVenda(v).isEmpty());

        gerarDeNovo(v, tipo, caso.editar != nullptr);
        tela.clear();
        EXPECT_EQ(transmitirNoAssistente(v), Fim::Concluida) << mostradas().join(u'\n').toStdString();
        parcelasConcordam(v, tipo);
    }
}

// A card draft of 20,00 "Parcelar" twice under two NSUs (the second adds a group beside the
// first): its card rows add up to 40,00, and the send refuses it with nothing sent, as the items
// page's "Próximo" does.
TEST_F(MesmaTravaNFeParcelas, DoisGruposDeCartaoSomamOsDois)
{
    const QString tipo = QStringLiteral("FPCARTAOCREDITO");
    const int v = rascunho(tipo);
    {
        TFrmCadNFeLogica l(dm.DBConexao);
        l.AbrirNFe(v);
        daDadosDoCartao(l);
        ASSERT_TRUE(gerar(l, tipo)) << mostradas().join(u'\n').toStdString();
        (void)l.ParcelarCartao(TCartaoParcelas{formas.value(tipo), 1, QStringLiteral("NSU778"), false});
    }
    ASSERT_EQ(somaDasParcelas(v, tipo), Currency(40));
    tela.clear();
    EXPECT_EQ(transmitirNoAssistente(v, false), Fim::Parcelas) << mostradas().join(u'\n').toStdString();
    EXPECT_TRUE(mostrou(QStringLiteral("não somam o total da venda"))) << mostradas().join(u'\n').toStdString();
    EXPECT_TRUE(doNumero(coluna(v, QStringLiteral("NUMERO_NOTAFISCAL")).toInt()).isEmpty())
        << "nothing reaches the authority";
    EXPECT_TRUE(caixaDaVenda(v).isEmpty());
}

// Terminal A adds a juice (5,00) to a store-credit draft of 20,00 while terminal B generates its
// instalments, in both orders, the second seen waiting on the draft's turn before the first is let
// go: B's "Gerar" waits for A's item and splits the total it left, and the send goes at once; or
// A's item waits for B's instalments of 20,00, and the send refuses the draft until they are
// generated again. Either way the NF-e authorised, the sale and its instalments agree.
TEST_F(MesmaTravaNFeParcelas, ServidorParcelasGeradasDuranteUmItem)
{
    const auto params = levarAoServidor(QStringLiteral("mesma-trava-parcelas-item.fdb"));
    ASSERT_TRUE(params.has_value()) << TestServer::motivo().toStdString();
    struct Caso
    {
        const char* nome;
        bool itemPrimeiro;  // A's item holds the draft when B generates; else B's rows are written first
        const char* saidaA; // A's line
        const char* saidaB; // B's line
        Fim envio;          // the first "F3 | Transmitir" afterwards
    };
    const Caso casos[] = {{"item antes das parcelas", true, "ITENS 2 25.00", "GERADAS 2 25.00", Fim::Concluida},
                          {"parcelas antes do item", false, "ITENS 2 25.00", "GERADAS 2 20.00", Fim::Parcelas}};
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const int v = rascunho(QStringLiteral("FPCREDITOLOJA"));
        QStringList saidaA;
        QStringList saidaB;
        if (caso.itemPrimeiro) {
            auto a = item(*params, v, {QStringLiteral("--parar-em"), QStringLiteral("cadnfe.totais.gravados")});
            ASSERT_TRUE(a->esperarParada(QStringLiteral("cadnfe.totais.gravados")));
            auto b = receber(*params, v, {}, EsperaNaTrava::Longa);
            ASSERT_TRUE(outroEsperaAVez(*params, b->pid())) << "the instalments wait for the item";
            a->continuar();
            saidaA = a->terminar();
            saidaB = b->terminar();
        } else {
            auto b = receber(*params, v, {QStringLiteral("--parar-em"), QStringLiteral("parcelasnfe.receber.linha")});
            ASSERT_TRUE(b->esperarParada(QStringLiteral("parcelasnfe.receber.linha")));
            auto a = item(*params, v, {}, EsperaNaTrava::Longa);
            ASSERT_TRUE(outroEsperaAVez(*params, a->pid())) << "the item waits for the instalments";
            b->continuar();
            saidaB = b->terminar();
            saidaA = a->terminar();
        }
        // What each printed besides its stops (B stops again at its second row).
        const auto semParadas = [](QStringList linhas) {
            linhas.removeIf([](const QString& l) { return l.startsWith(QStringLiteral("PARADO ")); });
            return linhas;
        };
        EXPECT_EQ(semParadas(saidaA), QStringList{QString::fromLatin1(caso.saidaA)}) << saidaA.join(u' ').toStdString();
        EXPECT_EQ(semParadas(saidaB), QStringList{QString::fromLatin1(caso.saidaB)}) << saidaB.join(u' ').toStdString();

        tela.clear();
        // Refused before its question when the instalments no longer split the total.
        EXPECT_EQ(transmitirNoAssistente(v, caso.envio == Fim::Concluida), caso.envio)
            << mostradas().join(u'\n').toStdString();
        if (caso.envio == Fim::Parcelas) {
            // Generated before the item: refused, nothing sent, until generated again.
            EXPECT_TRUE(mostrou(QStringLiteral("(\"Gerar\")"))) << mostradas().join(u'\n').toStdString();
            EXPECT_TRUE(doNumero(coluna(v, QStringLiteral("NUMERO_NOTAFISCAL")).toInt()).isEmpty()) << "nothing sent";
            EXPECT_EQ(coluna(v, QStringLiteral("STATUS")), QStringLiteral("ABERTO"));
            gerarDeNovo(v);
            tela.clear();
            EXPECT_EQ(transmitirNoAssistente(v), Fim::Concluida) << mostradas().join(u'\n').toStdString();
        }
        parcelasConcordam(v);
    }
    QFile::remove(params->database);
}

// --- A refusal shows the sale as another terminal left it ----------------------------------------

// The office has a draft open and types an observation while the counter transmits it. The
// office's "Gerar", "Parcelar" or "Próximo" is refused: the wizard shows the NF-e as it is stored
// now (its number, its situation), read-only exactly as it opens on an issued NF-e, never the
// draft it held with its edit cancelled.
TEST_F(MesmaTravaNFeParcelas, RecusaMostraANFeComoEmitida)
{
    struct Caso
    {
        const char* nome;
        const char* tipo; // the payment kind the office typed
        bool (*acao)(TFrmCadNFeLogica& l, int formaCartao);
    };
    const Caso casos[] = {
        {"Gerar", "FPCREDITOLOJA", [](TFrmCadNFeLogica& l, int) { return l.GerarContasReceber(); }},
        {"Parcelar", "FPCARTAOCREDITO",
         [](TFrmCadNFeLogica& l, int forma) {
             return l.ParcelarCartao(TCartaoParcelas{forma, 1, QStringLiteral("NSU999"), false});
         }},
        {"Próximo dos itens", "FPDINHEIRO",
         [](TFrmCadNFeLogica& l, int) { return l.ProximoItens() == TFrmCadNFeLogica::TProximoItens::Fechamento; }},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const int v = rascunho(QStringLiteral("FPDINHEIRO"));
        TFrmCadNFeLogica l(dm.DBConexao);
        l.AbrirNFe(v);
        l.QryVenda().setValue(QStringLiteral("OBS1"), QStringLiteral("ENTREGAR NA PORTA DOS FUNDOS"));
        l.QryVenda().setValue(QStringLiteral("ID_FORMAPAGTO"), formas.value(QString::fromLatin1(caso.tipo)));

        ASSERT_EQ(transmitirRascunho(v), Fim::Concluida) << mostradas().join(u'\n').toStdString();
        ASSERT_EQ(coluna(v, QStringLiteral("STATUS")), QStringLiteral("FECHADO"));

        tela.clear();
        EXPECT_FALSE(caso.acao(l, formas.value(QStringLiteral("FPCARTAOCREDITO"))));
        EXPECT_TRUE(mostrou(QStringLiteral("já foi autorizada pela SEFAZ"))) << mostradas().join(u'\n').toStdString();

        TFrmCadNFeLogica aberta(dm.DBConexao);
        aberta.AbrirNFe(v);
        EXPECT_FALSE(l.QryVenda().isEditing());
        EXPECT_EQ(l.SomenteLeitura(), aberta.SomenteLeitura());
        EXPECT_EQ(l.PodeTransmitir(), aberta.PodeTransmitir());
        EXPECT_EQ(l.PodeGravar(), aberta.PodeGravar());
        for (const char* campo : {"STATUS", "NUMERO_NOTAFISCAL", "NFE_SITUACAOCODIGO", "NFE_PROTOCOLOUSO", "OBS1",
                                  "ID_FORMAPAGTO"})
            EXPECT_EQ(l.QryVenda().field(QString::fromLatin1(campo)).asString(),
                      aberta.QryVenda().field(QString::fromLatin1(campo)).asString())
                << campo;
        EXPECT_EQ(l.QryVenda().field(QStringLiteral("STATUS")).asString().trimmed(), QStringLiteral("FECHADO"));
        // What the office typed was never written: the NF-e keeps the draft's observation and form.
        EXPECT_NE(coluna(v, QStringLiteral("OBS1")), QStringLiteral("ENTREGAR NA PORTA DOS FUNDOS"));
        EXPECT_EQ(coluna(v, QStringLiteral("ID_FORMAPAGTO")).toInt(), formas.value(QStringLiteral("FPDINHEIRO")));
        EXPECT_NE(l.QryVenda().field(QStringLiteral("OBS1")).asString(), QStringLiteral("ENTREGAR NA PORTA DOS FUNDOS"));
    }
}

// --- A refused write over a draft that is still a draft --------------------------------------------

// The office has a draft open and types an observation. Meanwhile the counter's send of it got no
// answer (its key went out, the authority never received it), and when the office writes, the
// authority cannot be asked: the write is refused, nothing is stored. The wizard reads the sale
// again, the authority answers that it holds nothing under the key, and the draft is a draft: the
// wizard stays editable exactly as the list's "Alterar" opens it, and the user types again and saves.
TEST_F(MesmaTravaNFe, RecusaSobreRascunhoOMantemEditavel)
{
    struct Caso
    {
        const char* nome;
        bool (*gravar)(TFrmCadNFeLogica& l);
    };
    const Caso casos[] = {
        {"Próximo do cabeçalho", [](TFrmCadNFeLogica& l) { return l.ProximoCabecalho(); }},
        {"Próximo dos itens",
         [](TFrmCadNFeLogica& l) { return l.ProximoItens() == TFrmCadNFeLogica::TProximoItens::Fechamento; }},
        {"Salvar", [](TFrmCadNFeLogica& l) { return l.Salvar(); }},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const int v = rascunho(QStringLiteral("FPDINHEIRO"));
        TFrmCadNFeLogica l(dm.DBConexao);
        l.AbrirNFe(v);
        ASSERT_TRUE(l.SomenteLeitura().isEmpty());

        autoridade->queda(A::TQueda::ConexaoRecusada, 1);
        ASSERT_EQ(transmitirRascunho(v), Fim::Falhou);
        autoridade->restabelecer();
        const QString chave = coluna(v, QStringLiteral("NFE_CHAVEACESSO"));
        ASSERT_EQ(chave.size(), 44);

        l.QryVenda().setValue(QStringLiteral("OBS1"), QStringLiteral("ENTREGAR NA PORTA DOS FUNDOS"));
        autoridade->queda(A::TQueda::ConexaoRecusada, 1);
        tela.clear();
        EXPECT_FALSE(caso.gravar(l));
        autoridade->restabelecer();
        EXPECT_TRUE(mostrou(QStringLiteral("a resposta não chegou"))) << mostradas().join(u'\n').toStdString();
        EXPECT_TRUE(mostrou(QStringLiteral("continua em digitação e pode ser alterada")))
            << mostradas().join(u'\n').toStdString();
        EXPECT_EQ(coluna(v, QStringLiteral("NFE_CHAVE_NAO_USADA")), chave) << "asked again: not held";
        EXPECT_EQ(coluna(v, QStringLiteral("OBS1")), QString()) << "nothing written";

        TFrmCadNFeLogica aberta(dm.DBConexao);
        aberta.AbrirNFe(v);
        ASSERT_TRUE(aberta.SomenteLeitura().isEmpty()) << aberta.SomenteLeitura().toStdString();
        EXPECT_EQ(l.SomenteLeitura(), QString());
        EXPECT_TRUE(l.QryVenda().isEditing());
        EXPECT_EQ(l.PodeTransmitir(), aberta.PodeTransmitir());
        EXPECT_EQ(l.PodeGravar(), aberta.PodeGravar());

        l.QryVenda().setValue(QStringLiteral("OBS1"), QStringLiteral("ENTREGAR NA PORTA DOS FUNDOS"));
        tela.clear();
        EXPECT_TRUE(l.Salvar()) << mostradas().join(u'\n').toStdString();
        EXPECT_EQ(coluna(v, QStringLiteral("OBS1")), QStringLiteral("ENTREGAR NA PORTA DOS FUNDOS"));
    }
}

// --- No message while the import holds the order --------------------------------------------------

// "F6 | Importar" of an order naming a product the company lacks: the import is undone and the
// message names the product. While it is on screen the wizard's transaction has ended and another
// terminal can take the order's row at once.
TEST_F(MesmaTravaNFe, ImportacaoAvisaDepoisDeSoltarOPedido)
{
    const int p = pedido();
    executar(QStringLiteral("UPDATE PEDIDOS_ITENS SET REFERENCIA = 'SUMIU' WHERE CODIGO = :P"), {{"P", p}});
    ConnectionParams outroTerminal = dm.DBConexao.params();
    outroTerminal.lockTimeoutSeconds = 1;
    Connection outro;
    outro.open(outroTerminal);
    QStringList naTela;
    tela.whileShown([&](const RecordingPresenter::Call& c) {
        QString estado = dm.DBConexao.inTransaction() ? QStringLiteral("em transação") : QStringLiteral("livre");
        try {
            Query q(outro, QStringLiteral("UPDATE PEDIDOS SET STATUS = STATUS WHERE CODIGO = :P"));
            q.param(QStringLiteral("P")).setInteger(p);
            q.execute();
        } catch (const DbError& e) {
            estado += QStringLiteral(", pedido travado: ") + QString::fromUtf8(e.what());
        }
        naTela.append(c.text + QStringLiteral(" => ") + estado);
    });
    TFrmCadNFeLogica l(dm.DBConexao);
    l.NovaNFe();
    const bool importou = l.ImportarPedido(p);
    tela.whileShown({});
    EXPECT_FALSE(importou);
    ASSERT_EQ(naTela.size(), 1) << naTela.join(u'\n').toStdString();
    EXPECT_TRUE(naTela[0].contains(QStringLiteral("Produto informado \"SUMIU\" não existe"))) << naTela[0].toStdString();
    EXPECT_TRUE(naTela[0].endsWith(QStringLiteral(" => livre"))) << naTela[0].toStdString();
    EXPECT_EQ(vendasDoPedido(p), 0);
    EXPECT_EQ(situacaoDoPedido(p), QStringLiteral("ABERTO"));
    outro.close();
}

// --- The order's header read under the order's lock ------------------------------------------------

// The counter's F6 shows the order's summary; before it is confirmed the office changes the order's
// customer and payment form. The draft takes the order as it stands under the order's lock: the
// new customer and form, or, the new customer's credit blocked, no draft at all and the order free,
// the message shown once the import's transaction has ended. While the import holds the order,
// another terminal cannot change the header it reads.
TEST_F(MesmaTravaNFe, ImportacaoLeOCabecalhoSobATravaDoPedido)
{
    struct Caso
    {
        const char* nome;
        bool bloqueado; // the new customer's credit is blocked
    };
    const Caso casos[] = {{"cliente e forma trocados", false}, {"novo cliente bloqueado", true}};
    ConnectionParams outroTerminal = dm.DBConexao.params();
    outroTerminal.lockTimeoutSeconds = 1;
    Connection outro;
    outro.open(outroTerminal);
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const int p = pedido();
        const int novoCliente =
            inserir(QStringLiteral("CAD_CLIENTES"),
                    {{QStringLiteral("EMPRESA"), 1},
                     {QStringLiteral("NOME"), QStringLiteral("CLIENTE NOVO")},
                     {QStringLiteral("BLOQUEADO"), caso.bloqueado ? QStringLiteral("SIM") : QStringLiteral("NAO")}},
                    QStringLiteral("CODIGO"))
                .toInt();
        const int novaForma = formas.value(QStringLiteral("FPCREDITOLOJA"));
        TFrmCadNFeLogica l(dm.DBConexao);
        l.NovaNFe();
        EXPECT_TRUE(l.ResumoPedido(p).contains(QStringLiteral("CLIENTE.....: CLIENTE TESTE"))) << "F6's summary";
        {
            Query q(outro, QStringLiteral("UPDATE PEDIDOS SET CLIENTE = :C, FORMAPAGTO = :F WHERE CODIGO = :P"));
            q.param(QStringLiteral("C")).setInteger(novoCliente);
            q.param(QStringLiteral("F")).setInteger(novaForma);
            q.param(QStringLiteral("P")).setInteger(p);
            q.execute();
        }
        QString cabecalhoTravado;
        Checkpoint::setHandler([&](const QString& passo) {
            if (passo != u"cadnfe.pedido.travado")
                return;
            try {
                Query q(outro, QStringLiteral("UPDATE PEDIDOS SET FORMAPAGTO = :F WHERE CODIGO = :P"));
                q.param(QStringLiteral("F")).setInteger(formaDinheiro());
                q.param(QStringLiteral("P")).setInteger(p);
                q.execute();
                cabecalhoTravado = QStringLiteral("alterado");
            } catch (const DbError&) {
                cabecalhoTravado = QStringLiteral("travado");
            }
        });
        QStringList naTela;
        tela.whileShown([&](const RecordingPresenter::Call& c) {
            naTela.append(c.text + (dm.DBConexao.inTransaction() ? QStringLiteral(" => em transação")
                                                                 : QStringLiteral(" => livre")));
        });
        tela.clear();
        const bool importou = l.ImportarPedido(p);
        tela.whileShown({});
        Checkpoint::setHandler({});
        EXPECT_EQ(cabecalhoTravado, QStringLiteral("travado"));
        EXPECT_EQ(importou, !caso.bloqueado) << naTela.join(u'\n').toStdString();
        if (caso.bloqueado) {
            ASSERT_EQ(naTela.size(), 1) << naTela.join(u'\n').toStdString();
            EXPECT_TRUE(naTela[0].contains(QStringLiteral("O cliente que você selecionou está com crédito bloqueado")))
                << naTela[0].toStdString();
            EXPECT_TRUE(naTela[0].endsWith(QStringLiteral(" => livre"))) << naTela[0].toStdString();
            EXPECT_EQ(vendasDoPedido(p), 0);
            EXPECT_EQ(situacaoDoPedido(p), QStringLiteral("ABERTO"));
            continue;
        }
        EXPECT_EQ(vendasDoPedido(p), 1);
        EXPECT_EQ(valor(QStringLiteral("SELECT ID_CLIENTE || '|' || ID_FORMAPAGTO FROM VENDAS WHERE ID_PEDIDO = :P"),
                        {{"P", p}}),
                  QStringLiteral("%1|%2").arg(novoCliente).arg(novaForma));
    }
    outro.close();
}

// --- The closing that finds the document unlike its sale ------------------------------------------

// The sale changed (by an older program on another terminal, which takes no turn) after its
// document was built: the closing refuses, and tells how to cancel the NF-e from the list's tab
// where it stands: "Transmitida" offers "Cancelar | F4"; "Contingência" offers no cancel, so the
// document is sent first ("Alterar | F3", then "F3 | Transmitir"). Every box is shown once the
// send's turn is given back: another terminal takes it at once.
TEST_F(MesmaTravaNFe, ValoresDiferentesNomeiamATeclaDaAba)
{
    struct Caso
    {
        const char* nome;
        bool internet;
        const char* oQueFazer;
    };
    const Caso casos[] = {
        {"autorizada", true, "Ela está na aba \"Transmitida\": \"Cancelar | F4\"."},
        {"em contingência", false,
         "Esta NF-e está na aba \"Contingência\" da lista de NF-e e precisa ser enviada à SEFAZ mesmo assim: "
         "transmita-a por \"Alterar | F3\" (no assistente, \"F3 | Transmitir\")"},
    };
    Connection outro;
    outro.open(dm.DBConexao.params());
    Connection vigia;
    ConnectionParams rapido = dm.DBConexao.params();
    rapido.lockTimeoutSeconds = 1;
    vigia.open(rapido);
    // The texts shown while the sale's turn was still held.
    QStringList sobAVez;
    int venda = 0;
    tela.whileShown([&](const RecordingPresenter::Call& c) {
        if (!vezLivre(vigia, venda))
            sobAVez << c.text;
    });
    const auto aviso = [this] {
        QString a;
        for (const QString& m : mostradas())
            if (m.contains(QStringLiteral("com valores diferentes dos da venda")))
                a = m;
        return a;
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const int v = rascunho(QStringLiteral("FPDINHEIRO"));
        venda = v;
        Checkpoint::setHandler([&](const QString& passo) {
            if (passo != u"transmissaonfe.construida")
                return;
            for (const char* sql : {"UPDATE VENDAS_ITENS SET QUANTIDADE = 3 WHERE CODIGO = :V",
                                    "UPDATE VENDAS SET TOTAL_NF = 30 WHERE CODIGO = :V"}) {
                Query q(outro, QString::fromLatin1(sql));
                q.param(QStringLiteral("V")).setInteger(v);
                q.execute();
            }
        });
        tela.clear();
        tela.answer(true);
        const Fim fim = transmitir(v, caso.internet);
        Checkpoint::setHandler({});
        EXPECT_NE(coluna(v, QStringLiteral("STATUS")), QStringLiteral("FECHADO"));
        EXPECT_TRUE(caixaDaVenda(v).isEmpty());
        const QString recusa = aviso();
        ASSERT_FALSE(recusa.isEmpty()) << static_cast<int>(fim) << mostradas().join(u'\n').toStdString();
        EXPECT_TRUE(recusa.contains(QString::fromUtf8(caso.oQueFazer))) << recusa.toStdString();
        EXPECT_TRUE(sobAVez.isEmpty()) << sobAVez.join(u'\n').toStdString();
        if (!caso.internet)
            EXPECT_FALSE(recusa.contains(QStringLiteral("Cancele esta NF-e"))) << recusa.toStdString();
    }
    tela.whileShown({});
    vigia.close();
    outro.close();
}

} // namespace
