// An NFC-e cancellation the authority registered is recorded first and alone, and what follows it
// never undoes it. A counter sale of 21,00 (10,00 in cash, the rest on two store-credit
// instalments) authorised at the simulated authority is cancelled from the office's NFC-e list:
// - on the shop's server, while the sale's register is closed by another terminal between the
//   justification and the send, and again with the sale's row held by another terminal when the
//   cancellation is written: the authority holds one cancellation, the sale is cancelled with it,
//   its stock back once, its instalments cancelled, its cash refund waiting once (the message says
//   so and names the keys), handed back once by "F9 | Lançar no Caixa" of the "Aguardando
//   Caixa" tab;
// - in the list's driver, killed with SIGKILL after the authority answered: before the record's
//   commit (the next "Cancelar" records it without a second event), and after it (the next start
//   shows the sale cancelled); the user's next register opening finishes what followed, once.
// Through the lists' logic, the office list's keys and the register's opening.

#include <memory>
#include <optional>

#include <QCoreApplication>
#include <QFile>
#include <QDateEdit>
#include <QTabBar>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include "core/TSituacaoVenda.h"
#include "core/TfrmUniversal.h"
#include "fiscal/FormulariosFiscal.h"
#include "fiscal/manutencao/TCancelamentoVendaNFCe.h"
#include "fiscal/manutencao/TFiltroVendasNFCe.h"
#include "fiscal/manutencao/TFrmManutencaoNFCe.h"
#include "fiscal/manutencao/TOperacoesNFCe.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "pos/caixa/TVendasAguardandoCaixa.h"
#include "pos/caixa/TfrmAberturaCaixaLogica.h"
#include "pos/pagamento/TFrmGeraParcelasPDVLogica.h"
#include "pos/pagamento/TFrmPgtoPDVLogica.h"
#include "pos/venda/TCancelamentoRegistrado.h"
#include "tests/fiscal/venda/TodaVendaContadaTeste.h"
#include "tests/support/FechamentoCaixa.h"
#include "tests/support/EsperaNaTrava.h"
#include "tests/support/ProgramaDriver.h"
#include "tests/support/TestServer.h"
#include "tests/support/VendaPresaTeste.h"

