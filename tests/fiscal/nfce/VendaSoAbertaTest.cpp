// The counter writes only into a sale still open, and a sale's money always finds a register.
// The office authorises a pending sale the cashier still shows: a scan, a re-weigh or a removal
// then writes nothing and the authorised sale equals its document; the database itself refuses an
// item row for such a sale. A pending sale settled while "Deseja restaurar?" is asked leaves the
// screen with no sale. What the customer handed over is kept across a second F5 and sent. A
// register closed by another terminal while the payment screen is open: the sale is authorised,
// its money posted once at the operator's next opening (killed there at each step, once still),
// and no closing shows a difference. A cancelled sale's cash leaves the register it leaves. A
// waiting sale moves into a register opened now only while recent; older ones are listed for the
// office, which posts them itself. The office's reprint shows every payment the counter's
// receipt shows. Sales are made through the program's own paths against the strict simulated
// authority.

#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "core/caixa/TCancelamentoFinanceiroVenda.h"
#include "fiscal/manutencao/TFiltroVendasNFCe.h"
#include "fiscal/manutencao/TOperacoesNFCe.h"
#include "fiscal/manutencao/TResolucaoVendaNFCe.h"
#include "fiscal/manutencao/TReciboTextoNFCe.h"
#include "nfe/model/TNFe.h"
#include "nfe/transmission/colecao/NotaFiscal.h"
#include "nfe/transmission/colecao/TNotasFiscais.h"
#include "platform/money/Format.h"
#include "pos/caixa/TFrmFechamentoCaixaLogica.h"
#include "pos/caixa/TVendasAguardandoCaixa.h"
#include "pos/caixa/TfrmAberturaCaixaLogica.h"
#include "pos/pagamento/TFrmPgtoPDVLogica.h"
#include "pos/recibos/TCupomNaoFiscal.h"
#include "tests/fiscal/nfce/BalcaoNFCeTeste.h"
#include "tests/support/EscPosDecoder.h"
#include "tests/support/ProgramaDriver.h"
#include "tests/support/TestServer.h"
#include "tests/support/SituacaoDeTeste.h"

namespace {

// A presenter in front of the recording one that runs an action once, when a message holding
// `gatilho` is shown (the office acting while the cashier reads a question).
class AoPerguntar final : public MessagePresenter
{
public:
    AoPerguntar(RecordingPresenter& ABase, QString AGatilho, std::function<void()> AAcao)
        : FBase(ABase), FGatilho(std::move(AGatilho)), FAcao(std::move(AAcao))
    {
        FAnterior = MessagePresenter::install(this);
    }
    ~AoPerguntar() override { MessagePresenter::install(FAnterior); }
    AoPerguntar(const AoPerguntar&) = delete;
    AoPerguntar& operator=(const AoPerguntar&) = delete;

