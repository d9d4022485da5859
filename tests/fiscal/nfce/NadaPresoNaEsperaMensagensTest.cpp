// What a cancellation the authority registered tells once its record committed: step by step what
// committed and what waits. The office's NFC-e list cancels a counter sale (2 of product A, 21,00
// in cash) and the counter gives up (F6) a sale whose NFC-e the authority authorised while its
// answer was lost; a step after the record fails (the stock, order and titles, or the money) or
// the money waits for a register. Each outcome is told as it is, with the keys that finish what
// waits, never "everything waits" when the stock already came back, and no message shows over the
// wait box.

#include <gtest/gtest.h>

#include "fiscal/manutencao/TOperacoesNFCe.h"
#include "platform/db/Query.h"
#include "platform/money/Checkpoint.h"
#include "platform/money/Errors.h"
#include "pos/venda/TCancelamentoRegistrado.h"
#include "tests/fiscal/nfce/BalcaoNFCeTeste.h"
#include "tests/fiscal/venda/TodaVendaContadaTeste.h"
#include "tests/support/FechamentoCaixa.h"
#include "tests/support/RoteiroModal.h"

namespace {

// The step of what follows the record that fails once, with the text of its failure.
void falharEm(const char* passo)
{
    if (!passo)
        return;
    Checkpoint::setHandler([alvo = QString::fromLatin1(passo)](const QString& p) {
        if (p != alvo)
            return;
        Checkpoint::setHandler({});
        throw PlatformError(QStringLiteral("Outro terminal está gravando o caixa; tente de novo."));
    });
}

const char* const PassoEstorno = "aguardando.estorno.antes_commit";

// A text of the table with sale v in place of %1.
QString comVenda(const char* ATexto, int v) { return QString::fromUtf8(ATexto).replace(QStringLiteral("%1"), QString::number(v)); }

// What the user reads, and whether the money, the stock and the rest are as the step left them.
struct CasoMensagem
{
    const char* nome;
    bool caixaFechado;     // the sale's register closed before, the user with none open
    const char* falha;     // the step that fails once; null for none
    QList<const char*> ditas;    // in the message after "Venda cancelada com sucesso."
    QList<const char*> naoDitas;
    bool estoqueDeVolta;   // the stock, order and titles committed
    const char* restante;  // what "Cancelar" again tells of what waits; null when nothing waits
};

void PrintTo(const CasoMensagem& c, std::ostream* os) { *os << c.nome; }

class NadaPresoNaEsperaMensagens : public TodaVendaContada, public testing::WithParamInterface<CasoMensagem>
{
protected:
    Currency estoqueA()
    {
        return valorDinheiro(QStringLiteral("SELECT ESTOQUESALDO FROM CAD_PRODUTOS WHERE CODIGO = :P"), {{"P", produtoA}});
    }
    // Every register movement of the sale: register|kind|credit|debit|reversed, in order.
    QStringList movimentos(int v)
    {
        QStringList r;
        Query q(dm.DBConexao, QStringLiteral("SELECT ID_CAIXA, ESPECIE, VLR_CREDITO, VLR_DEBITO, ESTORNADO FROM "
                                             "CAIXA_MOVIMENTO WHERE ID_VENDA = :V ORDER BY CODIGO"));
        q.param(QStringLiteral("V")).setInteger(v);
        for (q.open(); !q.eof(); q.next())
            r << QStringLiteral("%1|%2|%3|%4|%5")
                     .arg(q.field(0).asString(), q.field(1).asString().trimmed(), q.field(2).asString(),
                          q.field(3).asString(), q.field(4).asString().trimmed());
        return r;
    }
    int aguardando(int v)
    {
        return valorInteiro(QStringLiteral("SELECT COUNT(*) FROM ESTORNOS_AGUARDANDO_CAIXA WHERE ID_VENDA = :V"), {{"V", v}});
    }
    int parcelasAbertas(int v)
    {
        return valorInteiro(QStringLiteral("SELECT COUNT(*) FROM FIN_CTARECEBER WHERE IDVENDA = :V "
                                           "AND COALESCE(QUITADO, 'NAO') = 'NAO'"),
                            {{"V", v}});
    }
    QString textos()
    {
        QStringList t;
        for (const RecordingPresenter::Call& c : mensagens().messages())
            t << c.text;
        return t.join(QStringLiteral(" | "));
    }
};

TEST_P(NadaPresoNaEsperaMensagens, ListaDizOQueGravouEOQueAguarda)
{
    const CasoMensagem& caso = GetParam();
    montarLojaDoMes();
    abrirBalcao(true);
    if (HasFatalFailure())
        return;
    const Currency estoqueAntes = estoqueA();
    const int v = venderNoBalcao({{"A1", "2"}});
    ASSERT_EQ(coluna(v, "STATUS"), QStringLiteral("TRANSMITIDO"));
    ASSERT_EQ(estoqueA(), estoqueAntes - Currency(2));
    if (caso.caixaFechado) {
        mensagens().answer(true); // "Confirma o fechamento do caixa ...?"
        ASSERT_GT(FecharCaixaDoOperador(dm), 0);
    }
    const QStringList movimentosAntes = movimentos(v);

    // Every message and question as it shows: never over the wait box.
    QStringList sobreEspera;
    mensagens().whileShown([&](const RecordingPresenter::Call& c) {
        if (mensagens().waitBoxVisible())
            sobreEspera << c.text;
    });
    mensagens().clear();
    if (caso.caixaFechado)
        mensagens().answer(true); // "... o estorno fica aguardando caixa ... Cancelar a NFC-e mesmo assim?"
    falharEm(caso.falha);
    EXPECT_TRUE(cancelarNaLista(TListaNFCe::Escritorio, v)) << textos().toStdString();
    Checkpoint::setHandler({});
    mensagens().whileShown({});
    EXPECT_TRUE(sobreEspera.isEmpty()) << sobreEspera.join(u'|').toStdString();

    // The record stands whatever failed after it.
    EXPECT_EQ(coluna(v, "STATUS"), QStringLiteral("CANCELADO"));
    const QString dito = mensagens().messages().last().text;
    EXPECT_TRUE(dito.contains(QStringLiteral("Venda cancelada com sucesso."))) << dito.toStdString();
    for (const char* t : caso.ditas)
        EXPECT_TRUE(dito.contains(comVenda(t, v))) << t << "\n" << dito.toStdString();
    for (const char* t : caso.naoDitas)
        EXPECT_FALSE(dito.contains(comVenda(t, v))) << t << "\n" << dito.toStdString();
    // The database is as the message says.
    EXPECT_EQ(estoqueA(), caso.estoqueDeVolta ? estoqueAntes : estoqueAntes - Currency(2));
    EXPECT_EQ(aguardando(v), caso.restante ? 1 : 0);
    if (caso.restante) {
        EXPECT_EQ(movimentos(v), movimentosAntes) << "nothing of the money moved";
        // "Cancelar" again sends nothing and tells what still waits.
        mensagens().clear();
        EXPECT_FALSE(cancelarNaLista(TListaNFCe::Escritorio, v));
        EXPECT_TRUE(textos().contains(QStringLiteral("Documento fiscal já foi cancelado.\r\n") +
                                      QString::fromUtf8(caso.restante)))
            << textos().toStdString();
    }
    if (caso.restante && !caso.caixaFechado) {
        // "F9 | Lançar no Caixa" finishes what waits, once: the stock back once, the cash of the
        // open register no longer counted.
        mensagens().clear();
        mensagens().answer(true); // "Lançar o estorno no caixa N, aberto agora?"
        EXPECT_TRUE(TOperacoesNFCe(modulo(), TListaNFCe::Escritorio).LancarNoCaixa(*TVendaNFCe::Ler(v)))
            << textos().toStdString();
        EXPECT_FALSE(TOperacoesNFCe(modulo(), TListaNFCe::Escritorio).LancarNoCaixa(*TVendaNFCe::Ler(v)));
        EXPECT_EQ(aguardando(v), 0);
        EXPECT_EQ(estoqueA(), estoqueAntes);
        EXPECT_EQ(parcelasAbertas(v), 0);
        EXPECT_EQ(valorDinheiro(QStringLiteral("SELECT COALESCE(SUM(VLR_CREDITO - VLR_DEBITO), 0) FROM CAIXA_MOVIMENTO "
                                               "WHERE ID_VENDA = :V AND COALESCE(ESTORNADO, 'NAO') <> 'SIM'"),
                                {{"V", v}}),
                  Currency());
    }
}

const char* const Registro = "O cancelamento da SEFAZ está gravado na venda %1 e não se desfaz.";
const char* const Feito = "Feito: os produtos voltaram ao estoque e o pedido e os títulos em aberto da venda foram "
                          "cancelados.";
const char* const Teclas = "na próxima abertura do seu caixa, ou por \"F9 | Lançar no Caixa\" na aba \"Aguardando "
                           "Caixa\" da janela \"Manutenção NFC-e\"";
const char* const SoOEstorno = "O estoque, os títulos e o pedido já foram concluídos; o estorno do pagamento aguarda e é "
                               "lançado na próxima abertura do seu caixa";
const char* const Tudo = "O restante do cancelamento (estoque, títulos, pedido e estorno) aguarda e é concluído na "
                         "próxima abertura do seu caixa";

INSTANTIATE_TEST_SUITE_P(
    Passos, NadaPresoNaEsperaMensagens,
    testing::Values(
        CasoMensagem{"TudoConcluido", false, nullptr, {}, {Registro, "aguarda"}, true, nullptr},
        CasoMensagem{"DinheiroAguardaCaixa",
                     true,
                     nullptr,
                     {Registro, Feito,
                      "O estorno do pagamento da venda %1 aguarda caixa: R$ 21,00 em dinheiro, recebidos num caixa já "
                      "fechado, voltam de um caixa aberto.",
                      Teclas},
                     {"O restante do cancelamento", "Aguardam"},
                     true,
                     SoOEstorno},
        CasoMensagem{"EstornoFalha",
                     false,
                     PassoEstorno,
                     {Registro, Feito,
                      "O estorno do pagamento da venda %1 aguarda; nada dele foi lançado: Outro terminal está gravando "
                      "o caixa; tente de novo.",
                      Teclas},
                     {"O restante do cancelamento", "Aguardam", "aguarda caixa"},
                     true,
                     SoOEstorno},
        CasoMensagem{"EstoqueFalha",
                     false,
                     TCancelamentoRegistrado::PassoEstoque,
                     {Registro,
                      "Aguardam, nada deles gravado: a volta dos produtos ao estoque e o cancelamento do pedido e dos "
                      "títulos em aberto da venda (Outro terminal está gravando o caixa; tente de novo.); depois deles, "
                      "o estorno do pagamento.",
                      Teclas},
                     {"Feito:", "aguarda caixa"},
                     false,
                     Tudo}),
    [](const testing::TestParamInfo<CasoMensagem>& p) { return std::string(p.param.nome); });

// F6 on the counter: the sale whose NFC-e the authority authorised while its answer was lost is
// given up, its NFC-e cancelled at once ("Sim"), the justification typed in the lists' dialog.
struct CasoBalcao
{
    const char* nome;
    const char* falha;
    const char* dito;
    bool estoqueDeVolta;
};

void PrintTo(const CasoBalcao& c, std::ostream* os) { *os << c.nome; }

class NadaPresoNaEsperaMensagensBalcao : public BalcaoNFCe, public testing::WithParamInterface<CasoBalcao>
{
};

TEST_P(NadaPresoNaEsperaMensagensBalcao, F6DizOQueGravouEOQueAguarda)
{
    const CasoBalcao& caso = GetParam();
    prepararBalcao();
    RecordingPresenter apresentador;
    Tela caixa(dm);
    const Currency estoqueAntes = estoque();
    const int v = vender(caixa, QStringLiteral("2"), [] { quedaEm("nfce.envio.respondido"); });
    ASSERT_FALSE(ultimaConclusao);
    ASSERT_EQ(estoque(), estoqueAntes - Currency(2));

    QStringList sobreEspera;
    apresentador.whileShown([&](const RecordingPresenter::Call& c) {
        if (apresentador.waitBoxVisible())
            sobreEspera << c.text;
    });
    RoteiroModal roteiro;
    roteiro.esperar(QStringLiteral("FrmNFCeCancelar"), [&](QWidget*) {
        Digitar(QStringLiteral("CLIENTE DESISTIU DA COMPRA"));
        Pressionar(Qt::Key_F5);
    });
    apresentador.answer(true); // "Deseja cancelar venda atual?"
    apresentador.answer(true); // "Deseja cancelar a NFC-e agora?"
    apresentador.answer(true); // "Tem certeza que deseja CANCELAR?"
    falharEm(caso.falha);
    caixa.logica.ConfirmarCancelamento();
    Checkpoint::setHandler({});
    apresentador.whileShown({});
    EXPECT_TRUE(roteiro.concluido());
    EXPECT_TRUE(sobreEspera.isEmpty()) << sobreEspera.join(u'|').toStdString();

    EXPECT_EQ(coluna(v, "STATUS"), QStringLiteral("CANCELADO"));
    const QString ditas = mensagens(apresentador);
    EXPECT_TRUE(ditas.contains(QStringLiteral("Venda cancelada com sucesso."))) << ditas.toStdString();
    EXPECT_TRUE(ditas.contains(QStringLiteral("O cancelamento da SEFAZ está gravado na venda %1").arg(v)))
        << ditas.toStdString();
    EXPECT_TRUE(ditas.contains(comVenda(caso.dito, v))) << ditas.toStdString();
    EXPECT_TRUE(ditas.contains(QStringLiteral("\"F9 | Lançar no Caixa\" na aba \"Aguardando Caixa\" da janela \"Manutenção NFC-e\"")))
        << ditas.toStdString();
    EXPECT_FALSE(ditas.contains(QStringLiteral("continua autorizada"))) << ditas.toStdString();
    EXPECT_EQ(estoque(), caso.estoqueDeVolta ? estoqueAntes : estoqueAntes - Currency(2));
    EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM ESTORNOS_AGUARDANDO_CAIXA WHERE ID_VENDA = :V "
                                          "AND CANCELAMENTO_A_CONCLUIR = :M"),
                           {{"V", v}, {"M", caso.estoqueDeVolta ? QStringLiteral("NAO") : QStringLiteral("SIM")}}),
              1);

    // The office's "F9 | Lançar no Caixa" finishes it once, the stock back once.
    apresentador.answer(true); // "Lançar o estorno no caixa N, aberto agora?"
    (void)TOperacoesNFCe(modulo(), TListaNFCe::Escritorio).LancarNoCaixa(*TVendaNFCe::Ler(v));
    EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM ESTORNOS_AGUARDANDO_CAIXA WHERE ID_VENDA = :V"), {{"V", v}}),
              0)
        << mensagens(apresentador).toStdString();
    EXPECT_EQ(estoque(), estoqueAntes);
}