namespace {

using M = TAutoridadeSimulada::TMudanca;

class RegistroDaSefazNFCeBase : public TodaVendaContada
{
protected:
    // 2 of product A (21,00) at the counter of user 7's open register, authorised on-line: 10,00
    // in cash, 11,00 on two store-credit instalments of the shop's customer. Its CODIGO.
    int vendaMista()
    {
        abrirBalcao(true);
        balcao->Dialogos.Pagamento = [this](int idVenda) -> std::optional<TFrmPDVLogica::TPagamento> {
            TFrmPgtoPDVLogica pg(dm);
            Currency dinheiro(10);
            pg.Dialogos.Recebimento = [&dinheiro](const QString&, bool, const QString&, Currency receber) {
                const Currency r = dinheiro > Currency() ? dinheiro : receber;
                dinheiro = Currency();
                return std::optional<Currency>(r);
            };
            pg.Dialogos.Parcelas = [this](Currency valor, int id) {
                TFrmGeraParcelasPDVLogica d(dm);
                d.FValorReceber = valor;
                d.FIDVenda = id;
                d.AoExibir();
                d.DefinirCliente(cliente());
                d.DefinirFormaPagto(formaDuasParcelas);
                d.GerarParcelas();
                EXPECT_TRUE(d.Gravar());
                d.AoFechar();
                return d.NomeFormaPagto();
            };
            pg.Carregar(idVenda);
            pg.ReceberDinheiro();
            pg.ReceberParcelado();
            pg.ConcluirPagamento();
            EXPECT_EQ(pg.Resultado, TFrmPgtoPDVLogica::TResultado::Concluida);
            return TFrmPDVLogica::PagamentoDe(pg);
        };
        balcao->NovaVenda();
        balcao->AlterarTexto(QStringLiteral("2"));
        EXPECT_TRUE(balcao->InformarQuantidade());
        balcao->AlterarTexto(QStringLiteral("A1"));
        EXPECT_TRUE(balcao->AdicionarItem());
        const int v = balcao->VendaID();
        EXPECT_TRUE(balcao->ConcluirVenda()) << erros.join(u'|').toStdString();
        balcao.reset();
        servicoBalcao.reset();
        EXPECT_EQ(coluna(v, "STATUS"), QStringLiteral("TRANSMITIDO"));
        EXPECT_EQ(parcelasAbertas(v), 2);
        EXPECT_EQ(movimentos(v), QStringList{QStringLiteral("%1|DINHEIRO|10|0").arg(caixaDaVenda(v))});
        return v;
    }
    int caixaDaVenda(int v) { return coluna(v, "ID_CAIXA").toInt(); }
    int parcelasAbertas(int v)
    {
        return valorInteiro(QStringLiteral("SELECT COUNT(*) FROM FIN_CTARECEBER WHERE IDVENDA = :V "
                                           "AND COALESCE(QUITADO, 'NAO') = 'NAO'"),
                            {{"V", v}});
    }
    // The sale's cash movements in force: register|kind|credit|debit, in order.
    QStringList movimentos(int v)
    {
        QStringList r;
        Query q(dm.DBConexao, QStringLiteral("SELECT ID_CAIXA, ESPECIE, VLR_CREDITO, VLR_DEBITO FROM CAIXA_MOVIMENTO "
                                             "WHERE ID_VENDA = :V AND ESPECIE = 'DINHEIRO' AND COALESCE(ESTORNADO, "
                                             "'NAO') <> 'SIM' ORDER BY CODIGO"));
        q.param(QStringLiteral("V")).setInteger(v);
        for (q.open(); !q.eof(); q.next())
            r << QStringLiteral("%1|%2|%3|%4")
                     .arg(q.field(0).asInteger())
                     .arg(q.field(1).asString().trimmed(), q.field(2).asCurrency().toXml(0),
                          q.field(3).asCurrency().toXml(0));
        return r;
    }
    Currency estoqueA()
    {
        return valorDinheiro(QStringLiteral("SELECT ESTOQUESALDO FROM CAD_PRODUTOS WHERE CODIGO = :P"), {{"P", produtoA}});
    }
    int estornosAguardando(int v)
    {
        return valorInteiro(QStringLiteral("SELECT COUNT(*) FROM ESTORNOS_AGUARDANDO_CAIXA WHERE ID_VENDA = :V"), {{"V", v}});
    }
    QString situacao(int v)
    {
        return valor(QStringLiteral("SELECT SITUACAO FROM VIEW_VENDAS_SITUACAO WHERE CODIGO = :V"), {{"V", v}}).trimmed();
    }
    // The cancellations of the sale's document the authority holds, and their protocols.
    QStringList cancelamentosNaSefaz(int v)
    {
        QStringList r;
        for (const TAutoridadeSimulada::TRegistro& c : autoridade->registros())
            if (c.mudanca == M::Cancelada && c.chave == coluna(v, "NFE_CHAVEACESSO").trimmed())
                r << c.nProt;
        return r;
    }
    QString textos()
    {
        QStringList t;
        for (const RecordingPresenter::Call& c : mensagens().messages())
            t << c.text;
        return t.join(QStringLiteral(" | "));
    }
    // The tab of the office's NFC-e list that shows the sale today; -1 for none (the "Aguardando
    // Caixa" tab, which shows it beside another, aside).
    int aba(int v)
    {
        for (int a = 0; a < TFiltroVendasNFCe::Abas().size(); ++a) {
            if (a == TFiltroVendasNFCe::AbaAguardandoCaixa)
                continue;
            TFiltroNFCe filtro;
            filtro.Empresa = 1;
            filtro.Inicio = relogio.now().date().addDays(-1);
            filtro.Fim = relogio.now().date().addDays(1);
            filtro.Aba = a;
            Query q(dm.DBConexao);
            if (!TFiltroVendasNFCe::Preparar(q, filtro))
                continue;
            for (q.open(); !q.eof(); q.next())
                if (q.field(QStringLiteral("CODIGO")).asInteger() == v)
                    return a;
        }
        return -1;
    }
    // The situation code of a cancelled sale whose refund waits.
    static QString aguardando()
    {
        return QString::fromLatin1(
            TSituacaoVenda::Respostas(TSituacaoVenda::TSituacao::CanceladaAutorizadaEstornoAguardando).Codigo);
    }
    // "Abrir Caixa" of the session's user with a zero opening balance, as Shift+A opens it.
    int abrirCaixa()
    {
        // The session's operator exists, as a login needs him to: the opening reads his row.
        garantirUsuarioDaSessao();
        TfrmAberturaCaixaLogica abertura(dm);
        abertura.AoCriar();
        abertura.CarregarCaixasAbertos();
        mensagens().answer(true); // "Confirma a abertura do caixa...?"
        EXPECT_TRUE(abertura.AbrirCaixa()) << textos().toStdString();
        return abertura.IDCaixa();
    }
    // What the record leaves whatever followed: the sale cancelled with the authority's one
    // cancellation, its protocol and its processed event.
    void conferirRegistro(int v)
    {
        const QStringList naSefaz = cancelamentosNaSefaz(v);
        ASSERT_EQ(naSefaz.size(), 1);
        EXPECT_EQ(coluna(v, "STATUS"), QStringLiteral("CANCELADO"));
        EXPECT_EQ(coluna(v, "NFE_SITUACAOCODIGO"), QStringLiteral("3"));
        EXPECT_EQ(coluna(v, "CANCELAMENTO_PROTOCOLO").trimmed(), naSefaz[0]);
        const QString xml = coluna(v, "CANCELAMENTO_XML");
        EXPECT_TRUE(xml.contains(QStringLiteral("<procEventoNFe"))) << xml.toStdString();
        EXPECT_TRUE(xml.contains(QStringLiteral("<nProt>") + naSefaz[0] + QStringLiteral("</nProt>")));
        EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM VIEW_VENDAS_VIGENTES WHERE CODIGO = :V"), {{"V", v}}), 0);
    }
    // Once everything followed: the stock back once, the instalments cancelled, the cash the closed
    // register counted handed back once from register `estorno`, nothing waiting; asked again,
    // nothing more moves.
    void conferirConcluida(int v, const Currency& estoqueAntes, int fechado, int estorno)
    {
        EXPECT_EQ(estoqueA(), estoqueAntes);
        EXPECT_EQ(parcelasAbertas(v), 0);
        const QStringList devolvido{QStringLiteral("%1|DINHEIRO|10|0").arg(fechado),
                                    QStringLiteral("%1|DINHEIRO|0|10").arg(estorno)};
        EXPECT_EQ(movimentos(v), devolvido);
        EXPECT_EQ(estornosAguardando(v), 0);
        EXPECT_EQ(situacao(v), QStringLiteral("CANCELADA_AUTORIZADA"));
        mensagens().clear();
        EXPECT_FALSE(TOperacoesNFCe(modulo(), TListaNFCe::Escritorio).LancarNoCaixa(*TVendaNFCe::Ler(v)));
        EXPECT_TRUE(textos().contains(QStringLiteral("não aguarda caixa"))) << textos().toStdString();
        EXPECT_TRUE(TVendasAguardandoCaixa(dm).LancarDoUsuario(7, estorno).Lancadas.isEmpty());
        EXPECT_EQ(movimentos(v), devolvido);
        EXPECT_EQ(estoqueA(), estoqueAntes);
        EXPECT_EQ(cancelamentosNaSefaz(v).size(), 1);
    }
};

// The register closed by another terminal while the justification is typed; in the second case
// the sale's row is also held by another terminal when the cancellation is written.
struct CasoServidor
{
    const char* nome;
    bool linhaPresa;
};

class RegistroDaSefazNFCe : public RegistroDaSefazNFCeBase, public testing::WithParamInterface<CasoServidor>
{
};

TEST_P(RegistroDaSefazNFCe, ServidorCaixaFechadoNaJustificativa)
{
    montarLojaDoMes();
    executar(QStringLiteral("UPDATE OR INSERT INTO CAD_USUARIO (CODIGO, NOME, USERNAME, NIVEL, FK_EMPRESA, ATIVO) "
                            "VALUES (8, 'GERENTE', 'GERENTE', 'ADMIN', 1, 'SIM') MATCHING (CODIGO)"));
    const auto params = levarAoServidor(QStringLiteral("registro-sefaz-nfce-%1.fdb").arg(QLatin1String(GetParam().nome)));
    ASSERT_TRUE(params.has_value()) << TestServer::motivo().toStdString();
    // The office's cancellation meets the sale's row held by the other attachment: it outlasts
    // that holder's commit however long a loaded machine takes.
    EsperaNaTrava::Reabrir(dm.DBConexao, *params, EsperaNaTrava::Longa);
    const Currency estoqueAntes = estoqueA();
    const int v = vendaMista();
    const int fechado = caixaDaVenda(v);
    ASSERT_GT(fechado, 0);
    ASSERT_EQ(estoqueA(), estoqueAntes - Currency(2));

    TOperacoesNFCe escritorio(modulo(), TListaNFCe::Escritorio);
    std::unique_ptr<VendaPresa> presa;
    escritorio.PedirJustificativa = [&](const TVendaNFCe&) {
        // While the office types, the cashier closes the sale's register at the counter.
        ProgramaDriver caixa(QStringLiteral(ZAVO_PDV_CARGA), *params,
                             {QStringLiteral("fechar"), QStringLiteral("7"), QStringLiteral("CAIXA-01")});
        EXPECT_EQ(caixa.terminar(), QStringList{QStringLiteral("FECHADO %1").arg(fechado)}) << caixa.erros().toStdString();
        if (GetParam().linhaPresa)
            presa = std::make_unique<VendaPresa>(*params, v, VendaPresa::Anexo(dm.DBConexao));
        return std::optional<QString>(QStringLiteral("CLIENTE DESISTIU DA COMPRA"));
    };
    mensagens().clear();
    EXPECT_TRUE(escritorio.Cancelar(*TVendaNFCe::Ler(v))) << textos().toStdString();
    if (presa)
        EXPECT_TRUE(presa->Esperou()) << "the cancellation met the row held";
    presa.reset();

    conferirRegistro(v);
    EXPECT_EQ(estoqueA(), estoqueAntes);
    EXPECT_EQ(parcelasAbertas(v), 0);
    // The cash the closed register counted waits, once; the message says so and names the keys.
    EXPECT_EQ(movimentos(v), QStringList{QStringLiteral("%1|DINHEIRO|10|0").arg(fechado)});
    EXPECT_EQ(estornosAguardando(v), 1);
    EXPECT_EQ(situacao(v), aguardando());
    const QString t = textos();
    EXPECT_TRUE(t.contains(QStringLiteral("Venda cancelada com sucesso."))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("O estorno do pagamento da venda %1 aguarda caixa: R$ 10,00 em dinheiro").arg(v)))
        << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("\"F9 | Lançar no Caixa\" na aba \"Aguardando Caixa\"")));
    EXPECT_FALSE(t.contains(QStringLiteral("Nada foi cancelado")));
    EXPECT_EQ(aba(v), TFiltroVendasNFCe::AbaCancelados);

    // The office's manager, with a register of his own open, presses F9 on the "Aguardando
    // Caixa" row.
    usuario.EncerrarSessao();
    usuario.IniciarSessao(8, QStringLiteral("GERENTE"), QStringLiteral("gerente"));
    const int gerente = abrirCaixa();
    EXPECT_EQ(estornosAguardando(v), 1) << "the manager's opening hands back only his own";
    {
        std::unique_ptr<TfrmUniversal> janela(CriarFrmManutencaoNFCe(nullptr));
        auto* lista = dynamic_cast<TFrmManutencaoNFCe*>(janela.get());
        ASSERT_TRUE(lista);
        janela->show();
        QCoreApplication::processEvents();
        lista->edtDataInicial->setDate(relogio.now().date().addDays(-1));
        lista->edtDataFinal->setDate(relogio.now().date());
        janela->findChild<QTabBar*>(QStringLiteral("TabSet1"))->setCurrentIndex(TFiltroVendasNFCe::AbaAguardandoCaixa);
        lista->FiltrarVendas();
        const int linha = lista->Vendas().rowOfKey(v);
        ASSERT_GE(linha, 0);
        janela->findChild<QTableView*>(QStringLiteral("DBGridVendas"))->setCurrentIndex(lista->Vendas().index(linha, 0));
        mensagens().clear();
        mensagens().answer(true); // "Lançar o estorno no caixa ..., aberto agora?"
        QTest::keyClick(janela.get(), Qt::Key_F9);
        EXPECT_TRUE(textos().contains(QStringLiteral("foi cancelada na SEFAZ"))) << textos().toStdString();
        EXPECT_TRUE(textos().contains(QStringLiteral("Estorno da venda %1 lançado no caixa %2.").arg(v).arg(gerente)))
            << textos().toStdString();
        EXPECT_EQ(lista->Vendas().rowOfKey(v), -1) << "no longer waiting";
    }
    // The cashier's next opening finds nothing more to hand back.
    usuario.EncerrarSessao();
    usuario.IniciarSessao(7, QStringLiteral("ANA"), QStringLiteral("ana"));
    (void)abrirCaixa();
    conferirConcluida(v, estoqueAntes, fechado, gerente);
    dm.DBConexao.close();
    QFile::remove(params->database);
}