    bool showDialog(const QString& w, const QString& m, const QString& t, const QString& i, const QString& b) override
    {
        disparar(t);
        return FBase.showDialog(w, m, t, i, b);
    }
    bool showStandardBox(StandardBox k, const QString& title, const QString& t, StandardButtons b) override
    {
        disparar(t);
        return FBase.showStandardBox(k, title, t, b);
    }
    void openWaitBox(const QString& t, const QString& x) override { FBase.openWaitBox(t, x); }
    void closeWaitBox() override { FBase.closeWaitBox(); }
    void setWaitProgress(int v, int m) override { FBase.setWaitProgress(v, m); }
    void processEvents() override { FBase.processEvents(); }

private:
    void disparar(const QString& t)
    {
        if (!FAcao || !t.contains(FGatilho))
            return;
        auto acao = std::move(FAcao);
        FAcao = nullptr;
        acao();
    }
    RecordingPresenter& FBase;
    QString FGatilho;
    std::function<void()> FAcao;
    MessagePresenter* FAnterior = nullptr;
};

class VendaSoAberta : public BalcaoNFCe
{
protected:
    // Every item row of the sale, to tell whether anything changed.
    QString itens(int v)
    {
        return linhas(QStringLiteral("SELECT ITEM, ID_PRODUTO, QUANTIDADE, VLR_UNIT, VLR_TOTAL, VLR_DESCONTO, STATUS "
                                     "FROM VENDAS_ITENS WHERE CODIGO = :V ORDER BY ITEM"),
                      {{"V", v}})
            .join(u';');
    }
    // Total, products, items and units as the sale row and its items hold them...
    QString daVenda(int v)
    {
        Query q(dm.DBConexao, QStringLiteral("SELECT V.TOTAL_NF, V.VALOR_PRODUTOS, (SELECT COUNT(*) FROM VENDAS_ITENS I "
                                             "WHERE I.CODIGO = V.CODIGO), (SELECT SUM(I.QUANTIDADE) FROM VENDAS_ITENS I "
                                             "WHERE I.CODIGO = V.CODIGO) FROM VENDAS V WHERE V.CODIGO = :V"));
        q.param(QStringLiteral("V")).setInteger(v);
        q.open();
        return QStringLiteral("%1|%2|%3|%4")
            .arg(q.field(0).asCurrency().toText(2), q.field(1).asCurrency().toText(2))
            .arg(q.field(2).asInteger())
            .arg(q.field(3).asCurrency().toText(4));
    }
    // ...and as the authorised document in the sale's XML file carries them.
    QString doDocumento(int v)
    {
        TNotasFiscais& notas = modulo().FisNFe1().NotasFiscais();
        notas.Clear();
        notas.LoadFromFile(coluna(v, "NFE_ARQUIVO"));
        const TNFe& nfe = notas.Items(0).NFe();
        Currency unidades;
        for (int i = 0; i < nfe.Det.Count(); ++i)
            unidades += nfe.Det[i].Prod.qCom;
        const QString r = QStringLiteral("%1|%2|%3|%4")
                              .arg(nfe.Total.ICMSTot.vNF.toText(2), nfe.Total.ICMSTot.vProd.toText(2))
                              .arg(nfe.Det.Count())
                              .arg(unidades.toText(4));
        notas.Clear();
        return r;
    }
    // The operator's register closed as its dialog closes it with the drawer counted as
    // `contado`; the stored difference, or "" when the closing was refused.
    QString fecharCaixa(RecordingPresenter& apresentador, const QString& contado)
    {
        TFrmFechamentoCaixaLogica fechamento(dm);
        fechamento.AoCriar();
        fechamento.LimparCampos();
        fechamento.CarregarDados();
        fechamento.SaldoInformadoTexto = contado;
        apresentador.answer(true);  // "Confirma o fechamento do caixa...?"
        if (!fechamento.FecharCaixa())
            return {};
        return valor(QStringLiteral("SELECT VLR_DIFERENCA FROM CAIXA WHERE ID = :C"), {{"C", fechamento.FIdCaixa}});
    }
    // F3, AQuantidade of the product, F5 with the operator's register closed by AFechar while the
    // payment screen is open; the sale's CODIGO.
    int venderFechandoOCaixa(const QString& AQuantidade, const std::function<void()>& AFechar)
    {
        Tela tela(dm);
        const auto pagar = tela.logica.Dialogos.Pagamento;
        tela.logica.Dialogos.Pagamento = [&](int venda) {
            AFechar();
            return pagar(venda);
        };
        return vender(tela, AQuantidade);
    }
    // Whether the receipt printer's jobs since the last call opened the drawer.
    bool gavetaAberta()
    {
        bool aberta = false;
        for (QByteArray job = impressora().waitForJob(1500); !job.isEmpty(); job = impressora().waitForJob(500))
            for (const QString& l : EscPosDecoder(job).trace())
                aberta = aberta || l.startsWith(QStringLiteral("drawer"));
        return aberta;
    }
    // The payment screen's logic as F5 shows it: cash typed once (`dinheiro`, when not empty),
    // then F5 on what it holds.
    static std::optional<TFrmPDVLogica::TPagamento> pagarNaTela(TdmConexao& dm, int venda, const QString& dinheiro)
    {
        TFrmPgtoPDVLogica tela(dm);
        tela.Carregar(venda);
        if (!dinheiro.isEmpty()) {
            tela.Dialogos.Recebimento = [dinheiro](const QString&, bool, const QString&, Currency) {
                return std::optional<Currency>(Currency::fromText(dinheiro));
            };
            tela.ReceberDinheiro();
        }
        tela.ConcluirPagamento();
        if (tela.Resultado != TFrmPgtoPDVLogica::TResultado::Concluida)
            return std::nullopt;
        return TFrmPDVLogica::PagamentoDe(tela);
    }
};

// An item row enters a sale only while its situation takes items, whatever wrote the row's state:
// every situation as its writer leaves it, and the rows older versions left (an NF-e draft with
// STATUS NULL, blank or 'NAO'; a counter sale still 'ABERTO' denied or cancelled by its code
// alone). A refused item is told in the situation's words and writes nothing.
TEST_F(VendaSoAberta, TodaRespostaGravadaItemSoNaVendaQueASituacaoDeixa)
{
    using S = TSituacaoVenda::TSituacao;
    using SituacaoDeTeste::TColunas;
    prepararBalcao();
    Tela caixa(dm);
    caixa.logica.NovaVenda();
    adicionar(caixa, QStringLiteral("1"));
    const int v = caixa.logica.VendaID();
    ASSERT_GT(v, 0);
    caixa.logica.FVendaIniciada = false;

    const auto linha = [](const char* tipo, const char* status, const char* operacao, const char* codigo,
                          const char* denegacao = nullptr) {
        const auto c = [](const char* nome, const char* valor) {
            return TTransicaoVenda::TColuna{QString::fromLatin1(nome),
                                            valor ? QVariant(QString::fromLatin1(valor)) : QVariant(), {}};
        };
        return TColunas{c("TIPO_NF", tipo),           c("STATUS", status),
                        c("OPERACAO", operacao),      c("NFE_TRANSMITIDO", "NAO"),
                        c("NFE_SITUACAOCODIGO", codigo), c("NFE_PROTOCOLOUSO", nullptr),
                        c("NFE_PROTOCOLO_DENEGACAO", denegacao)};
    };
    struct Caso
    {
        std::string nome;
        TColunas colunas;
        bool entra;
        QString situacao;
    };
    QList<Caso> casos = {
        {"rascunho de NF-e sem status", linha("NFE", nullptr, "SAIDA", nullptr), true, {}},
        {"rascunho de NF-e com status em branco", linha("NFE", "", "SAIDA", "1"), true, {}},
        {"rascunho de NF-e 'NAO'", linha("NFE", "NAO", "SAIDA", "1"), true, {}},
        {"aberta no caixa denegada só pelo código", linha("NFCE", "ABERTO", "SAIDA", "301"), false,
         QString::fromUtf8(TSituacaoVenda::Respostas(S::Denegada).Descricao)},
        {"aberta no caixa só com o protocolo da denegação", linha("NFCE", "ABERTO", "SAIDA", "A", "135260000000002"),
         false, QString::fromUtf8(TSituacaoVenda::Respostas(S::Denegada).Descricao)},
        {"aberta no caixa cancelada só pela operação", linha("PDV", "ABERTO", "CANCELADO", "A"), false,
         QString::fromUtf8(TSituacaoVenda::Respostas(S::Cancelada).Descricao)},
        {"NF-e aberta já autorizada", linha("NFE", "ABERTO", "SAIDA", "100"), false,
         QString::fromUtf8(TSituacaoVenda::Respostas(S::NFeAutorizadaAFechar).Descricao)},
    };
    // Every situation as its writer leaves it; a refund waiting needs a row of its own and reads
    // the same answer as the situation without it.
    for (const TSituacaoVenda::TRespostas& r : TSituacaoVenda::Tabela())
        if (!r.AguardaEstorno)
            casos.append({r.Codigo, SituacaoDeTeste::Linha(r.Situacao), r.TomaPagamentos,
                          QString::fromUtf8(r.Descricao)});

    Connection antiga;
    antiga.open(dm.DBConexao.params());
    int item = 50;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        SituacaoDeTeste::ComoVersaoAntiga(antiga, [&] {
            QString sets;
            for (int i = 0; i < caso.colunas.size(); ++i)
                sets += (i ? QStringLiteral(", ") : QString()) + caso.colunas.at(i).Nome + QStringLiteral(" = :C%1").arg(i);
            Query q(antiga, QStringLiteral("UPDATE VENDAS SET ") + sets + QStringLiteral(" WHERE CODIGO = :V"));
            for (int i = 0; i < caso.colunas.size(); ++i) {
                const QVariant& valor = caso.colunas.at(i).Valor;
                if (valor.isValid())
                    q.param(QStringLiteral("C%1").arg(i)).setString(valor.toString());
                else
                    q.param(QStringLiteral("C%1").arg(i)).setNull();
            }
            q.param(QStringLiteral("V")).setInteger(v);
            q.execute();
        });
        const QString antes = itens(v);
        ++item;
        QString recusa;
        try {
            executar(QStringLiteral("INSERT INTO VENDAS_ITENS (CODIGO, EMPRESA, ITEM, STATUS, ID_PRODUTO, QUANTIDADE, "
                                    "VLR_UNIT, VLR_TOTAL) VALUES (:V, 1, :I, 'A', :P, 1, 10.5, 10.5)"),
                     {{"V", v}, {"I", item}, {"P", simples}});
        } catch (const std::exception& e) {
            recusa = QString::fromUtf8(e.what());
        }
        if (caso.entra) {
            EXPECT_TRUE(recusa.isEmpty()) << recusa.toStdString();
            EXPECT_NE(itens(v), antes);
        } else {
            EXPECT_TRUE(recusa.contains(QStringLiteral("A venda %1 não está mais aberta (").arg(v)))
                << recusa.toStdString();
            EXPECT_TRUE(recusa.contains(caso.situacao)) << recusa.toStdString();
            EXPECT_TRUE(recusa.contains(QStringLiteral("nenhum item entra nela"))) << recusa.toStdString();
            EXPECT_EQ(itens(v), antes);
        }
    }
    antiga.close();
}

} // namespace