INSTANTIATE_TEST_SUITE_P(
    Passos, NadaPresoNaEsperaMensagensBalcao,
    testing::Values(CasoBalcao{"EstoqueFalha", TCancelamentoRegistrado::PassoEstoque,
                               "Aguardam, nada deles gravado: a volta dos produtos ao estoque", false},
                    CasoBalcao{"EstornoFalha", PassoEstorno,
                               "O estorno do pagamento da venda %1 aguarda; nada dele foi lançado: Outro terminal está "
                               "gravando o caixa; tente de novo.",
                               true}),
    [](const testing::TestParamInfo<CasoBalcao>& p) { return std::string(p.param.nome); });

} // namespace

// The list's resend of a document the authority never received, built again from the sale, when
// an item lacks what the builder needs (a reform rate with no CST): the builder's warning is the
// one box, shown with the wait box closed; no "Erro" box repeats it, nothing is sent, and "Reenviar
// Todas" names the document in its summary. The row is an older version's: a contingency sale
// whose stored document is the on-line one written ahead.
class NadaPresoNaEsperaGeracao : public BalcaoNFCe
{
};

TEST_F(NadaPresoNaEsperaGeracao, AvisoDoGeradorEOUnicoEForaDaEspera)
{
    prepararBalcao();
    RecordingPresenter apresentador;
    modulo().SetCertificados();
    int v = 0;
    {
        Tela caixa(dm);
        v = vender(caixa, QStringLiteral("2"), [] { quedaEm("nfce.escrita.gravada"); });
    }
    const QString chave = coluna(v, "NFE_CHAVEACESSO");
    ASSERT_EQ(chave.size(), 44);
    SituacaoDeTeste::ComoVersaoAntiga(dm.DBConexao, [&] {
        executar(QStringLiteral("UPDATE VENDAS SET STATUS = 'CONTIGENCIA', NFE_TRANSMITIDO = 'OFFLINE' WHERE CODIGO = :V"),
                 {{"V", v}});
    });
    executar(QStringLiteral("UPDATE VENDAS_ITENS SET ALIQ_CBS = 0.9, CST_IBS_CBS = NULL WHERE CODIGO = :V"), {{"V", v}});
    executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET GERA_REFORMA_TRIBUTARIA = 'SIM' WHERE EMPRESA = 1"));
    empresa.DefinirEmpresaAtiva(1);
    const QString linhaAntes = linhaVenda(v);

    QStringList sobreEspera;
    apresentador.whileShown([&](const RecordingPresenter::Call& c) {
        if (apresentador.waitBoxVisible())
            sobreEspera << c.text;
    });
    const auto reenviar = [&](const std::function<void(TOperacoesNFCe&)>& AChave) {
        apresentador.clear();
        TOperacoesNFCe lista(modulo(), TListaNFCe::Escritorio);
        try {
            AChave(lista);
        } catch (const std::exception& e) {
            ADD_FAILURE() << "raised: " << e.what();
        }
        EXPECT_FALSE(apresentador.waitBoxVisible());
        return apresentador.messages();
    };

    const QList<RecordingPresenter::Call> uma =
        reenviar([&](TOperacoesNFCe& lista) { EXPECT_FALSE(lista.Reenviar(*TVendaNFCe::Ler(v))); });
    ASSERT_EQ(uma.size(), 1) << mensagens(apresentador).toStdString();
    EXPECT_TRUE(uma[0].text.contains(QStringLiteral("Item 1 - Produto:"))) << uma[0].text.toStdString();
    EXPECT_TRUE(uma[0].text.contains(QStringLiteral("CST IBS/CBS não configurado!"))) << uma[0].text.toStdString();

    const QList<RecordingPresenter::Call> todas =
        reenviar([&](TOperacoesNFCe& lista) { EXPECT_EQ(lista.ReenviarTodas(1), 0); });
    ASSERT_EQ(todas.size(), 2) << mensagens(apresentador).toStdString();
    EXPECT_TRUE(todas[0].text.contains(QStringLiteral("CST IBS/CBS não configurado!")));
    EXPECT_TRUE(todas[1].text.contains(QStringLiteral("não foi gerada de novo: corrija o item indicado no aviso")))
        << todas[1].text.toStdString();

    apresentador.whileShown({});
    EXPECT_TRUE(sobreEspera.isEmpty()) << sobreEspera.join(u'|').toStdString();
    for (const auto& c : apresentador.messages())
        EXPECT_FALSE(c.text.contains(QStringLiteral("Operation aborted")));
    EXPECT_FALSE(autoridade->documento(chave).has_value()) << "nothing was sent";
    EXPECT_EQ(linhaVenda(v), linhaAntes);
}