INSTANTIATE_TEST_SUITE_P(Casos, RegistroDaSefazNFCe,
                         testing::Values(CasoServidor{"caixa_fechado", false}, CasoServidor{"linha_presa", true}),
                         [](const testing::TestParamInfo<CasoServidor>& p) { return std::string(p.param.nome); });

// The office's "F2 | Cancelar" in the list's driver, killed with SIGKILL at a step after the
// authority answered; the sale's register closed before, the user with none open.
struct CasoMorte
{
    const char* nome;
    const char* passo;
    bool registrada; // the record committed before the step
};

class RegistroDaSefazNFCeMorte : public RegistroDaSefazNFCeBase, public testing::WithParamInterface<CasoMorte>
{
};

TEST_P(RegistroDaSefazNFCeMorte, MortaDepoisDaRespostaDaSefaz)
{
    const CasoMorte& caso = GetParam();
    montarLojaDoMes();
    const Currency estoqueAntes = estoqueA();
    const int v = vendaMista();
    const int fechado = caixaDaVenda(v);
    mensagens().answer(true); // "Confirma o fechamento do caixa...?"
    ASSERT_EQ(FecharCaixaDoOperador(dm), fechado);

    const ConnectionParams params = banco.banco().params();
    const QStringList cancelar{QStringLiteral("cancelarlista"), QStringLiteral("7"), QString::number(v),
                               QStringLiteral("CAIXA-01"), QStringLiteral("--mensagens")};
    dm.DBConexao.close(); // the driver attaches to the embedded file alone
    {
        ProgramaDriver lista(QStringLiteral(ZAVO_FISCAL_CARGA), params,
                             cancelar + QStringList{QStringLiteral("--parar-em"), QString::fromLatin1(caso.passo)});
        ASSERT_TRUE(lista.esperarParada(QString::fromLatin1(caso.passo))) << lista.terminar().join(u'\n').toStdString();
        lista.matar();
    }
    dm.DBConexao.open(params);
    // The authority holds the cancellation whatever the instant.
    ASSERT_EQ(cancelamentosNaSefaz(v).size(), 1);
    EXPECT_EQ(estoqueA(), estoqueAntes - Currency(2)) << "nothing of what follows committed";
    EXPECT_EQ(parcelasAbertas(v), 2);
    if (caso.registrada) {
        // The next start shows the sale cancelled, its refund (and the rest) waiting; "Cancelar"
        // on it sends nothing and names where the rest is finished.
        conferirRegistro(v);
        EXPECT_EQ(situacao(v), aguardando());
        EXPECT_EQ(aba(v), TFiltroVendasNFCe::AbaCancelados);
        mensagens().clear();
        EXPECT_FALSE(TOperacoesNFCe(modulo(), TListaNFCe::Escritorio).Cancelar(*TVendaNFCe::Ler(v)));
        EXPECT_TRUE(textos().contains(QStringLiteral("Documento fiscal já foi cancelado.\r\nO restante do cancelamento "
                                                     "(estoque, títulos, pedido e estorno) aguarda e é concluído na "
                                                     "próxima abertura do seu caixa, ou por \"F9 | Lançar no Caixa\"")))
            << textos().toStdString();
        EXPECT_EQ(cancelamentosNaSefaz(v).size(), 1);
    } else {
        // Killed before the record's commit: the sale still reads as it was; "Cancelar" again
        // asks the authority and records its cancellation, with no second event.
        EXPECT_EQ(situacao(v), QStringLiteral("NFCE_AUTORIZADA"));
        dm.DBConexao.close();
        ProgramaDriver denovo(QStringLiteral(ZAVO_FISCAL_CARGA), params, cancelar);
        const QString saida = denovo.terminar().join(u'\n');
        EXPECT_TRUE(saida.startsWith(QStringLiteral("CANCELAR %1 CANCELADO|3|").arg(v))) << saida.toStdString();
        EXPECT_TRUE(saida.contains(QStringLiteral("aguarda caixa"))) << saida.toStdString();
        dm.DBConexao.open(params);
        conferirRegistro(v);
        EXPECT_EQ(estoqueA(), estoqueAntes);
        EXPECT_EQ(parcelasAbertas(v), 0);
    }
    EXPECT_EQ(estornosAguardando(v), 1);
    EXPECT_EQ(movimentos(v), QStringList{QStringLiteral("%1|DINHEIRO|10|0").arg(fechado)});

    // The user's next register opening finishes it, once.
    mensagens().clear();
    const int aberto = abrirCaixa();
    EXPECT_TRUE(textos().contains(QStringLiteral("Estornos de vendas canceladas na SEFAZ que aguardavam caixa lançados "
                                                 "agora (vendas %1).")
                                      .arg(v)))
        << textos().toStdString();
    conferirConcluida(v, estoqueAntes, fechado, aberto);
}