// A sale open at the counter that an older version marked denied by its code alone (its status still
// 'ABERTO'): the cashier's next item is refused by the sale's situation, told with the key that
// settles it; no item is written and no stock leaves. The screen keeps the sale, and the F5 the
// message names settles it as giving it up does (this row carries no document: the authority holds
// nothing under it), once: stock back, nothing left open.
TEST_F(VendaSoAberta, TodaRespostaGravadaDenegadaPeloCodigoDitaAoCaixa)
{
    prepararBalcao();
    RecordingPresenter apresentador;
    const Currency inicial = estoque();
    Tela caixa(dm);
    caixa.logica.NovaVenda();
    adicionar(caixa, QStringLiteral("1"));
    const int v = caixa.logica.VendaID();
    ASSERT_GT(v, 0);
    // The older version writes from its own terminal, while this one shows the sale.
    Connection antiga;
    antiga.open(dm.DBConexao.params());
    SituacaoDeTeste::ComoVersaoAntiga(antiga, [&] {
        Query q(antiga, QStringLiteral("UPDATE VENDAS SET NFE_SITUACAOCODIGO = '302' WHERE CODIGO = :V"));
        q.param(QStringLiteral("V")).setInteger(v);
        q.execute();
    });
    antiga.close();
    ASSERT_EQ(coluna(v, "STATUS"), QStringLiteral("ABERTO"));
    ASSERT_EQ(coluna(v, "NFE_SITUACAOCODIGO"), QStringLiteral("302"));
    const QString itensAntes = itens(v);
    const Currency estoqueAntes = estoque();
    ASSERT_NE(estoqueAntes, inicial);

    apresentador.clear();
    caixa.logica.AlterarTexto(QString::fromLatin1(Referencia));
    EXPECT_FALSE(caixa.logica.AdicionarItem());
    EXPECT_TRUE(mensagens(apresentador).contains(TFrmPDVLogica::MensagemDenegadaAEncerrar(v)))
        << mensagens(apresentador).toStdString();
    EXPECT_EQ(caixa.logica.VendaID(), v);
    EXPECT_EQ(itens(v), itensAntes);
    EXPECT_EQ(estoque(), estoqueAntes);

    // The key the message names.
    apresentador.clear();
    EXPECT_FALSE(caixa.logica.ConcluirVenda());
    EXPECT_TRUE(mensagens(apresentador).contains(QStringLiteral("foi denegada pela SEFAZ")))
        << mensagens(apresentador).toStdString();
    EXPECT_EQ(caixa.logica.VendaID(), 0);
    EXPECT_FALSE(caixa.logica.FVendaIniciada);
    // Given up with no document under it: the row is gone, not merely left the open state.
    EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM VENDAS WHERE CODIGO = :V"), {{"V", v}}), 0);
    EXPECT_EQ(estoque(), inicial);
}

// The office recovers a pending sale (its answer lost at the counter) while the counter still
// shows it; the cashier then scans, re-weighs or removes. Nothing is written: the sale, its items
// and the stock stay as authorised, the sale equals its document, and the screen says the sale
// left. Plain SQL adding an item to that sale is refused by the database.
TEST_F(VendaSoAberta, EscritorioAutorizaEnquantoOCaixaMostra)
{
    prepararBalcao();
    RecordingPresenter apresentador;
    modulo().SetCertificados();
    // A weighed product, so that "/" applies to its items.
    executar(QStringLiteral("UPDATE CAD_PRODUTOS SET BALANCA = 'SIM' WHERE CODIGO = :P"), {{"P", simples}});
    const struct
    {
        const char* nome;
        bool reiniciar;  // the next start restores the sale ("Sim"), its payment kept
        std::function<bool(TFrmPDVLogica&)> acao;
    } casos[] = {
        {"bipar", false,
         [](TFrmPDVLogica& l) {
             l.AlterarTexto(QString::fromLatin1(Referencia));
             return l.AdicionarItem();
         }},
        {"repesar", false, [](TFrmPDVLogica& l) { return l.Repesar(); }},
        {"remover", true,
         [](TFrmPDVLogica& l) {
             l.Dialogos.NumeroItem = [] { return 1; };
             return l.ExcluirItem();
         }},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        apresentador.clear();
        auto tela = std::make_unique<Tela>(dm);
        const int v = vender(*tela, QStringLiteral("2"), [] { quedaEm("nfce.envio.respondido"); });
        ASSERT_FALSE(ultimaConclusao) << mensagens(apresentador).toStdString();
        ASSERT_EQ(tela->logica.VendaID(), v);
        if (caso.reiniciar) {
            tela = std::make_unique<Tela>(dm);
            apresentador.answer(true);  // "Deseja restaurar?"
            tela->logica.NovaVenda();
            ASSERT_EQ(tela->logica.VendaID(), v);
            ASSERT_TRUE(tela->logica.FPagamentoIniciado);
        }
        TFrmPDVLogica& l = tela->logica;
        l.Dialogos.PesoManual = [] { return std::optional<Currency>(Currency::fromText(QStringLiteral("1,5"))); };

        // The office's "F4 | Recuperar" refuses the sale its counter still shows.
        EXPECT_FALSE(TOperacoesNFCe(modulo(), TListaNFCe::Escritorio).RecuperarNFCe(*TVendaNFCe::Ler(v)));
        EXPECT_EQ(coluna(v, "STATUS"), QStringLiteral("ABERTO"));
        // Settled by another screen of its counter, its document found authorised.
        ASSERT_EQ(TResolucaoVendaNFCe(l.Modulo().FisNFe1()).Resolver(v), TResolucaoVendaNFCe::TDesfecho::Autorizada)
            << mensagens(apresentador).toStdString();
        ASSERT_EQ(coluna(v, "STATUS"), QStringLiteral("TRANSMITIDO"));
        const QString venda = linhaVenda(v);
        const QString itensAntes = itens(v);
        const Currency estoqueAntes = estoque();

        apresentador.clear();
        EXPECT_FALSE(caso.acao(l));
        EXPECT_TRUE(mensagens(apresentador).contains(TFrmPDVLogica::MensagemVendaFora(v, QStringLiteral("NFC-e autorizada"))))
            << mensagens(apresentador).toStdString();
        EXPECT_EQ(l.VendaID(), 0);
        EXPECT_FALSE(l.FVendaIniciada);
        EXPECT_EQ(linhaVenda(v), venda);
        EXPECT_EQ(itens(v), itensAntes);
        EXPECT_EQ(estoque(), estoqueAntes);
        EXPECT_EQ(daVenda(v), doDocumento(v));

        // Whatever path would add it, an item row never enters the authorised sale.
        try {
            executar(QStringLiteral("INSERT INTO VENDAS_ITENS (CODIGO, EMPRESA, ITEM, STATUS, ID_PRODUTO, QUANTIDADE, "
                                    "VLR_UNIT, VLR_TOTAL) VALUES (:V, 1, 9, 'A', :P, 1, 10.5, 10.5)"),
                     {{"V", v}, {"P", simples}});
            ADD_FAILURE() << "item inserted into sale " << v;
        } catch (const std::exception& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(
                QStringLiteral("A venda %1 não está mais aberta (NFC-e autorizada)").arg(v)))
                << e.what();
        }
        EXPECT_EQ(itens(v), itensAntes);
    }
    conferirLedger();
}

// The pending sale is authorised by the office (an older version of its list) while the cashier
// reads "Deseja restaurar?": the
// answer "Sim" finds it gone from the open state, says so and leaves the screen with no sale; F3
// then starts a new one.
TEST_F(VendaSoAberta, PendenteResolvidaDuranteAPergunta)
{
    prepararBalcao();
    RecordingPresenter apresentador;
    modulo().SetCertificados();
    int v = 0;
    {
        Tela tela(dm);
        v = vender(tela, QStringLiteral("2"), [] { quedaEm("nfce.envio.respondido"); });
        ASSERT_FALSE(ultimaConclusao);
    }
    const Currency estoqueAntes = estoque();
    Tela tela(dm);
    apresentador.clear();
    {
        AoPerguntar escritorio(apresentador, QStringLiteral("Deseja restaurar?"), [&] {
            (void)TResolucaoVendaNFCe(tela.logica.Modulo().FisNFe1()).Resolver(v);
        });
        apresentador.answer(true);  // "Deseja restaurar?"
        tela.logica.NovaVenda();
    }
    EXPECT_EQ(coluna(v, "STATUS"), QStringLiteral("TRANSMITIDO"));
    EXPECT_TRUE(mensagens(apresentador).contains(TFrmPDVLogica::MensagemVendaFora(v, QStringLiteral("NFC-e autorizada"))))
        << mensagens(apresentador).toStdString();
    EXPECT_FALSE(tela.logica.FVendaIniciada);
    EXPECT_EQ(tela.logica.VendaID(), 0);
    EXPECT_EQ(estoque(), estoqueAntes);
    // F3 again: no sale pending, a new one starts and takes items.
    tela.logica.NovaVenda();
    ASSERT_TRUE(tela.logica.FVendaIniciada);
    EXPECT_NE(tela.logica.VendaID(), v);
    adicionar(tela, QStringLiteral("1"));
    EXPECT_EQ(estoque(), estoqueAntes - Currency(1));
    apresentador.answer(true);  // "Deseja cancelar venda atual?"
    tela.logica.ConfirmarCancelamento();
}