INSTANTIATE_TEST_SUITE_P(Passos, RegistroDaSefazNFCeMorte,
                         testing::Values(CasoMorte{"antes_do_registro", TCancelamentoVendaNFCe::PassoVenda, false},
                                         CasoMorte{"registrada", TCancelamentoVendaNFCe::PassoRegistrado, true},
                                         CasoMorte{"no_estoque", TCancelamentoRegistrado::PassoEstoque, true},
                                         CasoMorte{"nos_titulos", TCancelamentoRegistrado::PassoTitulos, true}),
                         [](const testing::TestParamInfo<CasoMorte>& p) { return std::string(p.param.nome); });


// The stock of the cancelled sale cannot come back at once: another terminal holds the product's
// row (a stock count being finished, a purchase being posted) past the lock timeout. The record
// stands and the rest waits for the keys; no window is shown while the step that failed still
// holds the sale's row (and its order's) in its transaction, and the question of "F9 | Lançar no
// Caixa" tells what waits as it is (the sale's register still open, no cash to hand back from
// another). Once the product is free, F9 finishes it once.
class RegistroDaSefazNFCeProdutoPreso : public RegistroDaSefazNFCeBase
{
};

TEST_F(RegistroDaSefazNFCeProdutoPreso, EstoqueNaoVoltaNaHora)
{
    montarLojaDoMes();
    const Currency estoqueAntes = estoqueA();
    const int v = vendaMista();
    const int aberto = caixaDaVenda(v);

    // Another terminal holds product A's row.
    Connection outro;
    outro.open(banco.banco().params());
    auto presa = std::make_unique<Transaction>(outro);
    presa->start();
    {
        Query trava(outro, QStringLiteral("SELECT CODIGO FROM CAD_PRODUTOS WHERE CODIGO = :P WITH LOCK"));
        trava.setTransaction(presa.get());
        trava.param(QStringLiteral("P")).setInteger(produtoA);
        trava.open();
    }

    QStringList emTransacao;
    mensagens().whileShown([&](const RecordingPresenter::Call& c) {
        if (dm.DBConexao.inTransaction())
            emTransacao << c.text;
    });
    TOperacoesNFCe escritorio(modulo(), TListaNFCe::Escritorio);
    escritorio.PedirJustificativa = [](const TVendaNFCe&) {
        return std::optional<QString>(QStringLiteral("CLIENTE DESISTIU DA COMPRA"));
    };
    escritorio.MostrarSituacao = nullptr;
    mensagens().clear();
    EXPECT_TRUE(escritorio.Cancelar(*TVendaNFCe::Ler(v))) << textos().toStdString();
    mensagens().whileShown({});
    presa->commit();

    conferirRegistro(v);
    EXPECT_EQ(estornosAguardando(v), 1);
    EXPECT_TRUE(emTransacao.isEmpty()) << "shown while the transaction held its locks: "
                                       << emTransacao.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(textos().contains(QStringLiteral("\"F9 | Lançar no Caixa\""))) << textos().toStdString();

    // The office's manager, with no register open, presses F9 first and answers "Não" to the
    // question: nothing of the rest is done, nothing stops counting.
    usuario.EncerrarSessao();
    usuario.IniciarSessao(8, QStringLiteral("GERENTE"), QStringLiteral("gerente"));
    const QStringList movimentosAntes = movimentos(v);
    mensagens().clear();
    mensagens().answer(false);
    EXPECT_FALSE(escritorio.LancarNoCaixa(*TVendaNFCe::Ler(v))) << textos().toStdString();
    const QString semCaixa = mensagens().messages().isEmpty() ? QString() : mensagens().messages().first().text;
    EXPECT_TRUE(semCaixa.contains(QStringLiteral("aguarda")) && semCaixa.endsWith(u'?')) << semCaixa.toStdString();
    EXPECT_EQ(estornosAguardando(v), 1);
    EXPECT_NE(estoqueA(), estoqueAntes);
    EXPECT_EQ(movimentos(v), movimentosAntes);
    usuario.EncerrarSessao();
    usuario.IniciarSessao(7, QStringLiteral("ANA"), QStringLiteral("ana"));

    // F9 of the office's list, the product free again; user 7's register (the sale's) is open.
    mensagens().clear();
    mensagens().answer(true); // "Lançar o estorno no caixa ..., aberto agora?"
    EXPECT_TRUE(escritorio.LancarNoCaixa(*TVendaNFCe::Ler(v))) << textos().toStdString();
    const QString pergunta = mensagens().messages().isEmpty() ? QString() : mensagens().messages().first().text;
    EXPECT_FALSE(pergunta.contains(QStringLiteral("já fechado"))) << pergunta.toStdString();
    EXPECT_EQ(estoqueA(), estoqueAntes);
    EXPECT_EQ(parcelasAbertas(v), 0);
    EXPECT_EQ(estornosAguardando(v), 0);
    EXPECT_TRUE(movimentos(v).isEmpty()) << movimentos(v).join(u',').toStdString() << " register " << aberto;
    EXPECT_EQ(situacao(v), QStringLiteral("CANCELADA_AUTORIZADA"));
    outro.close();
}

} // namespace