// 100,00 in cash for a sale of 80,00; the authority refuses the first send; F5 again with the
// payment screen confirmed as it opens: the stored and the authorised payment say 100,00
// received and 20,00 change.
TEST_F(VendaSoAberta, PagamentoEntregueMantidoNoSegundoF5)
{
    prepararBalcao();
    RecordingPresenter apresentador;
    executar(QStringLiteral("UPDATE CAD_PRODUTOS SET PRC_VENDA = 40 WHERE CODIGO = :P"), {{"P", simples}});
    Tela tela(dm);
    QString dinheiro = QStringLiteral("100,00");
    tela.logica.Dialogos.Pagamento = [&](int venda) { return pagarNaTela(dm, venda, std::exchange(dinheiro, QString())); };
    const int v = vender(tela, QStringLiteral("2"), [this] {
        autoridade->roteirizarProximos(778, 1, QStringLiteral("Rejeição: Informado NCM inexistente"));
    });
    ASSERT_FALSE(ultimaConclusao) << mensagens(apresentador).toStdString();
    const QString pago = QStringLiteral("100|80|20");
    const auto pagamento = [&] {
        return valor(QStringLiteral("SELECT CAST(VALORRECEBIDO AS INTEGER) || '|' || CAST(VALORDINHEIRO AS INTEGER) || "
                                    "'|' || CAST(TROCO AS INTEGER) FROM VENDAS WHERE CODIGO = :V"),
                     {{"V", v}});
    };
    EXPECT_EQ(pagamento(), pago);
    ASSERT_EQ(tela.logica.VendaID(), v);

    ASSERT_TRUE(tela.logica.ConcluirVenda()) << mensagens(apresentador).toStdString();
    EXPECT_EQ(coluna(v, "STATUS"), QStringLiteral("TRANSMITIDO"));
    EXPECT_EQ(pagamento(), pago);
    const std::optional<TAutoridadeSimulada::TDocumento> doc = autoridade->documento(coluna(v, "NFE_CHAVEACESSO"));
    ASSERT_TRUE(doc.has_value());
    EXPECT_TRUE(doc->xml.contains(QStringLiteral("<tPag>01</tPag><vPag>100.00</vPag>"))) << doc->xml.toStdString();
    EXPECT_TRUE(doc->xml.contains(QStringLiteral("<vTroco>20.00</vTroco>"))) << doc->xml.toStdString();
    // The drawer holds the 80,00 kept.
    EXPECT_EQ(movimentos(v), QStringList{QStringLiteral("%1|DINHEIRO|80|0").arg(caixa())});
    conferirLedger();
}

// A cash sale of a register closed since is cancelled from the office's list: with no register
// open the user is asked first, before anything is asked of the authority, whether to cancel with
// the refund waiting (declined here: nothing written or sent); with today's register open the cash
// handed back is a debit there, and today's register, counted as its drawer holds (today's sale
// kept, the refund handed out), closes without a difference.
TEST_F(VendaSoAberta, CancelamentoDeVendaDeCaixaFechado)
{
    prepararBalcao();
    RecordingPresenter apresentador;
    modulo().SetCertificados();
    int ontem = 0;
    {
        Tela tela(dm);
        ontem = vender(tela, QStringLiteral("2"));  // 21,00 kept of 30,00
        ASSERT_TRUE(ultimaConclusao) << mensagens(apresentador).toStdString();
    }
    const int fechado = caixa();
    ASSERT_EQ(fecharCaixa(apresentador, QStringLiteral("21,00")), QStringLiteral("0"));
    TOperacoesNFCe lista(modulo(), TListaNFCe::Escritorio);
    lista.PedirJustificativa = [](const TVendaNFCe&) {
        return std::optional<QString>(QStringLiteral("CLIENTE DESISTIU DA COMPRA"));
    };
    lista.MostrarSituacao = nullptr;

    // No register open: asked before anything is written or sent, and declined.
    const QString antes = linhaVenda(ontem);
    const int registros = static_cast<int>(autoridade->registros().size());
    apresentador.clear();
    apresentador.answer(false);
    EXPECT_FALSE(lista.Cancelar(*TVendaNFCe::Ler(ontem)));
    EXPECT_TRUE(mensagens(apresentador).contains(
        QStringLiteral("A venda %1 recebeu R$ 21,00 em dinheiro num caixa já fechado e você não tem caixa aberto: "
                       "cancelada a NFC-e, o estorno fica aguardando caixa").arg(ontem)))
        << mensagens(apresentador).toStdString();
    EXPECT_EQ(static_cast<int>(autoridade->registros().size()), registros);
    EXPECT_EQ(linhaVenda(ontem), antes);

    // Today's register: a sale of 31,50 kept, then the cancellation.
    const int hoje = abrirCaixa(apresentador);
    ASSERT_GT(hoje, fechado);
    {
        Tela tela(dm);
        executar(QStringLiteral("UPDATE CAD_PRODUTOS SET PRC_VENDA = 31.5 WHERE CODIGO = :P"), {{"P", simples}});
        vender(tela, QStringLiteral("1"));
        ASSERT_TRUE(ultimaConclusao) << mensagens(apresentador).toStdString();
    }
    apresentador.clear();
    ASSERT_TRUE(lista.Cancelar(*TVendaNFCe::Ler(ontem))) << mensagens(apresentador).toStdString();
    EXPECT_EQ(coluna(ontem, "STATUS"), QStringLiteral("CANCELADO"));
    // The closed register keeps what it counted; the refund leaves today's, and the user is told
    // its amount and register.
    EXPECT_EQ(movimentos(ontem),
              (QStringList{QStringLiteral("%1|DINHEIRO|21|0").arg(fechado), QStringLiteral("%1|DINHEIRO|0|21").arg(hoje)}));
    EXPECT_TRUE(mensagens(apresentador).contains(
        QStringLiteral("O estorno de R$ 21,00 em dinheiro, recebidos num caixa já fechado, saiu do caixa %1.").arg(hoje)))
        << mensagens(apresentador).toStdString();
    // Running the money side again hands nothing more back.
    TCancelamentoFinanceiroVenda::Aplicar(ontem);
    EXPECT_EQ(movimentos(ontem).size(), 2);
    EXPECT_EQ(fecharCaixa(apresentador, QStringLiteral("10,50")), QStringLiteral("0")) << mensagens(apresentador).toStdString();
    conferirLedger();
}

// Another terminal closes the operator's register while the payment screen is open: the sale is
// authorised and concluded, the cashier is told its payment waits, the drawer opens; the next
// opening (Shift+A) posts it once, and the new register, counted as its drawer holds, closes
// without a difference. Two attachments on the server fixture.
TEST_F(VendaSoAberta, ServidorCaixaFechadoDuranteOPagamento)
{
    prepararBalcao();
    RecordingPresenter apresentador;
    const std::optional<ConnectionParams> banco = levarAoServidor(QStringLiteral("venda-so-aberta.fdb"));
    ASSERT_TRUE(banco) << TestServer::motivo().toStdString();
    const int primeiro = caixa();
    // A terminal whose drawer opens after each sale.
    executar(QStringLiteral("UPDATE CONFIG_TERMINAIS SET ABRIRGAVETA = 'SIM' WHERE EMPRESA = 1 AND NOME = 'CAIXA-01'"));
    int v = 0;
    {
        Tela tela(dm);
        (void)gavetaAberta();
        const auto pagar = tela.logica.Dialogos.Pagamento;
        tela.logica.Dialogos.Pagamento = [&](int venda) {
            ProgramaDriver fechar(QStringLiteral(ZAVO_PDV_CARGA), *banco,
                                  {QStringLiteral("fechar"), QStringLiteral("7"), QStringLiteral("CAIXA-01")});
            EXPECT_EQ(fechar.terminar(), QStringList{QStringLiteral("FECHADO %1").arg(primeiro)}) << fechar.erros().toStdString();
            return pagar(venda);
        };
        v = vender(tela, QStringLiteral("2"));
        EXPECT_TRUE(ultimaConclusao) << mensagens(apresentador).toStdString();
        EXPECT_FALSE(tela.logica.FVendaIniciada);
    }
    EXPECT_EQ(coluna(v, "STATUS"), QStringLiteral("TRANSMITIDO"));
    EXPECT_TRUE(mensagens(apresentador).contains(
        TFrmPDVLogica::MensagemPagamentoAguardando(v, QStringLiteral("TRANSMITIDO"), primeiro)))
        << mensagens(apresentador).toStdString();
    EXPECT_TRUE(gavetaAberta());
    EXPECT_TRUE(movimentos(v).isEmpty());
    EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM VIEW_VENDAS_AGUARDANDO_CAIXA WHERE CODIGO = :V"), {{"V", v}}), 1);
    EXPECT_EQ(aba(v), 0);

    apresentador.clear();
    const int novo = abrirCaixa(apresentador);
    EXPECT_TRUE(mensagens(apresentador).contains(TVendasAguardandoCaixa::Resumo({{v}, {}, {}, {}})))
        << mensagens(apresentador).toStdString();
    EXPECT_EQ(movimentos(v), QStringList{QStringLiteral("%1|DINHEIRO|21|0").arg(novo)});
    EXPECT_EQ(coluna(v, "ID_CAIXA"), QString::number(novo));
    // Once: the sale screen's own recovery finds nothing left.
    { Tela tela(dm); }
    EXPECT_EQ(movimentos(v).size(), 1);
    EXPECT_EQ(fecharCaixa(apresentador, QStringLiteral("21,00")), QStringLiteral("0")) << mensagens(apresentador).toStdString();
    EXPECT_EQ(linhas(QStringLiteral("SELECT ID, VLR_DIFERENCA FROM CAIXA ORDER BY ID")),
              (QStringList{QStringLiteral("%1|0").arg(primeiro), QStringLiteral("%1|0").arg(novo)}));
    conferirLedger();
}

// The opening that posts a waiting sale killed at each step of that posting (on the server): the
// register is open either way, the sale posted whole or not at all, and the sale screen's
// recovery then leaves it posted exactly once in that register.
TEST_F(VendaSoAberta, ServidorAberturaMortaAoLancar)
{
    prepararBalcao();
    // The other run opens as the session's operator: his row is there, as his login needed it.
    garantirUsuarioDaSessao();
    RecordingPresenter apresentador;
    const std::optional<ConnectionParams> banco = levarAoServidor(QStringLiteral("venda-so-aberta-morta.fdb"));
    ASSERT_TRUE(banco) << TestServer::motivo().toStdString();
    for (const char* passo : {"pdv.final.antes_commit", "pdv.final.commit"}) {
        SCOPED_TRACE(passo);
        const int v = venderFechandoOCaixa(QStringLiteral("2"), [&] {
            EXPECT_FALSE(fecharCaixa(apresentador, QStringLiteral("0,00")).isEmpty());
        });
        ASSERT_TRUE(ultimaConclusao) << mensagens(apresentador).toStdString();
        ASSERT_TRUE(movimentos(v).isEmpty());
        {
            ProgramaDriver abrir(QStringLiteral(ZAVO_PDV_CARGA), *banco,
                                 {QStringLiteral("abrir"), QStringLiteral("7"), QStringLiteral("CAIXA-01"),
                                  QStringLiteral("cofre"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("--agora"),
                                  relogio.now().toString(Qt::ISODate), QStringLiteral("--parar-em"),
                                  QString::fromLatin1(passo)});
            ASSERT_TRUE(abrir.esperarParada(QString::fromLatin1(passo))) << abrir.erros().toStdString();
            abrir.matar();
        }
        const int novo = valorInteiro(QStringLiteral("SELECT MAX(ID) FROM CAIXA WHERE STATUS = 'ABERTO'"));
        EXPECT_EQ(movimentos(v).size(), QLatin1String(passo) == QLatin1String("pdv.final.commit") ? 1 : 0);
        { Tela tela(dm); }
        EXPECT_EQ(movimentos(v), QStringList{QStringLiteral("%1|DINHEIRO|21|0").arg(novo)});
        EXPECT_EQ(fecharCaixa(apresentador, QStringLiteral("21,00")), QStringLiteral("0")) << mensagens(apresentador).toStdString();
        abrirCaixa(apresentador);
    }
    conferirLedger();
}

// Sales whose money waits for a register: one of its own register still open (a crash cut its
// posting), one concluded two days ago and one ten days ago while their registers closed. The
// sale screen posts the first into its own register; the next opening posts the recent one and
// leaves the old one (logged, listed in "Aguardando Caixa"), which the office then posts itself.
TEST_F(VendaSoAberta, RecuperacaoLimitadaAosDiasRecentes)
{
    prepararBalcao();
    RecordingPresenter apresentador;
    modulo().SetCertificados();
    const QDateTime agora = relogio.now();
    const auto vendaCaixaFechado = [&](int dias) {
        relogio.set(agora.addDays(-dias));
        abrirCaixa(apresentador);
        const int v = venderFechandoOCaixa(QStringLiteral("1"), [&] {
            EXPECT_FALSE(fecharCaixa(apresentador, QStringLiteral("0,00")).isEmpty());
        });
        EXPECT_TRUE(ultimaConclusao) << mensagens(apresentador).toStdString();
        return v;
    };
    ASSERT_FALSE(fecharCaixa(apresentador, QStringLiteral("0,00")).isEmpty());
    const int antiga = vendaCaixaFechado(10);
    const int recente = vendaCaixaFechado(2);
    relogio.set(agora);
    const int hoje = abrirCaixa(apresentador);
    // The recent one came with the opening, the old one did not.
    EXPECT_EQ(movimentos(recente), QStringList{QStringLiteral("%1|DINHEIRO|10,5|0").arg(hoje)});
    EXPECT_TRUE(movimentos(antiga).isEmpty());
    EXPECT_TRUE(mensagens(apresentador).contains(TVendasAguardandoCaixa::Resumo({{recente}, {antiga}, {}, {}})))
        << mensagens(apresentador).toStdString();
    EXPECT_EQ(linhasArquivoSistema().filter(QStringLiteral("Acao:PDV_VENDA_AGUARDANDO_CAIXA")).filter(
                  QStringLiteral("A venda %1 ").arg(antiga)).size(),
              1);

    // A sale of today's register whose posting a crash cut off (every attempt of the final step).
    int cortada = 0;
    {
        Tela tela(dm);
        Checkpoint::setHandler([](const QString& p) {
            if (p == u"pdv.final.antes_commit")
                throw std::runtime_error("queda simulada");
        });
        cortada = vender(tela, QStringLiteral("1"));
        Checkpoint::setHandler({});
    }
    EXPECT_TRUE(movimentos(cortada).isEmpty());
    // Ten days later, with today's register still open: the sale screen posts it into its own.
    relogio.set(agora.addDays(10));
    { Tela tela(dm); }
    EXPECT_EQ(movimentos(cortada), QStringList{QStringLiteral("%1|DINHEIRO|10,5|0").arg(hoje)});
    EXPECT_TRUE(movimentos(antiga).isEmpty());

    // The office's list shows the old one waiting, and posts it into the user's open register.
    TFiltroNFCe filtro;
    filtro.Empresa = 1;
    filtro.Inicio = agora.date().addDays(-30);
    filtro.Fim = agora.date().addDays(30);
    filtro.Aba = TFiltroVendasNFCe::AbaAguardandoCaixa;
    Query lista(dm.DBConexao);
    ASSERT_TRUE(TFiltroVendasNFCe::Preparar(lista, filtro));
    QList<int> aguardando;
    for (lista.open(); !lista.eof(); lista.next())
        aguardando << lista.field(QStringLiteral("CODIGO")).asInteger();
    lista.close();
    EXPECT_EQ(aguardando, QList<int>{antiga});
    apresentador.answer(true);  // "Lançá-lo no caixa ...?"
    EXPECT_TRUE(TOperacoesNFCe(modulo(), TListaNFCe::Escritorio).LancarNoCaixa(*TVendaNFCe::Ler(antiga)))
        << mensagens(apresentador).toStdString();
    EXPECT_EQ(movimentos(antiga), QStringList{QStringLiteral("%1|DINHEIRO|10,5|0").arg(hoje)});
    EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM VIEW_VENDAS_AGUARDANDO_CAIXA")), 0);
    relogio.set(agora);
    conferirLedger();
}

// The office's reprint of a non-fiscal receipt shows the payment lines the counter's receipt
// shows, PIX included: the cash handed over and the change, and the paid lines less the change
// add up to the total.
TEST_F(VendaSoAberta, ReimpressaoMostraCadaPagamento)
{
    prepararBalcao();
    RecordingPresenter apresentador;
    executar(QStringLiteral("UPDATE CONFIG_TERMINAIS SET PDVTIPOFISCAL = 'NAO FISCAL' WHERE EMPRESA = 1"));
    executar(QStringLiteral("INSERT INTO CONTA_CORRENTE (CODIGO, EMPRESA, SALDO) VALUES (77, 1, 0)"));
    executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET PIX_IDBANCO = 77 WHERE EMPRESA = 1"));
    SessaoEmpresa->DefinirEmpresaAtiva(1);
    SessaoEmpresa->DefinirTerminalAtivo(QStringLiteral("CAIXA-01"));
    const struct
    {
        const char* nome;
        const char* dinheiro;  // handed over
        const char* pix;
        const char* debito;
        const char* credito;
        QStringList linhas;    // the payment lines of both receipts
    } casos[] = {
        {"pix", "0", "21", "0", "0", {QStringLiteral(" FORMA PAGAMENTO:"), QStringLiteral(" PIX")}},
        {"misto", "10", "5", "4", "2",
         {QStringLiteral(" FORMA PAGAMENTO:"), QStringLiteral(" Dinheiro"), QStringLiteral(" PIX"),
          QStringLiteral(" Cartão Débito"), QStringLiteral(" Cartão Crédito")}},
        {"troco", "50", "1", "0", "0",
         {QStringLiteral(" FORMA PAGAMENTO:"), QStringLiteral(" Dinheiro"), QStringLiteral(" PIX"),
          QStringLiteral(" Troco R$:")}},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        Tela tela(dm);
        tela.logica.Dialogos.Pagamento = [&caso](int) {
            TFrmPDVLogica::TPagamento p;
            p.Dinheiro = Currency::fromText(QString::fromLatin1(caso.dinheiro));
            p.PIX = Currency::fromText(QString::fromLatin1(caso.pix));
            p.Debito = Currency::fromText(QString::fromLatin1(caso.debito));
            p.Credito = Currency::fromText(QString::fromLatin1(caso.credito));
            p.Recebido = p.Dinheiro + p.PIX + p.Debito + p.Credito;
            p.Troco = p.Recebido - Currency(21);
            return std::optional<TFrmPDVLogica::TPagamento>(p);
        };
        const int v = vender(tela, QStringLiteral("2"));
        ASSERT_TRUE(ultimaConclusao) << mensagens(apresentador).toStdString();

        TCupomNaoFiscal::TOpcoes opcoes;
        const QStringList balcao = TCupomNaoFiscal(dm.DBConexao).Linhas(v, opcoes);
        const QStringList reimpressao = TReciboTextoNFCe::Montar(TReciboTextoNFCe::Ler(v));
        // The lines between " VALOR A PAGAR R$:" and the footer: the payments.
        const auto pagamentos = [](const QStringList& recibo) {
            QStringList r;
            bool dentro = false;
            for (const QString& l : recibo) {
                if (l.startsWith(QStringLiteral(" VALOR A PAGAR R$:"))) {
                    dentro = true;
                    continue;
                }
                if (dentro && l.startsWith(QStringLiteral(" LOJA: ")))
                    break;
                if (dentro && !l.trimmed().isEmpty() && !l.startsWith(u'-'))
                    r << l;
            }
            return r;
        };
        EXPECT_EQ(pagamentos(reimpressao), pagamentos(balcao));
        QStringList rotulos;
        Currency soma;
        for (const QString& l : pagamentos(reimpressao)) {
            if (l.startsWith(QStringLiteral(" FORMA PAGAMENTO:"))) {
                rotulos << QStringLiteral(" FORMA PAGAMENTO:");
                continue;
            }
            rotulos << u' ' + l.left(54).trimmed();
            const Currency quantia = Currency::fromText(l.mid(54).trimmed());
            if (l.startsWith(QStringLiteral(" Troco")))
                soma -= quantia;
            else
                soma += quantia;
            if (l.startsWith(QStringLiteral(" Dinheiro")))
                EXPECT_EQ(quantia, Currency::fromText(QString::fromLatin1(caso.dinheiro))) << "the cash handed over";
        }
        EXPECT_EQ(rotulos, caso.linhas);
        EXPECT_EQ(soma, Currency(21)) << "what was handed over less the change";
    }
}

// The database's guard on a sale's items, reached through the counter's scan, belongs with the
// other guards told by their sentence: a write that got past the screen's check (here the sale
// leaves the open state inside the scan's own transaction, after its lock) is refused by the
// database, the cashier reads the guard's sentence and no line of the engine, and the item's
// stock exit is undone with it.
class RecusaComoEBalcao : public VendaSoAberta
{
};

TEST_F(RecusaComoEBalcao, ItemIntoASaleNoLongerOpenIsToldByTheGuardsSentence)
{
    prepararBalcao();
    RecordingPresenter apresentador;
    Tela tela(dm);
    tela.logica.NovaVenda();
    adicionar(tela, QStringLiteral("1"));
    const int v = tela.logica.VendaID();
    ASSERT_GT(v, 0);
    const QString itensAntes = itens(v);
    const Currency estoqueAntes = estoque();

    Checkpoint::setHandler([this, v](const QString& passo) {
        if (passo == u"venda.item.estoque")
            SituacaoDeTeste::Levar(dm.DBConexao, v,
                                   {{QStringLiteral("STATUS"), QStringLiteral("TRANSMITIDO"), {}},
                                    {QStringLiteral("NFE_TRANSMITIDO"), QStringLiteral("SIM"), {}}});
    });
    apresentador.clear();
    tela.logica.AlterarTexto(QString::fromLatin1(Referencia));
    EXPECT_FALSE(tela.logica.AdicionarItem());
    Checkpoint::setHandler({});

    ASSERT_FALSE(apresentador.messages().isEmpty());
    const QString mostrada = apresentador.messages().last().text;
    EXPECT_TRUE(mostrada.endsWith(
        QStringLiteral("A venda %1 não está mais aberta (NFC-e autorizada): nenhum item entra nela.").arg(v)))
        << mostrada.toStdString();
    for (const char* linha : {"exception", "ZAVO_ERRO", "At trigger", "Erro de comunicação"})
        EXPECT_FALSE(mostrada.contains(QString::fromUtf8(linha), Qt::CaseInsensitive)) << mostrada.toStdString();
    EXPECT_EQ(itens(v), itensAntes);
    EXPECT_EQ(estoque(), estoqueAntes);
    EXPECT_EQ(coluna(v, "STATUS"), QStringLiteral("ABERTO"));
}
